#pragma once
#include "net/MessageBoxes.h"
#include "net/qt/QuorpNet.h"
#include "net/UpdateConstants.h"

#include <string>

namespace quorp::net {

// "Check for Updates": fetches the version file from the update server over the shared socket and tells
// the user in one message box; when the server's version differs, offers to open the product page.
class UpdateChecker {
public:
    UpdateChecker(QuorpNet& net, MessageBoxes& boxes, UrlOpener& browser, std::string updateHost = UpdateHost,
                  std::string productPage = ProductPageUrl);

    // Runs to completion, letting events run while it waits; shows one message box at the end.
    void CheckForUpdates();

private:
    QuorpNet& net_;
    MessageBoxes& boxes_;
    UrlOpener& browser_;
    std::string updateHost_;
    std::string productPage_;
};

} // namespace quorp::net
