// The inbox's first item and what one reading takes out of the file: every offset stays inside the text,
// and the text taken decodes to valid UTF-8.
#include "core/inbox/Inbox.h"
#include "text/IncomingText.h"
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view content(reinterpret_cast<const char*>(data), size);
    const quorp::core::InboxItem item = quorp::core::FirstInboxItem(content);
    if (item.end > content.size() || item.text.find('\0') != std::string::npos) std::abort();
    const quorp::core::InboxTake take = quorp::core::PlanInboxTake(content);
    if (take.keepFrom && *take.keepFrom > content.size()) std::abort();
    if (!quorp::text::IsValidUtf8(quorp::text::DecodeIncomingText(take.text))) std::abort();
    return 0;
}
