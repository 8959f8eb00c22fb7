/*
 * Builds speech markup for a phrase from its choices and collects phoneme symbols one id at a
 * time.
 */
#include "speech/MarkupPhrase.h"

#include "speech/PhoneSet.h"
#include "text/TextEdits.h"

namespace quorp::speech {

// Tags open in a fixed order and close in reverse, so they nest, and only the choices that are set
// appear. Values are shifted before they are written: volume 5 gives level="50", rate 7 gives
// absspeed="2", and pitch 20 gives absmiddle="-5". The English text has its blanks trimmed; the
// phonemes go in as given.
std::string BuildMarkupPhrase(const MarkupChoices& choices) {
    const bool phonemes = choices.usePhonemes;
    std::string out;
    if (choices.emphasis) out += "<emph>";
    if (choices.spellOnly) out += "<spell>";
    if (choices.volume) out += "<volume level=\"" + std::to_string(*choices.volume * 10) + "\">";
    if (choices.rate) out += "<rate absspeed=\"" + std::to_string(*choices.rate - 5) + "\">";
    if (choices.pitch) out += "<pitch absmiddle=\"" + std::to_string(*choices.pitch - 25) + "\">";
    if (phonemes) out += "<pron sym=\"" + choices.phonemes + "\">";
    out += text::TrimBlanks(choices.english);
    if (phonemes) out += "</pron>";
    if (choices.pitch) out += "</pitch>";
    if (choices.rate) out += "</rate>";
    if (choices.volume) out += "</volume>";
    if (choices.spellOnly) out += "</spell>";
    if (choices.emphasis) out += "</emph>";
    return out;
}

// Appends the id's symbol and a space, skipping ids that have no symbol. The silence id appends
// nothing and returns false; any other id returns capturing unchanged.
bool CapturePhoneme(int phoneId, std::string& captured, bool capturing) {
    if (phoneId == SilencePhoneId) return false;
    const std::string_view symbol = phoneSymbol(phoneId);
    if (!symbol.empty()) {
        captured += symbol;
        captured += ' ';
    }
    return capturing;
}

} // namespace quorp::speech
