#pragma once
#include "phrases/PhraseBook.h"

#include <array>
#include <string>
#include <string_view>

namespace quorp::phrases {

// The categories the phrase editor shows, by display name, in the order of its selector.
inline constexpr std::array<std::string_view, 3> CategoryNames = {"Greetings", "Random Phrases", "Goodbyes"};
inline constexpr std::string_view FirstShownCategory = "Random Phrases";

// The list a display name stands for (exact comparison); nullptr when it names none of them.
PhraseList* CategoryList(PhraseBook& book, std::string_view displayName);

// What the phrase editor keeps for the whole run of the program, across closings of its window.
struct PhraseEditorState {
    int SelectedPhraseNumber = 0; // 1-based number of the phrase the last list selection designates
    int ReselectPosition = 0;     // 1-based list position to select at the next refresh; 0 none
    std::string LastImportPath;   // the last file whose phrases were imported
};

// The count as the editor shows it beside "Phrases:": one blank, then the number.
std::string CountText(int count);

// The number of the last phrase whose text equals `text`; 0 when none does.
int LastPhraseNumberOf(const PhraseList& list, std::string_view text);

// The 0-based list entry to select when the list is redrawn with `entries` entries: the entry at
// ReselectPosition (a position below 1 selects none), or the last entry when the position lies at or beyond
// the end; -1 for none.
int ReselectIndex(int reselectPosition, int entries);

// Whether a text could be held by the phrase file as one phrase: it holds no line break.
bool FitsOnOneLine(std::string_view text);

// The editor's operations on the shown category. `selectedIndex` is the 0-based list entry selected, -1 for
// none. Each sets ReselectPosition for the refresh that follows it and says whether the list changed.
//
// Add appends the text untrimmed; a text that is blank (spaces only, or nothing) is not added, and a text
// holding a line break is refused without any change, since the phrase file could not hold it.
enum class AddOutcome { Added, Blank, NotOneLine };
AddOutcome AddPhrase(PhraseList& list, const std::string& text, PhraseEditorState& state);
// Modify replaces the phrase SelectedPhraseNumber with the text untrimmed; an exactly empty text changes
// nothing, and neither does a text holding a line break or a selection that designates no phrase of the
// list (no entry selected, or a number beyond its end).
bool ModifyPhrase(PhraseList& list, const std::string& text, int selectedIndex, PhraseEditorState& state);
// Remove drops the selected phrase, or phrase 1 when the first entry or none is selected; a list keeps its
// last phrase.
bool RemovePhrase(PhraseList& list, int selectedIndex, PhraseEditorState& state);

} // namespace quorp::phrases
