#include "reader/WebReader.h"

#include "text/IncomingText.h"

#include <algorithm>

namespace quorp::reader {

net::FetchRequest WebReader::RequestFor(const WebAddress& address) {
    net::FetchRequest request;
    request.host = address.host;
    request.path = address.path;
    request.version = net::HttpVersion::Http10;
    request.showConnectingWindow = true;
    request.receiveStatus = "Retrieving Web Page...";
    return request;
}

WebPage WebReader::Fetch(const WebAddress& address, const FilterChoices& choices) {
    const net::FetchOutcome outcome = net_.fetch(RequestFor(address));
    switch (outcome) {
    case net::FetchOutcome::Complete:
        break;
    case net::FetchOutcome::Cancelled:
        return {WebPage::Outcome::Ignored, {}};
    case net::FetchOutcome::Busy:
        // Another feature's fetch holds the socket and the status window: leave them to it.
        return {WebPage::Outcome::Failed, std::string(ConnectFailedText)};
    default:
        net_.setNetTicks(0);
        net_.unloadStatusWindow();
        // A server that sent part of a page and never closed would otherwise keep the connection, and the
        // part (up to the cap) would stay in memory until the next fetch.
        net_.takeReply();
        net_.closeSocket();
        return {WebPage::Outcome::Failed, std::string(ConnectFailedText)};
    }

    std::string page = text::DecodeIncomingText(net_.takeReply());
    page.erase(std::remove(page.begin(), page.end(), '\0'), page.end());
    page = ReplaceEntities(page);

    net_.setStatus("Applying Filters...");
    net_.setNetTicks(0);
    page = FilterPage(std::move(page), choices, [this] { net_.addNetTicks(net::NetFilterStep); });
    page = BoundedText(page);
    net_.setNetTicks(net::NetTicksMax);
    net_.unloadStatusWindow();
    return {WebPage::Outcome::Read, std::move(page)};
}

} // namespace quorp::reader
