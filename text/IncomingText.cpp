/*
 * Decodes incoming bytes into UTF-8 text and walks UTF-8 one code point at a time.
 * DecodeIncomingText first runs Utf8Check over the whole input. Input that passes is kept as it
 * is, minus a leading byte order mark. Input that fails is converted as Windows-1252, byte by
 * byte. The checker and NextCodePoint read the same leadOf ranges, so they agree on which
 * sequences are well formed. asciiRun lets validation and conversion skip plain ASCII quickly.
 * AppendUtf8 encodes code points for the conversion and for LowerLatin1Letters.
 */
#include "text/IncomingText.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace quorp::text {

namespace {

// Windows-1252 0x80..0x9F; the bytes the table leaves undefined keep their C1 code point.
constexpr std::array<char16_t, 32> Windows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The top bit of each of eight bytes. An 8-byte block ANDed with it is zero only when all eight
// bytes are below 0x80.
constexpr std::uint64_t HighBits = 0x8080808080808080ULL;

// The length of the run of ASCII bytes at the start of `bytes`, eight at a time where it can.
std::size_t asciiRun(const unsigned char* bytes, std::size_t size) {
    // memcpy reads eight bytes without alignment or aliasing trouble. A block with a high byte
    // stops the fast loop, and the byte loop finds the exact position. For 10 ASCII bytes, the
    // block covers 0 to 7, then bytes 8 and 9 are checked singly, giving 10.
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t block;
        std::memcpy(&block, bytes + i, sizeof block);
        if (block & HighBits) break;
    }
    while (i < size && bytes[i] < 0x80)
        ++i;
    return i;
}

// What a lead byte asks of the bytes after it: how many follow, and the range of the first of them (the
// ranges rule out overlong forms, surrogates and code points beyond U+10FFFF). Zero for a byte that
// cannot start a sequence.
struct Lead {
    int continuations = 0;
    unsigned char low = 0x80, high = 0xBF;
};

// Only the first continuation byte has a narrowed range; the later ones always take 0x80 to 0xBF.
// The default Lead, with zero continuations, marks 0x80 to 0xC1 and 0xF5 up as invalid leads.
constexpr Lead leadOf(unsigned char b) {
    if (b >= 0xC2 && b <= 0xDF) return {1, 0x80, 0xBF};
    if (b == 0xE0) return {2, 0xA0, 0xBF};
    if (b == 0xED) return {2, 0x80, 0x9F};
    if (b >= 0xE1 && b <= 0xEF) return {2, 0x80, 0xBF};
    if (b == 0xF0) return {3, 0x90, 0xBF};
    if (b >= 0xF1 && b <= 0xF3) return {3, 0x80, 0xBF};
    if (b == 0xF4) return {3, 0x80, 0x8F};
    return {};
}

} // namespace

// pending_, low_, high_ and failed_ persist between calls, so a sequence split across two pieces
// is still checked as one. Once failed_ is set, the remaining bytes and all later pieces are
// skipped. A piece that ends mid-sequence leaves pending_ above zero.
void Utf8Check::feed(std::string_view piece) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(piece.data());
    const std::size_t size = piece.size();
    std::size_t i = 0;
    while (i < size && !failed_) {
        if (pending_ == 0) {
            i += asciiRun(bytes + i, size - i);
            if (i == size) break;
            const Lead lead = leadOf(bytes[i++]);
            if (lead.continuations == 0) {
                failed_ = true;
                break;
            }
            pending_ = lead.continuations;
            low_ = lead.low;
            high_ = lead.high;
            continue;
        }
        const unsigned char b = bytes[i++];
        if (b < low_ || b > high_) {
            failed_ = true;
            break;
        }
        --pending_;
        low_ = 0x80;
        high_ = 0xBF;
    }
}

bool IsValidUtf8(std::string_view bytes) {
    Utf8Check check;
    check.feed(bytes);
    return check.valid();
}

// Each high byte becomes two or three bytes, so the reserve is only an estimate and the string
// grows past it as needed. Bytes 0x80 to 0x9F go through the table at index b minus 0x80. Bytes
// 0xA0 and up keep their own value as the code point: 0xA0 becomes 0xC2 0xA0.
std::string Windows1252ToUtf8(std::string_view bytes) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t run = asciiRun(data + i, bytes.size() - i);
        out.append(bytes.data() + i, run);
        i += run;
        if (i == bytes.size()) break;
        const unsigned char b = data[i++];
        AppendUtf8(out, b < 0xA0 ? Windows1252High[b - 0x80] : char32_t(b));
    }
    return out;
}

std::string DecodeIncomingText(std::string_view bytes) {
    // The byte order mark is removed only from valid input. In input that fails the check, its
    // bytes are converted like any others.
    if (!IsValidUtf8(bytes)) return Windows1252ToUtf8(bytes);
    if (bytes.starts_with(Utf8ByteOrderMark)) bytes.remove_prefix(Utf8ByteOrderMark.size());
    return std::string(bytes);
}

// position must be inside utf8 on entry. A bad lead byte, a truncated sequence or an out-of-range
// continuation returns U+FFFD after one byte only, so the next call restarts at the following
// byte. Example: 0xC2 0x80 keeps 0xC2 masked by 0x1F, which is 2, and (2 << 6) | 0 gives U+0080.
char32_t NextCodePoint(std::string_view utf8, std::size_t& position) {
    const auto b = static_cast<unsigned char>(utf8[position++]);
    if (b < 0x80) return b;
    const Lead lead = leadOf(b);
    if (lead.continuations == 0 || utf8.size() - position < std::size_t(lead.continuations)) return U'\uFFFD';
    auto c = static_cast<char32_t>(b & (0x3F >> lead.continuations));
    unsigned char low = lead.low, high = lead.high;
    for (int k = 0; k < lead.continuations; ++k) {
        const auto next = static_cast<unsigned char>(utf8[position + std::size_t(k)]);
        if (next < low || next > high) return U'\uFFFD';
        c = (c << 6) | (next & 0x3F);
        low = 0x80;
        high = 0xBF;
    }
    position += std::size_t(lead.continuations);
    return c;
}

// The encoding is picked by the code point's size. U+0080 becomes 0xC0 | 2 and 0x80 | 0, that is
// 0xC2 0x80, the inverse of the NextCodePoint example.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Gives the byte length of the first count code points, stopping at the end of the text; each
// invalid byte counts as one character. Two characters of "a", a two-byte sequence, then "b" give
// 3.
std::size_t BytesOfCharacters(std::string_view utf8, std::size_t count) {
    std::size_t position = 0;
    for (; count > 0 && position < utf8.size(); --count)
        NextCodePoint(utf8, position);
    return position;
}

char32_t LowerLatin1Letter(char32_t c) {
    // ASCII capitals and 0xC0 to 0xDE, except 0xD7, move up by 0x20, so 'Q' (0x51) becomes 'q'
    // (0x71). Every other value is returned unchanged.
    if ((c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 0x20;
    return c;
}

std::string LowerLatin1Letters(std::string_view utf8) {
    std::string lower;
    lower.reserve(utf8.size());
    // Unchanged code points are copied as their original bytes, which is how invalid bytes,
    // decoded as U+FFFD, survive untouched. Lowered Latin-1 letters stay two bytes long, so the
    // output is never longer than the input.
    for (std::size_t position = 0; position < utf8.size();) {
        const std::size_t start = position;
        const char32_t c = NextCodePoint(utf8, position);
        const char32_t folded = LowerLatin1Letter(c);
        if (folded == c)
            lower.append(utf8.substr(start, position - start)); // invalid bytes stay as they are
        else
            AppendUtf8(lower, folded);
    }
    return lower;
}

} // namespace quorp::text
