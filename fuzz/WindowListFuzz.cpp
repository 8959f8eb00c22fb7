// The window title list, whole and cut short, and the case folding its titles are compared with.
#include "announcer/WindowList.h"
#include "text/IncomingText.h"
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (const bool truncated : {false, true}) {
        const auto titles = quorp::announcer::ReadWindowList(bytes, truncated);
        if (!titles) continue;
        if (titles->size() > quorp::announcer::WindowSlotCount) std::abort();
        for (const auto& title : *titles) {
            if (!quorp::text::IsValidUtf8(title)) std::abort();
            if (!quorp::text::IsValidUtf8(quorp::announcer::FoldCase(title))) std::abort();
        }
    }
    return 0;
}
