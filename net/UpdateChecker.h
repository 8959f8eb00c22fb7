#pragma once
#include "net/MessageBoxes.h"
#include "net/NetFetcher.h"
#include "net/UpdateConstants.h"

#include <string>

namespace quorp::net {

// "Check for Updates": fetches the version file from the update server over the shared socket and tells
// the user in one message box; when the server's version differs, offers to open the product page. A reply
// longer than UpdateReplyMaxBytes is dropped while it arrives and ends in the not-connected report.
class UpdateChecker {
public:
    UpdateChecker(NetFetcher& net, MessageBoxes& boxes, UrlOpener& browser,
                  std::string updateHost = UpdateHost, std::string productPage = ProductPageUrl);

    // Runs to completion, letting events run while it waits; shows one message box at the end.
    void CheckForUpdates();

private:
    NetFetcher& net_;
    MessageBoxes& boxes_;
    UrlOpener& browser_;
    std::string updateHost_;
    std::string productPage_;
};

} // namespace quorp::net
