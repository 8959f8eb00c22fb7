#include "reader/WebText.h"

#include "core/SpeakingPipeline.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quorp::reader {

namespace {

constexpr std::size_t npos = std::string::npos;

// Every occurrence of `what` replaced by `with`, from the left, in place. Each search starts after the last
// occurrence in the text as it was, so nothing a replacement leaves is looked at again.
void replaceAll(std::string& text, std::string_view what, std::string_view with) {
    std::size_t at = text.find(what);
    if (at == npos) return;
    if (with.size() <= what.size()) {
        // Shrinking: the text left of the reading place is written over as it is read.
        std::size_t write = at;
        std::size_t read = at;
        while (at != npos) {
            std::memmove(text.data() + write, text.data() + read, at - read);
            write += at - read;
            std::memcpy(text.data() + write, with.data(), with.size());
            write += with.size();
            read = at + what.size();
            at = text.find(what, read);
        }
        std::memmove(text.data() + write, text.data() + read, text.size() - read);
        text.resize(write + text.size() - read);
        return;
    }
    std::string result;
    result.reserve(text.size() + text.size() / 8);
    std::size_t from = 0;
    for (; at != npos; at = text.find(what, from)) {
        result.append(text, from, at - from);
        result.append(with);
        from = at + what.size();
    }
    result.append(text, from);
    text = std::move(result);
}

// The next "<" at or after `from`, or npos; eight characters at a time.
std::size_t nextOpening(const std::string& text, std::size_t from) {
    const char* const data = text.data();
    const std::size_t size = text.size();
    if constexpr (std::endian::native == std::endian::little) {
        constexpr std::uint64_t ones = 0x0101010101010101ull;
        constexpr std::uint64_t highs = 0x8080808080808080ull;
        constexpr std::uint64_t angles = ones * static_cast<unsigned char>('<');
        for (; from + 8 <= size; from += 8) {
            std::uint64_t chunk;
            std::memcpy(&chunk, data + from, 8);
            chunk ^= angles; // a "<" becomes a zero byte
            const std::uint64_t zeros = (chunk - ones) & ~chunk & highs;
            if (zeros != 0) return from + static_cast<std::size_t>(std::countr_zero(zeros)) / 8;
        }
    }
    for (; from < size; ++from)
        if (data[from] == '<') return from;
    return npos;
}

char lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether the text holds `marker` (lower case) at `at`, taken in lower case.
bool holdsFolded(const std::string& text, std::size_t at, std::string_view marker) {
    if (at + marker.size() > text.size()) return false;
    for (std::size_t i = 0; i < marker.size(); ++i)
        if (lowerAscii(text[at + i]) != marker[i]) return false;
    return true;
}

constexpr std::uint64_t HashBase = 0x100000001B3ull;

std::uint64_t keyOf(std::uint64_t hash, std::size_t length) {
    return hash ^ (static_cast<std::uint64_t>(length) * 0x9E3779B97F4A7C15ull);
}

std::uint64_t hashOf(std::string_view text) {
    std::uint64_t hash = 0;
    for (std::size_t i = text.size(); i-- > 0;)
        hash = static_cast<unsigned char>(text[i]) + HashBase * hash;
    return hash;
}

// An opening or closing marker of one kind of block.
struct Marker {
    std::size_t at;
    bool closes;
};

// Every marker at or after `from`, in order. Markers do not overlap themselves or each other.
std::vector<Marker> markersFrom(const std::string& text, std::size_t from, std::string_view open,
                                std::string_view close) {
    std::vector<Marker> markers;
    for (std::size_t at = nextOpening(text, from); at != npos; at = nextOpening(text, at + 1)) {
        if (holdsFolded(text, at, close))
            markers.push_back({at, true});
        else if (holdsFolded(text, at, open))
            markers.push_back({at, false});
    }
    return markers;
}

// The blocks that could be removed together with an earlier identical one: for each opening marker listed,
// the text from it through the end of the first closing marker after it, by hash and length. Every copy
// of a block is such a text, since a block holds its closing marker only at its end.
class BlockIndex {
public:
    void build(const std::string& text, const std::vector<Marker>& markers, std::size_t closeSize) {
        byKey_.clear();
        std::vector<std::size_t> opens;
        for (const Marker& marker : markers) {
            if (!marker.closes) {
                opens.push_back(marker.at);
                continue;
            }
            if (opens.empty()) continue;
            // The openings since the last closing marker share this one: hash backwards from it once.
            const std::size_t end = marker.at + closeSize;
            std::uint64_t hash = 0;
            for (std::size_t at = end; at-- > opens.front();) {
                hash = static_cast<unsigned char>(text[at]) + HashBase * hash;
                if (opens.back() == at) {
                    byKey_[keyOf(hash, end - at)].push_back(at);
                    opens.pop_back();
                    if (opens.empty()) break;
                }
            }
        }
    }

    // The places at or after `from` that hold `block` exactly, in order.
    std::vector<std::size_t> copiesOf(const std::string& text, std::string_view block,
                                      std::size_t from) const {
        std::vector<std::size_t> found;
        const auto bucket = byKey_.find(keyOf(hashOf(block), block.size()));
        if (bucket == byKey_.end()) return found;
        for (const std::size_t at : bucket->second)
            if (at >= from && text.compare(at, block.size(), block) == 0) found.push_back(at);
        std::sort(found.begin(), found.end());
        return found;
    }

private:
    std::unordered_map<std::uint64_t, std::vector<std::size_t>> byKey_;
};

// Removes every copy of the text from `start` through `end` (exclusive).
void removeSpan(std::string& text, std::size_t start, std::size_t end) {
    const std::string span = text.substr(start, end - start);
    replaceAll(text, span, "");
}

} // namespace

namespace {

// "<BR>" and then "<br>" replaced by a carriage return and a line feed. Neither replacement can make or
// break the other's marker, so one pass does both.
void breakLines(std::string& text) {
    char* const data = text.data();
    std::size_t write = 0;
    std::size_t read = 0;
    for (std::size_t at = nextOpening(text, 0); at != npos; at = nextOpening(text, at + 1)) {
        if (at + 4 > text.size() || !(text.compare(at, 4, "<BR>") == 0 || text.compare(at, 4, "<br>") == 0))
            continue;
        std::memmove(data + write, data + read, at - read);
        write += at - read;
        data[write++] = '\r';
        data[write++] = '\n';
        read = at + 4;
        at += 3;
    }
    std::memmove(data + write, data + read, text.size() - read);
    text.resize(write + text.size() - read);
}

} // namespace

std::string TrimBlanks(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

WebAddress NormaliseAddress(std::string_view typed) {
    WebAddress result;
    std::string address(typed);
    replaceAll(address, "http://", "");
    result.address = TrimBlanks(address);
    const std::size_t slash = result.address.find('/');
    const std::size_t hostLength = (slash == npos || slash == 0) ? result.address.size() : slash;
    result.host = result.address.substr(0, hostLength);
    result.path = result.address.substr(hostLength);
    // A path without a file name asks for the folder; one that already ends with "/" does so already.
    if (result.path.find('.') == npos && (result.path.empty() || result.path.back() != '/'))
        result.path += '/';
    return result;
}

std::string ReplaceEntities(std::string_view reply) {
    std::string text(reply);
    replaceAll(text, "&nbsp;", "\n\r");
    replaceAll(text, "&quot;", "");
    replaceAll(text, "&#", "#");
    replaceAll(text, "&lt", "<");
    replaceAll(text, "&gt", ">");
    replaceAll(text, "%20", "");
    replaceAll(text, "&copy;", "\u00A9");
    replaceAll(text, "&raquo;", "");
    replaceAll(text, "&amp;", "and");
    return text;
}

std::string RemoveBlocks(std::string text, std::string_view open, std::string_view close,
                         const std::function<void()>& onBlockRemoved) {
    // Each round takes the first opening marker and the first closing marker of the whole text. Nothing
    // before the opening one can change again, except that its last few characters may form a marker with
    // what follows once a block is gone: they are taken back into the rest after every round. Copies of the
    // block further on are found through the index instead of a search of the whole text; when there are
    // some, the rest changes and is listed and indexed afresh.
    //
    // All in place: text[0, done) is the text settled so far, text[pos, size) the rest; the markers listed
    // are those at or after `listedFrom` (npos: none listed).
    const std::size_t keep = std::max(open.size(), close.size()) - 1;
    char* const data = text.data();
    std::size_t done = 0;
    std::size_t pos = 0;
    std::vector<Marker> markers;
    std::size_t nextMarker = 0;
    std::size_t listedFrom = npos;
    BlockIndex index;
    for (;;) {
        // The first opening marker, unless a closing one comes first, and the first closing marker: from the
        // characters themselves where no markers are listed, else from the list.
        std::size_t start = npos;
        std::size_t closeAt = npos;
        for (std::size_t at = nextOpening(text, pos); at != npos && at < listedFrom;
             at = nextOpening(text, at + 1)) {
            if (holdsFolded(text, at, close)) {
                closeAt = at;
                break;
            }
            if (start == npos && holdsFolded(text, at, open)) start = at;
        }
        if (closeAt == npos && listedFrom != npos) {
            while (nextMarker < markers.size() && markers[nextMarker].at < listedFrom)
                ++nextMarker;
            for (std::size_t i = nextMarker; i < markers.size(); ++i) {
                if (markers[i].closes) {
                    closeAt = markers[i].at;
                    break;
                }
                if (start == npos) start = markers[i].at;
            }
        }
        if (start == npos || closeAt == npos) break;
        const std::size_t end = closeAt + close.size();
        const std::string_view block(data + start, end - start);
        if (listedFrom == npos) {
            markers = markersFrom(text, end, open, close);
            nextMarker = 0;
            index.build(text, markers, close.size());
        }
        const std::vector<std::size_t> copies = index.copiesOf(text, block, end);
        if (onBlockRemoved) onBlockRemoved();

        std::memmove(data + done, data + pos, start - pos);
        done += start - pos;
        pos = end;
        listedFrom = end;
        if (!copies.empty()) {
            std::size_t write = end;
            std::size_t read = end;
            for (const std::size_t at : copies) {
                std::memmove(data + write, data + read, at - read);
                write += at - read;
                read = at + block.size();
            }
            std::memmove(data + write, data + read, text.size() - read);
            text.resize(write + text.size() - read);
            listedFrom = npos;
        }
        const std::size_t back = std::min(keep, done);
        std::memmove(data + pos - back, data + done - back, back);
        done -= back;
        pos -= back;
    }
    std::memmove(data + done, data + pos, text.size() - pos);
    text.resize(done + text.size() - pos);
    return text;
}

std::string FilterPage(std::string page, const FilterChoices& choices,
                       const std::function<void()>& onPieceRemoved) {
    // The status line and headers, through the carriage return of the blank line after them.
    if (const std::size_t start = page.find("HTTP"); start != npos) {
        const std::size_t blankLine = page.find("\n\r");
        if (blankLine != npos && blankLine > start) removeSpan(page, start, blankLine + 2);
    }
    if (choices.title) {
        const std::size_t start = page.find("<title>");
        const std::size_t close = page.find("</title>");
        if (start != npos && close != npos && close > start) removeSpan(page, start, close + 8);
    }
    if (choices.javascript) {
        page = RemoveBlocks(std::move(page), "<script", "</script>", onPieceRemoved);
        page = RemoveBlocks(std::move(page), "<noscript", "</noscript>", onPieceRemoved);
    }
    if (choices.css) page = RemoveBlocks(std::move(page), "<style", "</style>", onPieceRemoved);
    if (choices.forms) page = RemoveBlocks(std::move(page), "<form", "</form>", onPieceRemoved);

    replaceAll(page, "|", "  ");
    replaceAll(page, "#149;", "");
    // Carriage returns and then line feeds become blanks, and then tabs go: one pass does all three.
    std::size_t kept = 0;
    for (const char c : page)
        if (c != '\t') page[kept++] = (c == '\r' || c == '\n') ? ' ' : c;
    page.resize(kept);
    breakLines(page);

    if (choices.html) page = core::StripTags(std::move(page), onPieceRemoved);
    page.erase(0, std::min(page.find_first_not_of(' '), page.size()));
    page.erase(page.find_last_not_of(' ') + 1);
    return page;
}

} // namespace quorp::reader
