// Tag removal before a text is spoken: both ways of removing tags give what the procedure as written gives
// (repeat: drop a ">" before the first "<" on its own, else remove the first tag everywhere at once), with
// the same number of stray closers.
#include "tests/support/LiteralStripTags.h"
#include "text/StripTags.h"
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The procedure as written costs the length times the number of tags: keep the reference quick.
    if (size > 4096) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    int expectedStrays = 0;
    const std::string expected = quorp::testing::LiteralStripTags(text, &expectedStrays);
    int strays = 0;
    if (quorp::text::StripTags(text, [&] { ++strays; }) != expected || strays != expectedStrays) std::abort();
    strays = 0;
    if (quorp::text::StripTagsInOnePass(text, [&] { ++strays; }) != expected || strays != expectedStrays)
        std::abort();
    return 0;
}
