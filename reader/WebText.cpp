#include "reader/WebText.h"

#include "text/StripTags.h"
#include "text/TextEdits.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace quorp::reader {

namespace {

constexpr std::size_t npos = std::string::npos;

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

// Whether the text holds `marker` (lower case) at `at`, taken in lower case.
bool holdsFolded(const std::string& text, std::size_t at, std::string_view marker) {
    if (at + marker.size() > text.size()) return false;
    for (std::size_t i = 0; i < marker.size(); ++i)
        if (text::LowerAscii(text[at + i]) != marker[i]) return false;
    return true;
}

// Block hashes: polynomial, modulo the prime 2^61 - 1, read left to right, so that the hash of a text
// joined from two parts follows from theirs: H(a + b) = H(a) * Base^|b| + H(b).
using Hash = std::uint64_t;
constexpr Hash Modulus = (Hash{1} << 61) - 1;
constexpr Hash Base = 0x1D8E4E27C47D124Full % Modulus;

Hash addHash(Hash a, Hash b) {
    const Hash sum = a + b;
    return sum >= Modulus ? sum - Modulus : sum;
}

Hash subtractHash(Hash a, Hash b) {
    return a >= b ? a - b : a + Modulus - b;
}

Hash multiplyHash(Hash a, Hash b) {
    __extension__ using Wide = unsigned __int128;
    const Wide product = static_cast<Wide>(a) * b;
    Hash folded = static_cast<Hash>(product & Modulus) + static_cast<Hash>(product >> 61);
    folded = (folded & Modulus) + (folded >> 61);
    return folded >= Modulus ? folded - Modulus : folded;
}

Hash powerHash(Hash base, std::size_t exponent) {
    Hash result = 1;
    for (; exponent != 0; exponent >>= 1) {
        if (exponent & 1) result = multiplyHash(result, base);
        base = multiplyHash(base, base);
    }
    return result;
}

const Hash BaseInverse = powerHash(Base, Modulus - 2);

Hash charHash(char c) {
    return static_cast<unsigned char>(c) + Hash{1};
}

std::uint64_t keyOf(Hash hash, std::size_t length) {
    return hash ^ (static_cast<std::uint64_t>(length) * 0x9E3779B97F4A7C15ull);
}

// Opening markers by the hash and length of their block: an open-addressed table of chains in one array.
// Entries of markers that have since changed or gone stay until they are looked at or the table is rebuilt.
class KeyIndex {
public:
    static constexpr std::uint32_t None = 0xFFFFFFFFu;

    std::size_t entries() const { return entries_.size(); }

    void clear() {
        keys_.assign(1024, 0);
        heads_.assign(1024, Empty);
        entries_.clear();
        used_ = 0;
    }

    void add(std::uint64_t key, std::uint32_t id) {
        if ((used_ + 1) * 2 > keys_.size()) grow();
        const std::size_t slot = slotOf(key);
        if (heads_[slot] == Empty) {
            keys_[slot] = key;
            heads_[slot] = None;
            ++used_;
        }
        entries_.push_back({id, heads_[slot]});
        heads_[slot] = static_cast<std::uint32_t>(entries_.size() - 1);
    }

    // The markers listed under `key`, taken out of the table.
    void take(std::uint64_t key, std::vector<std::uint32_t>& ids) {
        ids.clear();
        if (keys_.empty()) return;
        const std::size_t slot = slotOf(key);
        if (heads_[slot] == Empty) return;
        for (std::uint32_t entry = heads_[slot]; entry != None; entry = entries_[entry].next)
            ids.push_back(entries_[entry].id);
        heads_[slot] = None;
    }

private:
    static constexpr std::uint32_t Empty = 0xFFFFFFFEu;
    struct Entry {
        std::uint32_t id;
        std::uint32_t next;
    };

    std::size_t slotOf(std::uint64_t key) const {
        const std::size_t mask = keys_.size() - 1;
        std::size_t slot = static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 20) & mask;
        while (heads_[slot] != Empty && keys_[slot] != key)
            slot = (slot + 1) & mask;
        return slot;
    }

    void grow() {
        std::vector<std::uint64_t> keys(std::max<std::size_t>(1024, keys_.size() * 2), 0);
        std::vector<std::uint32_t> heads(keys.size(), Empty);
        keys.swap(keys_);
        heads.swap(heads_);
        for (std::size_t i = 0; i < keys.size(); ++i) {
            if (heads[i] == Empty) continue;
            const std::size_t slot = slotOf(keys[i]);
            keys_[slot] = keys[i];
            heads_[slot] = heads[i];
        }
    }

    std::vector<std::uint64_t> keys_;
    std::vector<std::uint32_t> heads_;
    std::vector<Entry> entries_;
    std::size_t used_ = 0;
};

// Removes blocks of one kind round after round, as the procedure is written, without moving the text:
// removed characters become gaps. Every marker starts with "<" and holds no other "<", and neither marker
// is a prefix of the other, so markers never overlap, and a marker is made by its "<" and the characters
// that follow it. A block is the text from an opening marker through the end of the first closing marker
// after it; the copies of a round's block are exactly the opening markers whose block has the same text.
// Each opening marker therefore keeps the hash and length of its block, in an index by both. When a
// block's copy is cut out, the opening markers before it that shared its closing marker now reach the next
// closing marker: their hashes are updated from the old ones. A cut can also join the characters around it
// into a new marker, which is looked for in the few characters before each cut.
//
// The updates are cheap, but a page can be built so that many markers are updated in every round (a long
// run of opening markers without a closing one, followed by copies of block after block). Past a budget of
// four characters read per character of the text, plus 16 million (a marker update counts as 64), the
// remaining rounds therefore remove each block where it is found first, without looking for its copies
// elsewhere; they go in turn when they come first. From there on the text can differ from that of the
// exact rounds: a copy may go as part of a larger block, or other characters may meet at a cut. Pages of
// thousands of different blocks, each repeated, stay far below the budget.
class BlockRemover {
public:
    BlockRemover(std::string& text, std::string_view open, std::string_view close,
                 const std::function<void()>& onBlockRemoved)
        : text_(text), open_(open), close_(close), keep_(std::max(open.size(), close.size()) - 1),
          onBlockRemoved_(onBlockRemoved), budget_(4 * text.size() + (std::size_t{1} << 24)) {}

    void run() {
        if (text_.size() >= None) {
            removeFirstBlocks();
            return;
        }
        removed_.assign(text_.size() / 64 + 1, 0);
        byKey_.clear();
        listMarkers();
        while (work_ <= budget_) {
            if (head_ == None || markers_[head_].closes || markers_[head_].length == 0) {
                compact();
                return;
            }
            round();
        }
        compact();
        removeFirstBlocks();
    }

private:
    static constexpr std::uint32_t None = 0xFFFFFFFFu;
    // The work of updating one marker and listing it afresh, counted in characters read.
    static constexpr std::size_t MarkerUpdateWork = 64;

    struct Marker {
        std::uint32_t at;
        std::uint32_t prev = None;
        std::uint32_t next = None;
        std::uint32_t length = 0; // of an opening marker's block; 0 while no closing marker follows
        Hash hash = 0;
        bool closes = false;
        bool alive = true;
    };

    // Where a round cut something out: the first character after the gap (or the end), and the first
    // marker after it when the cut was made.
    struct Cut {
        std::size_t after;
        std::uint32_t nextMarker;
    };

    // --- the text with its gaps ---------------------------------------------------------------------
    // A gap is a run of at least twelve removed characters (a block holds both markers); its first four
    // characters hold where it ends and its last four where it starts.

    bool isRemoved(std::size_t at) const { return (removed_[at / 64] >> (at % 64)) & 1; }
    void markRemoved(std::size_t at) { removed_[at / 64] |= std::uint64_t{1} << (at % 64); }
    std::size_t load(std::size_t at) const {
        std::uint32_t value;
        std::memcpy(&value, text_.data() + at, 4);
        return value;
    }
    void store(std::size_t at, std::size_t value) {
        const auto narrow = static_cast<std::uint32_t>(value);
        std::memcpy(text_.data() + at, &narrow, 4);
    }
    // The first live character at or after `at`, which is live, the start of a gap or the end.
    std::size_t liveFrom(std::size_t at) const { return at < text_.size() && isRemoved(at) ? load(at) : at; }
    // The last live character before `at`, which is live or the end; npos when there is none.
    std::size_t liveBefore(std::size_t at) const {
        if (at == 0) return npos;
        if (!isRemoved(at - 1)) return at - 1;
        const std::size_t start = load(at - 4);
        return start == 0 ? npos : start - 1;
    }

    // The live characters from `from` (live or the end), up to `count` of them or to `to`: their hash,
    // how many, and the position after the last.
    struct Span {
        Hash hash = 0;
        std::size_t length = 0;
        std::size_t end = 0;
    };
    Span hashForward(std::size_t from, std::size_t to, std::size_t count = npos) {
        Span span{0, 0, from};
        extend(span, to, count);
        return span;
    }
    void extend(Span& span, std::size_t to, std::size_t count = npos) {
        std::size_t at = span.end;
        for (std::size_t taken = 0; at < to && taken < count; ++taken) {
            span.hash = addHash(multiplyHash(span.hash, Base), charHash(text_[at]));
            ++span.length;
            ++work_;
            at = liveFrom(at + 1);
        }
        span.end = at;
    }
    // From `from` through the end of the closing marker `id`.
    Span hashThrough(std::size_t from, std::uint32_t id) {
        Span span = hashForward(from, markers_[id].at);
        extend(span, text_.size(), close_.size());
        return span;
    }
    // From `from` to the opening marker `id`, and then its block.
    Span hashWithBlockOf(std::size_t from, std::uint32_t id) {
        Span span = hashForward(from, markers_[id].at);
        span.hash = addHash(multiplyHash(span.hash, powerHash(Base, markers_[id].length)), markers_[id].hash);
        span.length += markers_[id].length;
        return span;
    }

    // Which marker starts at the live "<" at `at`, reading across gaps: 1 closing, 2 opening, 0 none.
    int markerAt(std::size_t at) const {
        auto holds = [&](std::string_view marker) {
            std::size_t position = at;
            for (const char c : marker) {
                if (position >= text_.size() || text::LowerAscii(text_[position]) != c) return false;
                position = liveFrom(position + 1);
            }
            return true;
        };
        if (holds(close_)) return 1;
        if (holds(open_)) return 2;
        return 0;
    }

    // --- markers --------------------------------------------------------------------------------------

    void index(std::uint32_t id) {
        const Marker& marker = markers_[id];
        if (marker.length != 0) byKey_.add(keyOf(marker.hash, marker.length), id);
    }

    void insertBefore(std::uint32_t id, std::uint32_t next) {
        const std::uint32_t prev = next == None ? tail_ : markers_[next].prev;
        markers_[id].prev = prev;
        markers_[id].next = next;
        (prev == None ? head_ : markers_[prev].next) = id;
        (next == None ? tail_ : markers_[next].prev) = id;
    }

    void listMarkers() {
        std::uint32_t groupStart = None; // the first opening marker since the last closing one
        for (std::size_t at = nextOpening(text_, 0); at != npos; at = nextOpening(text_, at + 1)) {
            const bool closes = holdsFolded(text_, at, close_);
            if (!closes && !holdsFolded(text_, at, open_)) continue;
            const auto id = static_cast<std::uint32_t>(markers_.size());
            markers_.push_back({static_cast<std::uint32_t>(at)});
            markers_[id].closes = closes;
            insertBefore(id, None);
            if (!closes) {
                if (groupStart == None) groupStart = id;
                continue;
            }
            if (groupStart == None) continue;
            // The opening markers since the last closing one share this one: hash backwards from it once.
            const std::size_t end = at + close_.size();
            Hash hash = 0;
            Hash power = 1;
            std::uint32_t want = markers_[id].prev; // the last opening marker of the group
            for (std::size_t position = end; position-- > 0;) {
                hash = addHash(hash, multiplyHash(charHash(text_[position]), power));
                power = multiplyHash(power, Base);
                if (position != markers_[want].at) continue;
                markers_[want].hash = hash;
                markers_[want].length = static_cast<std::uint32_t>(end - position);
                index(want);
                if (want == groupStart) break;
                want = markers_[want].prev;
            }
            groupStart = None;
        }
    }

    // --- one round --------------------------------------------------------------------------------------

    void round() {
        const Marker first = markers_[head_];
        const Hash hash = first.hash;
        const std::size_t length = first.length;
        std::string block;
        block.reserve(length);
        for (std::size_t at = first.at; block.size() < length; at = liveFrom(at + 1))
            block += text_[at];

        // The block's copies: every opening marker further on with the same block.
        std::vector<std::uint32_t> copies{head_};
        // Stale entries are dropped as they are met, or all at once when they have come to outnumber the
        // markers.
        if (byKey_.entries() > 2 * markers_.size() + 4096) {
            byKey_.clear();
            for (std::uint32_t id = head_; id != None; id = markers_[id].next)
                index(id);
        }
        byKey_.take(keyOf(hash, length), listed_);
        {
            for (const std::uint32_t id : listed_) {
                const Marker& marker = markers_[id];
                if (id == head_ || !marker.alive || marker.length != length || marker.hash != hash) continue;
                std::size_t at = marker.at;
                std::size_t matched = 0;
                for (; matched < length && at < text_.size() && text_[at] == block[matched]; ++matched)
                    at = liveFrom(at + 1);
                if (matched == length) {
                    copies.push_back(id);
                } else {
                    byKey_.add(keyOf(hash, length), id);
                    work_ += matched;
                }
            }
        }
        std::sort(copies.begin(), copies.end(),
                  [&](std::uint32_t a, std::uint32_t b) { return markers_[a].at < markers_[b].at; });
        copies.erase(std::unique(copies.begin(), copies.end()), copies.end());
        if (onBlockRemoved_) onBlockRemoved_();

        // From the last copy to the first, so that what follows a cut is settled when it is cut; then the
        // markers the cuts made, from the first cut to the last.
        cuts_.clear();
        for (std::size_t i = copies.size(); i-- > 0;)
            cuts_.push_back(cutOut(copies[i], hash, length));
        for (std::size_t i = cuts_.size(); i-- > 0;)
            findJoinedMarker(cuts_[i]);
    }

    // Cuts out the copy whose opening marker is `id`, with its markers; the opening markers before it
    // that shared its closing marker reach the next closing marker from now on.
    Cut cutOut(std::uint32_t id, Hash hash, std::size_t length) {
        const std::uint32_t before = markers_[id].prev;
        std::uint32_t after = id;
        for (bool closes = false; !closes;) {
            Marker& marker = markers_[after];
            marker.alive = false;
            closes = marker.closes;
            after = marker.next;
        }
        (before == None ? head_ : markers_[before].next) = after;
        (after == None ? tail_ : markers_[after].prev) = before;

        cutAny_ = true;
        const std::size_t start = markers_[id].at;
        std::size_t at = start;
        for (std::size_t count = 0; count < length;) {
            if (isRemoved(at)) {
                at = load(at);
            } else {
                markRemoved(at++);
                ++count;
            }
        }
        const std::size_t gapStart = start > 0 && isRemoved(start - 1) ? load(start - 4) : start;
        const std::size_t gapEnd = at < text_.size() && isRemoved(at) ? load(at) : at;
        store(gapStart, gapEnd);
        store(gapEnd - 4, gapStart);

        if (before != None && !markers_[before].closes) {
            // What now follows the opening markers before the cut, through the next closing marker.
            Span rest;
            bool closed = after != None;
            if (closed && markers_[after].closes) {
                rest = hashThrough(gapEnd, after);
            } else if (closed && markers_[after].length != 0) {
                rest = hashWithBlockOf(gapEnd, after);
            } else {
                closed = false;
            }
            const Hash factor =
                multiplyHash(powerHash(BaseInverse, length), closed ? powerHash(Base, rest.length) : 1);
            for (std::uint32_t o = before; o != None && !markers_[o].closes; o = markers_[o].prev) {
                work_ += MarkerUpdateWork;
                Marker& marker = markers_[o];
                if (!closed) {
                    marker.length = 0;
                    continue;
                }
                marker.hash = addHash(multiplyHash(subtractHash(marker.hash, hash), factor), rest.hash);
                marker.length = static_cast<std::uint32_t>(marker.length - length + rest.length);
                index(o);
            }
        }
        return {gapEnd, after};
    }

    // A marker that the cut before `cut.after` made of the characters on both sides of it, if any.
    void findJoinedMarker(const Cut& cut) {
        window_.clear();
        for (std::size_t at = liveBefore(cut.after); at != npos && window_.size() < keep_;
             at = liveBefore(at))
            window_.push_back(at);
        if (window_.empty()) return;
        const std::size_t windowStart = window_.back();
        for (const std::size_t at : window_) {
            if (text_[at] != '<') continue;
            bool known = false;
            for (std::uint32_t id = cut.nextMarker == None ? tail_ : markers_[cut.nextMarker].prev;
                 id != None && markers_[id].at >= windowStart; id = markers_[id].prev)
                known = known || markers_[id].at == at;
            if (known) continue;
            const int kind = markerAt(at);
            if (kind == 0) continue;
            const auto id = static_cast<std::uint32_t>(markers_.size());
            markers_.push_back({static_cast<std::uint32_t>(at)});
            markers_[id].closes = kind == 1;
            insertBefore(id, cut.nextMarker);
            if (kind == 1)
                closeGroupAt(id);
            else
                hashNewOpening(id);
            return; // markers do not overlap: one at most spans the cut
        }
    }

    void hashNewOpening(std::uint32_t id) {
        Marker& marker = markers_[id];
        const std::uint32_t next = marker.next;
        if (next == None) return;
        if (!markers_[next].closes && markers_[next].length == 0) return;
        const Span span =
            markers_[next].closes ? hashThrough(marker.at, next) : hashWithBlockOf(marker.at, next);
        marker.hash = span.hash;
        marker.length = static_cast<std::uint32_t>(span.length);
        index(id);
    }

    // A new closing marker ends the blocks of the opening markers just before it.
    void closeGroupAt(std::uint32_t id) {
        const std::uint32_t last = markers_[id].prev;
        if (last == None || markers_[last].closes) return;
        const Span closing = hashForward(markers_[id].at, text_.size(), close_.size());
        if (markers_[last].length == 0) {
            // They reached no closing marker before: hash backwards from this one.
            Hash hash = 0;
            Hash power = 1;
            std::size_t length = 0;
            std::uint32_t o = last;
            for (std::size_t at = liveBefore(closing.end); o != None && !markers_[o].closes;
                 at = liveBefore(at)) {
                hash = addHash(hash, multiplyHash(charHash(text_[at]), power));
                power = multiplyHash(power, Base);
                ++length;
                ++work_;
                if (at == markers_[o].at) {
                    markers_[o].hash = hash;
                    markers_[o].length = static_cast<std::uint32_t>(length);
                    index(o);
                    work_ += MarkerUpdateWork;
                    o = markers_[o].prev;
                }
            }
            return;
        }
        // They reached through the text after this marker to the next closing one: take that off.
        const std::uint32_t next = markers_[id].next;
        const Span rest =
            markers_[next].closes ? hashThrough(closing.end, next) : hashWithBlockOf(closing.end, next);
        const Hash factor = powerHash(BaseInverse, rest.length);
        for (std::uint32_t o = last; o != None && !markers_[o].closes; o = markers_[o].prev) {
            work_ += MarkerUpdateWork;
            Marker& marker = markers_[o];
            marker.hash = multiplyHash(subtractHash(marker.hash, rest.hash), factor);
            marker.length = static_cast<std::uint32_t>(marker.length - rest.length);
            index(o);
        }
    }

    // --- the end --------------------------------------------------------------------------------------

    // The live characters moved together, a stretch between gaps at a time.
    void compact() {
        if (!cutAny_) return;
        char* const data = text_.data();
        const std::size_t size = text_.size();
        std::size_t write = 0;
        for (std::size_t at = 0; at < size;) {
            const std::size_t gap = nextRemoved(at);
            std::memmove(data + write, data + at, gap - at);
            write += gap - at;
            if (gap >= size) break;
            at = load(gap);
        }
        text_.resize(write);
    }

    // The first removed character at or after `at`, or the end.
    std::size_t nextRemoved(std::size_t at) const {
        std::size_t word = at / 64;
        std::uint64_t bits = removed_[word] & (~std::uint64_t{0} << (at % 64));
        while (bits == 0) {
            if (++word == removed_.size()) return text_.size();
            bits = removed_[word];
        }
        return std::min(text_.size(), word * 64 + static_cast<std::size_t>(std::countr_zero(bits)));
    }

    // Each block removed where it is found first, its copies left for their own turn. The characters
    // before the block can form a marker with those after it: they are taken back into the rest.
    void removeFirstBlocks() {
        char* const data = text_.data();
        std::size_t done = 0;
        std::size_t pos = 0;
        for (;;) {
            std::size_t start = npos;
            std::size_t closeAt = npos;
            for (std::size_t at = nextOpening(text_, pos); at != npos; at = nextOpening(text_, at + 1)) {
                if (holdsFolded(text_, at, close_)) {
                    closeAt = at;
                    break;
                }
                if (start == npos && holdsFolded(text_, at, open_)) start = at;
            }
            if (start == npos || closeAt == npos) break;
            if (onBlockRemoved_) onBlockRemoved_();
            std::memmove(data + done, data + pos, start - pos);
            done += start - pos;
            pos = closeAt + close_.size();
            const std::size_t back = std::min(keep_, done);
            std::memmove(data + pos - back, data + done - back, back);
            done -= back;
            pos -= back;
        }
        std::memmove(data + done, data + pos, text_.size() - pos);
        text_.resize(done + text_.size() - pos);
    }

    std::string& text_;
    std::string_view open_;
    std::string_view close_;
    std::size_t keep_;
    const std::function<void()>& onBlockRemoved_;
    std::size_t work_ = 0;
    std::size_t budget_;
    std::vector<std::uint64_t> removed_;
    std::vector<Marker> markers_;
    std::uint32_t head_ = None;
    std::uint32_t tail_ = None;
    bool cutAny_ = false;
    KeyIndex byKey_;
    std::vector<std::uint32_t> listed_;
    std::vector<Cut> cuts_;
    std::vector<std::size_t> window_;
};

// Removes every copy of the text from `start` through `end` (exclusive).
void removeSpan(std::string& text, std::size_t start, std::size_t end) {
    const std::string span = text.substr(start, end - start);
    text = text::ReplaceAll(std::move(text), span, "");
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

namespace {
bool isContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}
bool isBlankOrBreak(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
} // namespace

std::string CutNotice(std::size_t left, std::string_view what) {
    return "\n\n[The " + std::string(what) + " was cut here: " + std::to_string(left) +
           " more characters were left out.]";
}

std::string BoundedText(std::string_view text, std::string_view what) {
    std::size_t end = std::min(text.size(), MaxShownBytes);
    while (end < text.size() && end > 0 && isContinuationByte(text[end]))
        --end; // never half a character
    std::string shown;
    shown.reserve(end + end / MaxRunBytes + 100);
    std::size_t run = 0;
    std::size_t line = 0;
    for (std::size_t i = 0; i < end; ++i) {
        char c = text[i];
        if (c == '\n' || c == '\r') {
            line = 0;
        } else if (line >= MaxLineBytes && (c == ' ' || c == '\t')) {
            c = '\n'; // a long line ends at its next blank
            line = 0;
        } else {
            ++line;
        }
        if (isBlankOrBreak(c)) {
            run = 0;
        } else if (run >= MaxRunBytes && !isContinuationByte(c)) {
            shown += '\n';
            run = 0;
            line = 1;
        }
        if (!isBlankOrBreak(c)) ++run;
        shown += c;
    }
    if (end < text.size()) {
        const std::size_t left = static_cast<std::size_t>(
            std::count_if(text.begin() + static_cast<std::ptrdiff_t>(end), text.end(),
                          [](char c) { return !isContinuationByte(c); }));
        shown += CutNotice(left, what);
    }
    return shown;
}

WebAddress NormaliseAddress(std::string_view typed) {
    WebAddress result;
    result.address = text::TrimBlanks(text::ReplaceAll(std::string(typed), "http://", ""));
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
    text = text::ReplaceAll(std::move(text), "&nbsp;", "\n\r");
    text = text::ReplaceAll(std::move(text), "&quot;", "");
    text = text::ReplaceAll(std::move(text), "&#", "#");
    text = text::ReplaceAll(std::move(text), "&lt", "<");
    text = text::ReplaceAll(std::move(text), "&gt", ">");
    text = text::ReplaceAll(std::move(text), "%20", "");
    text = text::ReplaceAll(std::move(text), "&copy;", "\u00A9");
    text = text::ReplaceAll(std::move(text), "&raquo;", "");
    text = text::ReplaceAll(std::move(text), "&amp;", "and");
    return text;
}

std::string RemoveBlocks(std::string text, std::string_view open, std::string_view close,
                         const std::function<void()>& onBlockRemoved) {
    if (open.size() + close.size() < 8) {
        // Markers too short for the gaps' bookkeeping (the program's own are longer): round by round on the
        // whole text.
        for (;;) {
            const std::string lower = text::LowerAscii(text);
            const std::size_t start = lower.find(open);
            const std::size_t closeAt = lower.find(close);
            if (start == npos || closeAt == npos || closeAt < start) return text;
            if (onBlockRemoved) onBlockRemoved();
            removeSpan(text, start, closeAt + close.size());
        }
    }
    BlockRemover(text, open, close, onBlockRemoved).run();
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

    page = text::ReplaceAll(std::move(page), "|", "  ");
    page = text::ReplaceAll(std::move(page), "#149;", "");
    // Carriage returns and then line feeds become blanks, and then tabs go: one pass does all three.
    std::size_t kept = 0;
    for (const char c : page)
        if (c != '\t') page[kept++] = (c == '\r' || c == '\n') ? ' ' : c;
    page.resize(kept);
    breakLines(page);

    if (choices.html) page = text::StripTags(std::move(page), onPieceRemoved);
    page.erase(0, std::min(page.find_first_not_of(' '), page.size()));
    page.erase(page.find_last_not_of(' ') + 1);
    return page;
}

} // namespace quorp::reader
