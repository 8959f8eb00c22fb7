#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace quorp::text {

// Text inside the program is UTF-8. Text from outside (files, the inbox, settings, the clipboard, network
// replies) is taken as UTF-8 when the whole of it is valid UTF-8, and as Windows-1252 otherwise, which is
// what files from older single-byte systems hold. The decision is made once per whole text or file, never
// per line, so that one text never mixes the two.
//
// Windows-1252 decoding: bytes below 0x80 are ASCII, 0xA0..0xFF are Latin-1, and 0x80..0x9F follow the
// Windows-1252 table (0x80 is the euro sign, 0x93 and 0x94 the curly double quotes, ...). The five bytes
// that table leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) become the C1 control characters of the
// same number, as the system that wrote such files converts them itself: nothing is lost, and they are
// never spoken.
//
// UTF-8 validation is strict: overlong forms, surrogates (U+D800..U+DFFF), code points beyond U+10FFFF and
// sequences cut short are invalid.

// The text as UTF-8: `bytes` unchanged when they are valid UTF-8, else decoded from Windows-1252. A byte
// order mark at the start of UTF-8 text (what some editors put there) marks the encoding and is dropped.
std::string DecodeIncomingText(std::string_view bytes);

// The UTF-8 byte order mark.
inline constexpr std::string_view Utf8ByteOrderMark = "\xEF\xBB\xBF";

// Whether `bytes` are valid UTF-8 as a whole.
bool IsValidUtf8(std::string_view bytes);

// Windows-1252 bytes as UTF-8.
std::string Windows1252ToUtf8(std::string_view bytes);

// Checks UTF-8 that arrives in pieces, for files read piece by piece: a sequence may run over the end of
// one piece into the next.
class Utf8Check {
public:
    void feed(std::string_view piece);
    // Whether everything fed so far is valid UTF-8 and ends with a whole character.
    bool valid() const { return !failed_ && pending_ == 0; }
    // Whether an invalid sequence has been seen already (one still open at the end of the pieces fed so far
    // is not one yet): no later piece can make the whole valid.
    bool failed() const { return failed_; }

private:
    bool failed_ = false;
    int pending_ = 0;          // continuation bytes still expected
    unsigned char low_ = 0x80; // range of the next continuation byte
    unsigned char high_ = 0xBF;
};

// The code point of the UTF-8 text at `position`, which moves past it. A byte that does not start a valid
// sequence gives U+FFFD and moves on by one byte. `position` must lie before the end of the text.
char32_t NextCodePoint(std::string_view utf8, std::size_t& position);

// Appends code point `c` as UTF-8.
void AppendUtf8(std::string& out, char32_t c);

// The number of bytes that the first `count` characters (code points) of the UTF-8 text take.
std::size_t BytesOfCharacters(std::string_view utf8, std::size_t count);

// Lower case of the letters of ASCII and Latin-1: A-Z and the accented capitals U+00C0..U+00DE (except
// the multiplication sign). Every other character stays.
char32_t LowerLatin1Letter(char32_t c);
std::string LowerLatin1Letters(std::string_view utf8);

} // namespace quorp::text
