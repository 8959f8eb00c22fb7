// Tag removal before a text is spoken or shown: the fast forms against the procedure as written.
#include "text/StripTags.h"
#include "tests/support/LiteralStripTags.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace quorp::text;

TEST(StripTags, RemovesTagsAndLeavesWhatCannotBeATag) {
    struct Case {
        const char* text;
        const char* stripped;
        int strayClosers;
    } cases[] = {
        {"plain text", "plain text", 0},
        {"a <b>bold</b> word", "a bold word", 0},
        {"<b>x</b> and <b>y</b>", "x and y", 0}, // every occurrence of a tag goes at once
        {"<<b>>", ">", 0},                       // the tag "<<b>" goes; a lone ">" stays
        {"a > b < c", "a  b < c", 1},            // the ">" before the only "<" goes, the "<" stays
        {"x > y > <i>z</i>", "x  y  z", 2},
        {"<pitch middle=\"1\">hi</pitch>", "hi", 0},
        {"<a<b>c>", "c>", 0}, // nested: the first "<" to the first ">"
        {"no close <", "no close <", 0},
        {"", "", 0},
    };
    for (const Case& c : cases) {
        int closers = 0;
        EXPECT_EQ(StripTags(c.text, [&] { ++closers; }), c.stripped) << c.text;
        EXPECT_EQ(closers, c.strayClosers) << c.text;
    }
}

TEST(StripTags, EqualsTheLiteralProcedureOnGeneratedTexts) {
    std::mt19937 random(20260613);
    auto pick = [&](std::size_t count) {
        return std::uniform_int_distribution<std::size_t>(0, count - 1)(random);
    };
    // Pieces of markup that repeat, nest, break off and meet again once others are removed.
    const std::string letters = "<>ab/ ";
    const std::vector<std::string> pieces = {"<b>", "</b>", "<i>",   "<", ">",  "a",  " ",      "<<b>",
                                             "<b",  "b>",   "<a<b>", "x", "<>", ">>", "<b><b>", "<i><b>b>"};
    auto compare = [&](const std::string& text) {
        if (::testing::Test::HasFailure()) return; // the first difference is enough
        int expectedStrays = 0;
        int strays = 0;
        const std::string expected = quorp::testing::LiteralStripTags(text, &expectedStrays);
        // StripTags finishes most short texts with rounds as written; the one pass must agree on all.
        ASSERT_EQ(StripTagsInOnePass(text, [&] { ++strays; }), expected) << "\"" << text << "\"";
        ASSERT_EQ(strays, expectedStrays) << "\"" << text << "\"";
        strays = 0;
        ASSERT_EQ(StripTags(text, [&] { ++strays; }), expected) << "\"" << text << "\"";
        ASSERT_EQ(strays, expectedStrays) << "\"" << text << "\"";
    };
    // Every text of up to 10 characters from "<", ">" and one letter: tags that form again only once the
    // round that removed their like has passed are among them ("<>><<>>").
    for (std::size_t length = 0; length <= 10; ++length) {
        std::string text(length, '<');
        for (;;) {
            compare(text);
            std::size_t i = 0;
            for (; i < length; ++i) {
                const char next = text[i] == '<' ? '>' : text[i] == '>' ? 'b' : '<';
                text[i] = next;
                if (next != '<') break;
            }
            if (i == length) break;
        }
    }
    for (int i = 0; i < 60000; ++i) {
        std::string text;
        for (std::size_t n = pick(16); n > 0; --n)
            text += pieces[pick(pieces.size())];
        compare(text);
    }
    for (int i = 0; i < 2000; ++i) { // longer texts, so that many rounds and closers meet
        std::string text;
        for (std::size_t n = 100 + pick(200); n > 0; --n)
            text +=
                pick(3) == 0 ? pieces[pick(pieces.size())] : std::string(1, letters[pick(letters.size())]);
        compare(text);
    }
    for (int i = 0; i < 500; ++i) { // many distinct tags: StripTags goes over to the one pass midway
        std::string text;
        for (std::size_t n = 40 + pick(80); n > 0; --n)
            text += pick(4) == 0 ? pieces[pick(pieces.size())] : "<t" + std::to_string(pick(40)) + ">";
        compare(text);
    }
}
