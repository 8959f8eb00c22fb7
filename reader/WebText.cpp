#include "reader/WebText.h"

#include "core/SpeakingPipeline.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quorp::reader {

namespace {

constexpr std::size_t npos = std::string::npos;

// Every occurrence of `what` replaced by `with`, from the left; the text itself when there is none.
std::string replaceAll(std::string text, std::string_view what, std::string_view with) {
    std::size_t at = text.find(what);
    if (at == npos) return text;
    std::string result;
    result.reserve(text.size());
    std::size_t from = 0;
    for (; at != npos; at = text.find(what, from)) {
        result.append(text, from, at - from);
        result.append(with);
        from = at + what.size();
    }
    result.append(text, from);
    return result;
}

// Every character `what` replaced by `with` (one character or none).
std::string replaceChar(std::string text, char what, std::string_view with) {
    if (with.size() == 1) {
        std::replace(text.begin(), text.end(), what, with.front());
        return text;
    }
    return replaceAll(std::move(text), std::string_view(&what, 1), with);
}

char lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// The first place at or after `from` where the text, taken in lower case, holds `marker` (lower case,
// beginning with a character that has no case).
std::size_t findFolded(const std::string& text, std::string_view marker, std::size_t from) {
    const std::size_t size = text.size();
    while (from + marker.size() <= size) {
        const void* found = std::memchr(text.data() + from, marker.front(), size - marker.size() + 1 - from);
        if (!found) return npos;
        const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
        std::size_t i = 1;
        while (i < marker.size() && lowerAscii(text[at + i]) == marker[i])
            ++i;
        if (i == marker.size()) return at;
        from = at + 1;
    }
    return npos;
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

// The blocks that could be removed together with an earlier identical one: for each opening marker at or
// after a place in the text, the text from it through the end of the first closing marker after it, by
// hash and length. Markers do not overlap themselves or each other, so every copy of a block lies there.
class BlockIndex {
public:
    void build(const std::string& text, std::size_t from, std::string_view open, std::string_view close) {
        byKey_.clear();
        std::vector<std::size_t> opens;
        for (std::size_t at = findFolded(text, open, from); at != npos; at = findFolded(text, open, at + 1))
            opens.push_back(at);
        for (std::size_t first = 0; first < opens.size();) {
            const std::size_t closeAt = findFolded(text, close, opens[first]);
            if (closeAt == npos) break;
            const std::size_t end = closeAt + close.size();
            std::size_t last = first;
            while (last < opens.size() && opens[last] < closeAt)
                ++last;
            // The openings in [first, last) share this closing marker: hash backwards from it once.
            std::uint64_t hash = 0;
            std::size_t next = last;
            for (std::size_t at = end; at-- > opens[first];) {
                hash = static_cast<unsigned char>(text[at]) + HashBase * hash;
                if (opens[next - 1] == at) {
                    byKey_[keyOf(hash, end - at)].push_back(at);
                    if (--next == first) break;
                }
            }
            first = last;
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

// Removes every copy of the text from `start` through `end` (exclusive) when the places say so.
std::string removeSpan(std::string text, std::size_t start, std::size_t end) {
    const std::string span = text.substr(start, end - start);
    return replaceAll(std::move(text), span, "");
}

} // namespace

std::string TrimBlanks(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

WebAddress NormaliseAddress(std::string_view typed) {
    WebAddress result;
    result.address = TrimBlanks(replaceAll(std::string(typed), "http://", ""));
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
    text = replaceAll(std::move(text), "&nbsp;", "\n\r");
    text = replaceAll(std::move(text), "&quot;", "");
    text = replaceAll(std::move(text), "&#", "#");
    text = replaceAll(std::move(text), "&lt", "<");
    text = replaceAll(std::move(text), "&gt", ">");
    text = replaceAll(std::move(text), "%20", "");
    text = replaceAll(std::move(text), "&copy;", "\u00A9");
    text = replaceAll(std::move(text), "&raquo;", "");
    text = replaceAll(std::move(text), "&amp;", "and");
    return text;
}

std::string RemoveBlocks(std::string text, std::string_view open, std::string_view close,
                         const std::function<void()>& onBlockRemoved) {
    // Each round takes the first opening marker and the first closing marker of the whole text. Nothing
    // before the opening one can change again, except that its last few characters may form a marker with
    // what follows once a block is gone: they are taken back into the working text after every round.
    // Copies of the block further on are found through the index instead of a search of the whole text;
    // when there are some, the rest of the text changes and is indexed afresh.
    const std::size_t keep = std::max(open.size(), close.size()) - 1;
    std::string done;
    std::string work = std::move(text);
    std::size_t pos = 0;
    BlockIndex index;
    bool indexed = false;
    for (;;) {
        const std::size_t start = findFolded(work, open, pos);
        if (start == npos) break;
        const std::size_t closeAt = findFolded(work, close, pos);
        if (closeAt == npos || closeAt < start) break;
        const std::size_t end = closeAt + close.size();
        const std::string_view block(work.data() + start, end - start);
        if (!indexed) {
            index.build(work, end, open, close);
            indexed = true;
        }
        const std::vector<std::size_t> copies = index.copiesOf(work, block, end);
        if (onBlockRemoved) onBlockRemoved();

        done.append(work, pos, start - pos);
        if (copies.empty()) {
            pos = end;
        } else {
            std::string rest(keep, ' ');
            rest.reserve(keep + work.size() - end);
            std::size_t from = end;
            for (const std::size_t at : copies) {
                rest.append(work, from, at - from);
                from = at + block.size();
            }
            rest.append(work, from);
            work = std::move(rest);
            pos = keep;
            indexed = false;
        }
        const std::size_t back = std::min(keep, done.size());
        work.replace(pos - back, back, done, done.size() - back, back);
        done.resize(done.size() - back);
        pos -= back;
    }
    done.append(work, pos);
    return done;
}

std::string FilterPage(std::string page, const FilterChoices& choices,
                       const std::function<void()>& onPieceRemoved) {
    // The status line and headers, through the carriage return of the blank line after them.
    if (const std::size_t start = page.find("HTTP"); start != npos) {
        const std::size_t blankLine = page.find("\n\r");
        if (blankLine != npos && blankLine > start) page = removeSpan(std::move(page), start, blankLine + 2);
    }
    if (choices.title) {
        const std::size_t start = page.find("<title>");
        const std::size_t close = page.find("</title>");
        if (start != npos && close != npos && close > start)
            page = removeSpan(std::move(page), start, close + 8);
    }
    if (choices.javascript) {
        page = RemoveBlocks(std::move(page), "<script", "</script>", onPieceRemoved);
        page = RemoveBlocks(std::move(page), "<noscript", "</noscript>", onPieceRemoved);
    }
    if (choices.css) page = RemoveBlocks(std::move(page), "<style", "</style>", onPieceRemoved);
    if (choices.forms) page = RemoveBlocks(std::move(page), "<form", "</form>", onPieceRemoved);

    page = replaceChar(std::move(page), '|', "  ");
    page = replaceAll(std::move(page), "#149;", "");
    page = replaceChar(std::move(page), '\r', " ");
    page = replaceChar(std::move(page), '\n', " ");
    page.erase(std::remove(page.begin(), page.end(), '\t'), page.end());
    page = replaceAll(std::move(page), "<BR>", "\r\n");
    page = replaceAll(std::move(page), "<br>", "\r\n");

    if (choices.html) page = core::StripTags(std::move(page), onPieceRemoved);
    return TrimBlanks(page);
}

} // namespace quorp::reader
