#pragma once
#include <optional>
#include <string>

namespace quorp::speech {

// What the markup editor's controls hold when its phrase is built. A custom value is set only while its box
// is ticked; the values are the sliders' positions.
struct MarkupChoices {
    std::string english;  // the plain text; its leading and trailing blanks are left out
    std::string phonemes; // phone symbols, used as written
    bool usePhonemes = false;
    bool emphasis = false;
    bool spellOnly = false;
    std::optional<int> volume; // slider 0..10: level = value x 10
    std::optional<int> rate;   // slider 0..10: absolute speed = value - 5
    std::optional<int> pitch;  // slider 0..50: absolute middle = value - 25
};

// The phrase in the engine's markup: emph, spell, volume, rate, pitch and pron, each only when chosen,
// nested in that order around the trimmed English text.
std::string BuildMarkupPhrase(const MarkupChoices& choices);

// One phoneme event of any utterance: the symbol of a phone id 1..49 other than silence is added, with one
// blank after it, to `captured`. True when a capture is running and its text box is to show `captured`
// again (every id but silence).
bool CapturePhoneme(int phoneId, std::string& captured, bool capturing);

} // namespace quorp::speech
