// Both import formats: the section format and comma-delimited pairs. The first byte picks the format.
// A file either reads or is refused as cut short or for a phrase over the limit; no phrase holds a line break
// or is over the limit.
#include "phrases/PhraseImport.h"
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    using namespace quorp::phrases;
    std::vector<ImportedPhrase> phrases;
    try {
        phrases = (data[0] & 1) ? ReadSectionPhrases(text).phrases : ReadPairPhrases(text).phrases;
    } catch (const ImportError& error) {
        if (error.number != PhraseTooLongError && (error.number != InputPastEndError || (data[0] & 1)))
            std::abort();
    }
    for (const auto& phrase : phrases)
        if (phrase.text.find_first_of("\r\n") != std::string::npos ||
            phrase.text.size() > MaxImportPhraseBytes)
            std::abort();
    return 0;
}
