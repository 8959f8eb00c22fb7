#include "reader/WebReader.h"

#include "text/IncomingText.h"

#include <algorithm>
#include <atomic>
#include <memory>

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

    // The text work takes about 16 ms a megabyte, seconds for some pages of 16 MiB: it runs aside while the
    // windows keep answering. It owns its page and its count of pieces, which outlive a cancelled wait.
    struct Filtering {
        std::string page;
        std::atomic<std::size_t> pieces{0};
    };
    auto filtering = std::make_shared<Filtering>();
    filtering->page = net_.takeReply();
    net_.setStatus("Applying Filters...");
    net_.setNetTicks(0);
    auto work = [filtering, choices] {
        std::string page = text::DecodeIncomingText(filtering->page);
        page.erase(std::remove(page.begin(), page.end(), '\0'), page.end());
        page = FilterPage(ReplaceEntities(page), choices,
                          [&filtering] { filtering->pieces.fetch_add(1, std::memory_order_relaxed); });
        filtering->page = BoundedText(page);
    };
    // The bar follows the pieces removed so far, one step each, on the event thread; many pieces at once
    // are one call, so a pass never redraws the bar thousands of times. Past this many steps it is full.
    constexpr std::size_t fullBarSteps = (net::NetTicksMax + net::NetFilterStep - 1) / net::NetFilterStep;
    constexpr std::size_t stepsOneByOne = 16;
    std::size_t shownPieces = 0;
    auto showPieces = [&] {
        const std::size_t pieces = std::min(filtering->pieces.load(std::memory_order_relaxed), fullBarSteps);
        if (pieces - shownPieces > stepsOneByOne) {
            net_.addNetTicks(static_cast<std::int32_t>(pieces - shownPieces) * net::NetFilterStep);
            shownPieces = pieces;
        }
        for (; shownPieces < pieces; ++shownPieces)
            net_.addNetTicks(net::NetFilterStep);
    };
    if (!net_.runAside(std::move(work), showPieces)) return {WebPage::Outcome::Ignored, {}};
    net_.setNetTicks(net::NetTicksMax);
    net_.unloadStatusWindow();
    return {WebPage::Outcome::Read, std::move(filtering->page)};
}

} // namespace quorp::reader
