/*
 * Carries out the phrase editor's changes to one category list. Add, Modify and Remove each leave
 * a 1-based ReselectPosition in PhraseEditorState, and ReselectIndex later turns it into the
 * 0-based entry to select.
 */
#include "phrases/PhraseEditing.h"

#include <iterator>

namespace quorp::phrases {

PhraseList* CategoryList(PhraseBook& book, std::string_view displayName) {
    if (displayName == CategoryNames[0]) return &book.greetings;
    if (displayName == CategoryNames[1]) return &book.randomPhrases;
    if (displayName == CategoryNames[2]) return &book.goodbyes;
    return nullptr;
}

std::string CountText(int count) {
    // For example, 12 gives " 12".
    return " " + std::to_string(count);
}

// Searching from the end makes the last duplicate win: for {"a","b","a"} and "a" the result is 3.
int LastPhraseNumberOf(const PhraseList& list, std::string_view text) {
    for (int number = list.count(); number >= 1; --number)
        if (list.phrase(number) == text) return number;
    return 0;
}

// Worked values: position 3 with 5 entries gives index 2, position 0 or negative gives -1, and
// position 7 with 5 entries gives 4.
int ReselectIndex(int reselectPosition, int entries) {
    if (reselectPosition < 0) reselectPosition = 0;
    if (reselectPosition < entries) return reselectPosition - 1;
    return entries - 1;
}

bool FitsOnOneLine(std::string_view text) {
    return text.find_first_of("\r\n") == std::string_view::npos;
}

AddOutcome AddPhrase(PhraseList& list, const std::string& text, PhraseEditorState& state) {
    if (!FitsOnOneLine(text)) return AddOutcome::NotOneLine;
    // Set before the blank test so a blank text still reselects the current last entry; after
    // appending to 4 phrases it becomes 5, the new one.
    state.ReselectPosition = list.count();
    if (text.find_first_not_of(' ') == std::string::npos) return AddOutcome::Blank;
    list.texts.push_back(text);
    state.ReselectPosition = list.count();
    return AddOutcome::Added;
}

bool ModifyPhrase(PhraseList& list, const std::string& text, int selectedIndex, PhraseEditorState& state) {
    if (text.empty() || !FitsOnOneLine(text)) return false;
    if (selectedIndex < 0 || state.SelectedPhraseNumber < 1 || state.SelectedPhraseNumber > list.count())
        return false;
    list.texts[static_cast<std::size_t>(state.SelectedPhraseNumber - 1)] = text;
    // Reselects the same entry after the refresh.
    state.ReselectPosition = selectedIndex + 1;
    return true;
}

bool RemovePhrase(PhraseList& list, int selectedIndex, PhraseEditorState& state) {
    // Index 0 and index -1 both map to phrase 1; index 2 maps to phrase 3. ReselectPosition is set
    // even when removal is then refused.
    const int number = selectedIndex > 0 ? selectedIndex + 1 : 1;
    state.ReselectPosition = number;
    if (list.count() < 2 || number > list.count()) return false;
    list.texts.erase(std::next(list.texts.begin(), number - 1));
    return true;
}

} // namespace quorp::phrases
