// The update server's reply: the version file read out of it and the report decided from it.
#include "net/UpdateCheck.h"
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view reply(reinterpret_cast<const char*>(data), size);
    if (const auto file = quorp::net::ReadUpdateFile(reply)) {
        if (file->version.size() > quorp::net::UpdateVersionMaxLength) std::abort();
        if (file->version.find_first_of("\r\n") != std::string::npos) std::abort();
        (void)quorp::net::ReportForVersionFile(*file);
    }
    (void)quorp::net::UpdateCheckReport(quorp::net::FetchOutcome::Complete, reply);
    return 0;
}
