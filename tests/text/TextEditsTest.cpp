/*
 * Pins down the plain-text edits by table: ReplaceAll scanning left to right without looking again
 * at its own output, five trims that each strip only their own characters from their own ends, and
 * LowerAscii folding only A to Z. ReplaceAll is run with both a copied and a moved-in text, and
 * LowerAscii is checked over all 256 byte values against its single-character form.
 */
#include "text/TextEdits.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorp::text {
namespace {

// One replacement example: a label for failures, the text, the string searched for, its
// replacement and the expected result.
struct ReplaceCase {
    const char* name;
    std::string text;
    std::string what;
    std::string with;
    std::string result;
};

TEST(ReplaceAll, ReplacesEachOccurrenceFromTheLeftAndNeverLooksAtWhatItPutIn) {
    // Worked overlaps: in "aaaaa" the "aa" at 0 and at 2 are replaced and the last "a" stays,
    // giving "bba"; removing "ab" from "aabb" joins a new "ab" that stays, because the search goes
    // on after the removed spot.
    const std::vector<ReplaceCase> cases = {
        {"nothing to replace", "abc", "x", "yy", "abc"},
        {"empty text", "", "a", "b", ""},
        {"empty what leaves the text", "abc", "", "x", "abc"},
        {"shorter", "a...b...", "...", ". ", "a. b. "},
        {"removed", "<b>x<b>", "<b>", "", "x"},
        {"as long", "#1 #2", "#", "n", "n1 n2"},
        {"longer", "#1 #2", "#", "number ", "number 1 number 2"},
        {"whole text", "abc", "abc", "", ""},
        {"overlapping occurrences go left first", "aaaaa", "aa", "b", "bba"},
        {"what the removal joins is not looked at again", "aabb", "ab", "", "ab"},
        {"what a longer replacement holds is not looked at again", "aa", "a", "aa", "aaaa"},
        {"multi-byte characters", "caf\xC3\xA9 caf\xC3\xA9", "\xC3\xA9", "e", "cafe cafe"},
    };
    for (const ReplaceCase& c : cases) {
        EXPECT_EQ(ReplaceAll(c.text, c.what, c.with), c.result) << c.name;
        // The same table again with the text moved in, so the form that takes an rvalue must give
        // exactly what the copying form gives.
        std::string moved = c.text;
        EXPECT_EQ(ReplaceAll(std::move(moved), c.what, c.with), c.result) << c.name << " (moved in)";
    }
}

TEST(ReplaceAll, WhatMayLookIntoACopiedText) {
    const std::string text = "x<b>y<b>z";
    // The searched-for view points into text itself, here the first "<b>"; both occurrences must
    // still go, so the view has to stay readable while the result is built from that same text.
    EXPECT_EQ(ReplaceAll(text, std::string_view(text).substr(1, 3), ""), "xyz");
}

// One input with the expected result of each trim; the columns follow the order of the calls
// below.
struct TrimCase {
    std::string text;
    std::string blanks;                // TrimBlanks
    std::string trailingBlanks;        // TrimTrailingBlanks
    std::string blanksAndTabs;         // TrimBlanksAndTabs
    std::string trailingBlanksAndTabs; // TrimTrailingBlanksAndTabs
    std::string whitespace;            // TrimWhitespace
};

TEST(Trims, EachTakesOnlyItsOwnCharactersFromItsOwnEnds) {
    // The rows show each set: the blank trims take only spaces, the tab trims add the tab, and
    // TrimWhitespace also takes CR and LF, while none of them takes NUL or the two-byte \xC2\xA0
    // pair.
    const std::vector<TrimCase> cases = {
        {"", "", "", "", "", ""},
        {"   ", "", "", "", "", ""},
        {"a", "a", "a", "a", "a", "a"},
        {"  a b  ", "a b", "  a b", "a b", "  a b", "a b"},
        {" \ta\t ", "\ta\t", " \ta\t", "a", " \ta", "a"},
        {"\t \t", "\t \t", "\t \t", "", "", ""},
        {"\na \r\n", "\na \r\n", "\na \r\n", "\na \r\n", "\na \r\n", "a"},
        {"\r\n \tx \t\r\n", "\r\n \tx \t\r\n", "\r\n \tx \t\r\n", "\r\n \tx \t\r\n", "\r\n \tx \t\r\n", "x"},
        {" \xC2\xA0x\xC2\xA0 ", "\xC2\xA0x\xC2\xA0", " \xC2\xA0x\xC2\xA0", "\xC2\xA0x\xC2\xA0",
         " \xC2\xA0x\xC2\xA0", "\xC2\xA0x\xC2\xA0"},
        {std::string(" \0 ", 3), std::string("\0", 1), std::string(" \0", 2), std::string("\0", 1),
         std::string(" \0", 2), std::string("\0", 1)},
    };
    for (const TrimCase& c : cases) {
        EXPECT_EQ(TrimBlanks(c.text), c.blanks) << '"' << c.text << '"';
        EXPECT_EQ(TrimTrailingBlanks(c.text), c.trailingBlanks) << '"' << c.text << '"';
        EXPECT_EQ(TrimBlanksAndTabs(c.text), c.blanksAndTabs) << '"' << c.text << '"';
        EXPECT_EQ(TrimTrailingBlanksAndTabs(c.text), c.trailingBlanksAndTabs) << '"' << c.text << '"';
        EXPECT_EQ(TrimWhitespace(c.text), c.whitespace) << '"' << c.text << '"';
    }
}

TEST(LowerAscii, LowersTheAsciiCapitalsOnlyAndKeepsEveryOtherByte) {
    EXPECT_EQ(LowerAscii("AZaz@[`{09 -EN-US"), "azaz@[`{09 -en-us");
    // U+00C9 and U+00D6 (capitals, 0xC3 0x89 and 0xC3 0x96) and Windows-1252 bytes stay as they are.
    EXPECT_EQ(LowerAscii("\xC3\x89T\xC3\x96 \xC0\xDE"), "\xC3\x89t\xC3\x96 \xC0\xDE");
    std::string every;
    for (int b = 0; b < 256; ++b)
        every += static_cast<char>(b);
    const std::string lowered = LowerAscii(every);
    ASSERT_EQ(lowered.size(), every.size());
    for (std::size_t b = 0; b < every.size(); ++b) {
        EXPECT_EQ(lowered[b], LowerAscii(every[b])) << b;
        // b + 32 maps 'A' (65) to 'a' (97); every other value, bytes 128 and up included, must
        // come back unchanged.
        EXPECT_EQ(lowered[b], (b >= 'A' && b <= 'Z') ? static_cast<char>(b + 32) : every[b]) << b;
    }
}

} // namespace
} // namespace quorp::text
