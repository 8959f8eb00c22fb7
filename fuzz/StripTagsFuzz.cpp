// Tag removal before a text is spoken: both ways of removing tags give what the procedure as written gives
// (repeat: drop a ">" before the first "<" on its own, else remove the first tag everywhere at once), with
// the same number of stray closers.
#include "core/SpeakingPipeline.h"
#include <cstdlib>
#include <string>

namespace {

std::string stripAsWritten(std::string text, int& strays) {
    std::string rest; // kept between rounds, so that its memory is reused
    for (;;) {
        const std::size_t open = text.find('<');
        const std::size_t close = text.find('>');
        if (open == std::string::npos || close == std::string::npos) return text;
        if (close < open) {
            text.erase(close, 1);
            ++strays;
            continue;
        }
        const std::string tag = text.substr(open, close - open + 1);
        rest.clear();
        for (std::size_t at = 0;;) {
            const std::size_t found = text.find(tag, at);
            rest.append(text, at, found == std::string::npos ? std::string::npos : found - at);
            if (found == std::string::npos) break;
            at = found + tag.size();
        }
        text.swap(rest);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The procedure as written costs the length times the number of tags: keep the reference quick.
    if (size > 4096) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    int expectedStrays = 0;
    const std::string expected = stripAsWritten(text, expectedStrays);
    int strays = 0;
    if (quorp::core::StripTags(text, [&] { ++strays; }) != expected || strays != expectedStrays) std::abort();
    strays = 0;
    if (quorp::core::StripTagsInOnePass(text, [&] { ++strays; }) != expected || strays != expectedStrays)
        std::abort();
    return 0;
}
