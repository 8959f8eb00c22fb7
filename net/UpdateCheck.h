#pragma once
#include "net/NetState.h"
#include "net/UpdateConstants.h"

#include <optional>
#include <string>
#include <string_view>

namespace quorp::net {

// What the version file says.
struct UpdateFile {
    std::string version; // carriage returns and line feeds removed
    std::string notes;   // line breaks kept
};

// Reads the version file out of a raw reply (status line and headers included). Empty when the reply has
// no "CURRENTVERSION=", no line feed after it, a version longer than UpdateVersionMaxLength, or no notes
// between "MNOTES" and "ENDMNOTES" in that order.
std::optional<UpdateFile> ReadUpdateFile(std::string_view reply);

// The one message box that ends an update check.
struct UpdateReport {
    enum class Kind {
        UpToDate,        // information icon, OK
        UpdateAvailable, // Yes and No, no icon; Yes opens the product page
        NotConnected,    // information icon, OK
    };
    Kind kind;
    std::string title;
    std::string text;
};

UpdateReport NotConnectedReport();
// The notes shown are cut to UpdateNotesShownMax bytes.
UpdateReport ReportForVersionFile(const UpdateFile& file, std::string_view ownVersion = QuorpVersion);
// The whole decision after a fetch of the version file: a reply is read after a complete fetch and after a
// receive phase that ran out before the server closed; everything else is the not-connected report.
UpdateReport UpdateCheckReport(FetchOutcome outcome, std::string_view reply,
                               std::string_view ownVersion = QuorpVersion);

// The update server to ask: UpdateHost, unless `testOverride` (the value of UpdateHostTestVariable, or
// null) holds something usable as a host name.
std::string UpdateHostFor(const char* testOverride);

} // namespace quorp::net
