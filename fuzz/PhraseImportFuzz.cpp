// Both import formats: the section format and comma-delimited pairs. The first byte picks the format.
// A pairs file either reads or is refused as cut short; no phrase holds a line break.
#include "phrases/PhraseImport.h"
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::vector<quorp::phrases::ImportedPhrase> phrases;
    if (data[0] & 1) {
        phrases = quorp::phrases::ReadSectionPhrases(text);
    } else {
        try {
            phrases = quorp::phrases::ReadPairPhrases(text);
        } catch (const quorp::phrases::ImportError& error) {
            if (error.number != quorp::phrases::InputPastEndError) std::abort();
        }
    }
    for (const auto& phrase : phrases)
        if (phrase.text.find_first_of("\r\n") != std::string::npos) std::abort();
    return 0;
}
