// The web text browser's filters over a fetched page, as the Say it window runs them, and the typed
// address. The first byte picks the filters (the window's five check boxes).
#include "reader/WebText.h"
#include "text/IncomingText.h"
#include <algorithm>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const quorp::reader::FilterChoices choices{(data[0] & 1) != 0, (data[0] & 2) != 0, (data[0] & 4) != 0,
                                               (data[0] & 8) != 0, (data[0] & 16) != 0};
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string page = quorp::text::DecodeIncomingText(bytes);
    page.erase(std::remove(page.begin(), page.end(), '\0'), page.end());
    (void)quorp::reader::FilterPage(quorp::reader::ReplaceEntities(page), choices);
    (void)quorp::reader::NormaliseAddress(bytes);
    return 0;
}
