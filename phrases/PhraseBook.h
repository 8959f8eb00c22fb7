#pragma once
#include <string>
#include <vector>

namespace quorp::phrases {

// What the character says on its own: three lists of texts, each text exactly as it stood on its line.
// Phrase n of a list (numbered from 1, as the phrase file and the user see it) is texts[n - 1].
struct PhraseList {
    std::vector<std::string> texts;
    int count() const { return static_cast<int>(texts.size()); }
    const std::string& phrase(int number) const { return texts.at(static_cast<std::size_t>(number - 1)); }
};

struct PhraseBook {
    PhraseList greetings;     // section "HELLO"
    PhraseList randomPhrases; // section "PAUSE"
    PhraseList goodbyes;      // section "GOODBYE"
};

} // namespace quorp::phrases
