/*
 * Specifies the incoming-text helpers by example. DecodeIncomingText keeps text that is wholly
 * valid UTF-8 and otherwise reads every byte as Windows-1252, and each of its results is itself
 * checked to be valid UTF-8. Utf8Check must reach the same verdict however its input is split
 * across two feed calls. The code-point reader, character counter, encoder and Latin-1 lower-caser
 * are checked together on one mixed string.
 */
#include "text/IncomingText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorp::text {
namespace {

// One decoding example: a label printed on failure, the raw bytes received, and the UTF-8 expected
// back.
struct DecodeCase {
    const char* name;
    std::string in;
    std::string out;
};

TEST(DecodeIncomingText, TakesValidUtf8AsItIsAndAnythingElseAsWindows1252) {
    // The cases show that the choice is made for the whole text: a leading byte order mark is
    // dropped only on the UTF-8 path, and overlong forms, surrogates, code points above U+10FFFF,
    // lead byte F5, lone continuation bytes and sequences cut short each send the entire input
    // through Windows-1252, valid UTF-8 before them included.
    const std::vector<DecodeCase> cases = {
        {"empty", "", ""},
        {"ascii", "Hello, world!\r\n", "Hello, world!\r\n"},
        {"ascii with NUL and controls", std::string("a\0b\x7F", 4), std::string("a\0b\x7F", 4)},
        {"two-byte utf8", "Caf\xC3\xA9", "Caf\xC3\xA9"},
        {"three-byte utf8", "\xE2\x82\xAC 5", "\xE2\x82\xAC 5"},
        {"four-byte utf8", "\xF0\x9F\x98\x80!", "\xF0\x9F\x98\x80!"},
        {"utf8 edges U+0080 U+07FF U+FFFF U+10FFFF", "\xC2\x80\xDF\xBF\xEF\xBF\xBF\xF4\x8F\xBF\xBF",
         "\xC2\x80\xDF\xBF\xEF\xBF\xBF\xF4\x8F\xBF\xBF"},
        {"utf8 around the surrogates U+D7FF U+E000", "\xED\x9F\xBF\xEE\x80\x80", "\xED\x9F\xBF\xEE\x80\x80"},
        {"leading utf8 byte order mark goes", "\xEF\xBB\xBFhi\xEF\xBB\xBF", "hi\xEF\xBB\xBF"},
        {"byte order mark before cp1252 is decoded too", "\xEF\xBB\xBFhi\xE9",
         "\xC3\xAF\xC2\xBB\xC2\xBFhi\xC3\xA9"},
        {"cp1252 euro", "\x80", "\xE2\x82\xAC"},
        {"cp1252 curly quotes", "\x93Hi\x94", "\xE2\x80\x9CHi\xE2\x80\x9D"},
        {"cp1252 e acute", "Caf\xE9", "Caf\xC3\xA9"},
        {"cp1252 0x80-0x9F defined", "\x82\x83\x84\x85\x86\x87\x88\x89\x8A\x8B\x8C\x8E",
         "\xE2\x80\x9A\xC6\x92\xE2\x80\x9E\xE2\x80\xA6\xE2\x80\xA0\xE2\x80\xA1\xCB\x86\xE2\x80\xB0\xC5\xA0"
         "\xE2\x80\xB9\xC5\x92\xC5\xBD"},
        {"cp1252 0x91-0x9F defined", "\x91\x92\x95\x96\x97\x98\x99\x9A\x9B\x9C\x9E\x9F",
         "\xE2\x80\x98\xE2\x80\x99\xE2\x80\xA2\xE2\x80\x93\xE2\x80\x94\xCB\x9C\xE2\x84\xA2\xC5\xA1\xE2\x80"
         "\xBA"
         "\xC5\x93\xC5\xBE\xC5\xB8"},
        {"cp1252 undefined bytes keep their C1 code point", "\x81\x8D\x8F\x90\x9D",
         "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},
        {"cp1252 Latin-1 range", "\xA0\xBF\xC0\xD7\xFF", "\xC2\xA0\xC2\xBF\xC3\x80\xC3\x97\xC3\xBF"},
        // One invalid sequence anywhere makes the whole text Windows-1252, valid UTF-8 before it included.
        {"mixed: utf8 then a cp1252 byte", "\xC3\xA9 \xE9", "\xC3\x83\xC2\xA9 \xC3\xA9"},
        {"overlong two-byte", "\xC0\xAF", "\xC3\x80\xC2\xAF"},
        {"overlong two-byte C1", "\xC1\xBF", "\xC3\x81\xC2\xBF"},
        {"overlong three-byte", "\xE0\x80\xAF", "\xC3\xA0\xE2\x82\xAC\xC2\xAF"},
        {"overlong four-byte", "\xF0\x8F\xBF\xBF", "\xC3\xB0\xC2\x8F\xC2\xBF\xC2\xBF"},
        {"surrogate", "\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", "\xC3\xB4\xC2\x90\xE2\x82\xAC\xE2\x82\xAC"},
        {"lead byte F5", "\xF5\x80\x80\x80", "\xC3\xB5\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC"},
        {"lone continuation byte", "a\xA9", "a\xC2\xA9"},
        {"sequence cut short at the end", "ab\xE2\x82", "ab\xC3\xA2\xE2\x80\x9A"},
        {"sequence cut short by ascii", "\xC3 x", "\xC3\x83 x"},
        {"non-ascii after a long ascii run", std::string(21, 'a') + "\xFC",
         std::string(21, 'a') + "\xC3\xBC"},
    };
    // Each case is checked twice, for the exact output and for IsValidUtf8 of that output, so even
    // the Windows-1252 path must never produce invalid UTF-8.
    for (const DecodeCase& c : cases) {
        EXPECT_EQ(DecodeIncomingText(c.in), c.out) << c.name;
        EXPECT_TRUE(IsValidUtf8(DecodeIncomingText(c.in))) << c.name;
    }
}

TEST(Utf8Check, JudgesTextFedInPiecesAsAWhole) {
    // Every split of a text into two pieces gives the same verdict as the whole text.
    const std::vector<std::pair<std::string, bool>> texts = {
        {"plain ascii text", true},
        {"Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", true},
        {"\xE0\xA0\x80\xED\x9F\xBF\xF4\x8F\xBF\xBF", true},
        {"Caf\xE9 time", false},
        {"\xE0\x9F\xBF", false},
        {"\xED\xA0\x80", false},
        {"\xF4\x90\x80\x80", false},
        {"ends early \xF0\x9F\x98", false},
    };
    for (const auto& [text, valid] : texts) {
        // ASSERT stops the test when the one-shot verdict is already wrong, since every split
        // check would then only repeat that failure.
        ASSERT_EQ(IsValidUtf8(text), valid) << text;
        // split runs from 0 to the size inclusive, so an empty first piece and an empty second
        // piece are both tried, as is every cut inside a multi-byte sequence; a checker that
        // judged each piece alone would reject the cuts through valid sequences.
        for (std::size_t split = 0; split <= text.size(); ++split) {
            Utf8Check check;
            check.feed(std::string_view(text).substr(0, split));
            check.feed(std::string_view(text).substr(split));
            EXPECT_EQ(check.valid(), valid) << text << " split at " << split;
        }
    }
}

TEST(Utf8Walk, CodePointsCharacterCountsAndLowerCase) {
    const std::string text = "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xFFz";
    std::vector<char32_t> points;
    // NextCodePoint moves position on by the length of what it read; the invalid byte yields
    // U+FFFD and takes exactly one byte, since the next point read is z.
    for (std::size_t position = 0; position < text.size();)
        points.push_back(NextCodePoint(text, position));
    EXPECT_EQ(points, (std::vector<char32_t>{U'A', 0xE9, 0x20AC, 0x1F600, 0xFFFD, U'z'}));

    EXPECT_EQ(BytesOfCharacters(text, 0), 0u);
    // BytesOfCharacters counts whole characters from the start: 2 characters are 1 + 2 = 3 bytes,
    // 4 are 1 + 2 + 3 + 4 = 10, and a count past the end gives the text's full 12 bytes.
    EXPECT_EQ(BytesOfCharacters(text, 2), 3u);
    EXPECT_EQ(BytesOfCharacters(text, 4), 10u);
    EXPECT_EQ(BytesOfCharacters(text, 99), text.size());

    std::string encoded;
    for (const char32_t c : points)
        AppendUtf8(encoded, c);
    // Encoding the points again gives the original bytes except at the invalid byte, which comes
    // back as the encoding of U+FFFD.
    EXPECT_EQ(encoded, "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xEF\xBF\xBDz");

    // A-Z and the Latin-1 capitals fold; the multiplication sign, other scripts and invalid bytes stay.
    EXPECT_EQ(LowerLatin1Letters("CAF\xC3\x89 \xC3\x80\xC3\x9E\xC3\x97\xC3\x9F \xC5\x92 \xFF"),
              "caf\xC3\xA9 \xC3\xA0\xC3\xBE\xC3\x97\xC3\x9F \xC5\x92 \xFF");
}

} // namespace
} // namespace quorp::text
