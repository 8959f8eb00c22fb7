/*
 * Runs one update check: fetches the version file with the update cap, then cleans up the
 * fetcher's window, reply and socket unless the fetch was refused as Busy. It turns the outcome
 * and the reply into one message box, and opens the product page only when the user answers Yes.
 */
#include "net/UpdateChecker.h"

#include "net/UpdateCheck.h"

namespace quorp::net {

UpdateChecker::UpdateChecker(NetFetcher& net, MessageBoxes& boxes, UrlOpener& browser, std::string updateHost,
                             std::string productPage)
    : net_(net), boxes_(boxes), browser_(browser), updateHost_(std::move(updateHost)),
      productPage_(std::move(productPage)) {}

void UpdateChecker::CheckForUpdates() {
    FetchRequest request;
    request.host = updateHost_;
    request.path = UpdateFilePath;
    request.version = HttpVersion::Http11;
    request.showConnectingWindow = true;
    request.receiveStatus = "Checking for updates...";
    request.maxReplyBytes = UpdateReplyMaxBytes;
    const FetchOutcome outcome = net_.fetch(request);

    std::string reply;
    if (outcome != FetchOutcome::Busy) {
        // The window, the reply and the socket are this check's own; the refused check leaves them to
        // the fetch that holds them.
        net_.showProgress(NetTicksMax);
        net_.unloadStatusWindow();
        reply = net_.takeReply();
        net_.closeSocket();
    }

    // After Busy the reply stays empty and Busy is no usable outcome, so the user gets the
    // not-connected report.
    const UpdateReport report = UpdateCheckReport(outcome, reply);
    switch (report.kind) {
    case UpdateReport::Kind::UpToDate:
    case UpdateReport::Kind::NotConnected:
        boxes_.information(report.title, report.text);
        break;
    case UpdateReport::Kind::UpdateAvailable:
        if (boxes_.askYesNo(report.title, report.text)) browser_.openUrl(productPage_);
        break;
    }
}

} // namespace quorp::net
