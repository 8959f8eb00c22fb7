/*
 * Tests the phrase-editing helpers on bare PhraseList and PhraseEditorState values, with no window
 * involved. The helpers covered are category lookup by display name, the number of a phrase,
 * turning a remembered position into a list index, and adding, modifying and removing a phrase.
 * Positions and phrase numbers are 1-based, while the selected indices passed in are 0-based, with
 * -1 meaning no selection. The add and modify cases start ReselectPosition at 9, so a 9 left
 * afterwards shows the operation did not touch it.
 */
#include "phrases/PhraseEditing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace quorp::phrases {
namespace {

using Texts = std::vector<std::string>;

// Moves the given texts into a fresh list so each case can state its starting contents inline.
PhraseList listOf(Texts texts) {
    PhraseList list;
    list.texts = std::move(texts);
    return list;
}

TEST(PhraseEditing, CategoriesAreFoundByTheirExactDisplayName) {
    PhraseBook book;
    // Lookup is exact: a different case, a trailing space or an empty name gives nullptr rather
    // than a nearby category.
    EXPECT_EQ(CategoryList(book, "Greetings"), &book.greetings);
    EXPECT_EQ(CategoryList(book, "Random Phrases"), &book.randomPhrases);
    EXPECT_EQ(CategoryList(book, "Goodbyes"), &book.goodbyes);
    for (const char* other : {"greetings", "Random Phrases ", "", "HELLO"})
        EXPECT_EQ(CategoryList(book, other), nullptr) << other;
    // CountText puts one space before the number, and zero is written too.
    EXPECT_EQ(CountText(12), " 12");
    EXPECT_EQ(CountText(0), " 0");
}

TEST(PhraseEditing, ASelectionDesignatesTheLastEqualPhrase) {
    const PhraseList list = listOf({"A", "B", "A", " A"});
    // The result is the 1-based number of the last exact match: "A" sits at 1 and 3 and gives 3, "
    // A" is a different text at 4, and an absent text gives 0.
    EXPECT_EQ(LastPhraseNumberOf(list, "A"), 3);
    EXPECT_EQ(LastPhraseNumberOf(list, "B"), 2);
    EXPECT_EQ(LastPhraseNumberOf(list, " A"), 4);
    EXPECT_EQ(LastPhraseNumberOf(list, "C"), 0);
}

TEST(PhraseEditing, TheRedrawnListSelectsTheRememberedPositionOrItsLastEntry) {
    struct Case {
        int position, entries, index;
    };
    // A position of 0 or below gives -1, and so does an empty list. Otherwise the index is
    // position minus one, clamped to the last entry, so position 7 over 3 entries gives index 2.
    for (const Case& c : {Case{0, 3, -1}, Case{-4, 3, -1}, Case{1, 3, 0}, Case{2, 3, 1}, Case{3, 3, 2},
                          Case{7, 3, 2}, Case{0, 0, -1}, Case{5, 0, -1}})
        EXPECT_EQ(ReselectIndex(c.position, c.entries), c.index) << c.position << " of " << c.entries;
}

TEST(PhraseEditing, AddAppendsTheTextUntrimmedAndRefusesBlanksAndLineBreaks) {
    struct Case {
        const char* text;
        AddOutcome outcome;
        Texts after;
        int reselect;
    };
    // A success sets the reselect position to the new count, 3 here. A blank text is refused but
    // still moves the position to the current last entry, 2. Text with CR or LF leaves it at 9.
    const Case cases[] = {
        {"  new  ", AddOutcome::Added, {"A", "B", "  new  "}, 3},
        {"A", AddOutcome::Added, {"A", "B", "A"}, 3}, // no check for an equal phrase
        {"<emph>x</emph>", AddOutcome::Added, {"A", "B", "<emph>x</emph>"}, 3},
        {"   ", AddOutcome::Blank, {"A", "B"}, 2},
        {"", AddOutcome::Blank, {"A", "B"}, 2},
        {"two\nlines", AddOutcome::NotOneLine, {"A", "B"}, 9},
        {"two\rlines", AddOutcome::NotOneLine, {"A", "B"}, 9},
        {"\n", AddOutcome::NotOneLine, {"A", "B"}, 9},
    };
    for (const Case& c : cases) {
        PhraseList list = listOf({"A", "B"});
        PhraseEditorState state;
        // 9 lies past the end of every list here, so any expectation of 9 means the position was
        // left alone.
        state.ReselectPosition = 9;
        EXPECT_EQ(AddPhrase(list, c.text, state), c.outcome) << c.text;
        EXPECT_EQ(list.texts, c.after) << c.text;
        EXPECT_EQ(state.ReselectPosition, c.reselect) << c.text;
    }
}

TEST(PhraseEditing, ModifyChangesTheDesignatedPhraseOnlyWhenThereIsOne) {
    struct Case {
        const char* what;
        Texts before;
        int selectedNumber, selectedIndex;
        std::string text;
        bool changed;
        Texts after;
        int reselect;
    };
    // The text goes to SelectedPhraseNumber, while the reselect position becomes selectedIndex
    // plus one. Spaces alone are accepted here, unlike in add, but empty text, a line break, no
    // selected entry, number 0 or a number past the end change nothing.
    const Case cases[] = {
        // With A, B, A and the first entry selected, the selection designates the last A.
        {"equal texts", {"A", "B", "A"}, 3, 0, "C", true, {"A", "B", "C"}, 1},
        {"spaces only", {"A", "B"}, 2, 1, "  ", true, {"A", "  "}, 2},
        {"untrimmed", {"A", "B"}, 1, 0, " x ", true, {" x ", "B"}, 1},
        {"empty text", {"A", "B"}, 1, 0, "", false, {"A", "B"}, 9},
        {"line break", {"A", "B"}, 1, 0, "x\ny", false, {"A", "B"}, 9},
        {"no entry selected", {"A", "B"}, 1, -1, "C", false, {"A", "B"}, 9},
        {"never selected", {"A", "B"}, 0, 0, "C", false, {"A", "B"}, 9},
        {"number beyond the end", {"A", "B"}, 5, 1, "C", false, {"A", "B"}, 9},
    };
    for (const Case& c : cases) {
        PhraseList list = listOf(c.before);
        // Aggregate order is selected number, then reselect position, then a string left empty.
        PhraseEditorState state{c.selectedNumber, 9, ""};
        EXPECT_EQ(ModifyPhrase(list, c.text, c.selectedIndex, state), c.changed) << c.what;
        EXPECT_EQ(list.texts, c.after) << c.what;
        EXPECT_EQ(state.ReselectPosition, c.reselect) << c.what;
        // Modify never changes which phrase number is designated.
        EXPECT_EQ(state.SelectedPhraseNumber, c.selectedNumber) << c.what;
    }
}

TEST(PhraseEditing, RemoveDropsTheSelectedPhraseOrTheFirstAndKeepsTheLastOne) {
    struct Case {
        const char* what;
        Texts before;
        int selectedIndex;
        Texts after;
        int reselect;
    };
    // The reselect position is the selected index plus one, or 1 with nothing selected, which then
    // drops the first phrase. A list of one phrase is never emptied.
    const Case cases[] = {
        {"second selected", {"A", "B", "C"}, 1, {"A", "C"}, 2},
        {"last selected", {"A", "B", "C"}, 2, {"A", "B"}, 3},
        {"first selected", {"A", "B", "C"}, 0, {"B", "C"}, 1},
        {"none selected", {"A", "B", "C"}, -1, {"B", "C"}, 1},
        {"only phrase", {"A"}, 0, {"A"}, 1},
        {"only phrase, none selected", {"A"}, -1, {"A"}, 1},
    };
    for (const Case& c : cases) {
        PhraseList list = listOf(c.before);
        PhraseEditorState state;
        RemovePhrase(list, c.selectedIndex, state);
        EXPECT_EQ(list.texts, c.after) << c.what;
        EXPECT_EQ(state.ReselectPosition, c.reselect) << c.what;
        // After the redraw, the entry that took the removed phrase's place is selected, or the last one.
        if (c.before.size() > 1) {
            // For "last selected", position 3 over the 2 remaining entries clamps to index 1, the
            // new last entry. With no selection, -1 counts as index 0.
            EXPECT_EQ(ReselectIndex(state.ReselectPosition, list.count()),
                      std::min(c.selectedIndex < 1 ? 0 : c.selectedIndex, list.count() - 1))
                << c.what;
        }
    }
}

} // namespace
} // namespace quorp::phrases
