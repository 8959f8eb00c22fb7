/*
 * Drives a scripted fetch through the shared NetState handlers in the order a socket would fire
 * them: PrepareFetch, OnConnect, OnDataArrival, then OnClose. Each method appends a line to
 * `calls`. fetch refuses reentry through `fetching_`, and it runs the `duringWait` hook where a
 * real wait would pump events. The status window and progress bar mirror changes only while
 * `windowLoaded` is set. takeReply hands over the reply the handlers collected and leaves it
 * empty.
 */
#include "tests/support/FakeNetFetcher.h"

#include <utility>

namespace quorp::net {

FetchOutcome FakeNetFetcher::fetch(const FetchRequest& request) {
    calls.push_back("fetch " + request.host + " " + request.path);
    requests.push_back(request);
    // A fetch started from within another one, say from `duringWait`, is recorded but answered
    // Busy. It does not touch the state of the fetch in progress.
    if (fetching_) return FetchOutcome::Busy;
    fetching_ = true;
    // Resets `fetching_` on every exit below, the early CannotStart and NoData returns included,
    // and also when the hook throws.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{fetching_};

    socketOpen = false;
    PrepareFetch(state, request.host, request.path, request.version);
    if (!CanStartFetch(request.host, request.path)) return FetchOutcome::CannotStart;
    socketOpen = true;
    if (request.showConnectingWindow) showStatusWindow("Connecting...");
    if (duringWait) {
        const auto hook = duringWait; // the hook may replace itself
        hook();
    }

    if (!server.answers || server.reply.empty()) {
        socketOpen = false;
        return FetchOutcome::NoData;
    }
    OnConnect(state);
    OnDataArrival(state, server.reply, request.maxReplyBytes);
    if (request.fullBarBeforeReceive) showProgress(NetTicksMax);
    if (!request.receiveStatus.empty()) setStatus(request.receiveStatus);
    if (server.closes) {
        OnClose(state);
    } else {
        // With no close, the ticks are pushed to the maximum, as a receive phase that ran out of
        // time leaves them.
        state.NetTicks = NetTicksMax;
    }
    showProgress(NetTicksMax);
    const FetchOutcome outcome = ReceiveOutcome(state);
    if (outcome == FetchOutcome::TooLarge) socketOpen = false;
    return outcome;
}

std::string FakeNetFetcher::takeReply() {
    calls.emplace_back("takeReply");
    return std::exchange(state.NetReply, {});
}

void FakeNetFetcher::closeSocket() {
    calls.emplace_back("closeSocket");
    socketOpen = false;
}

bool FakeNetFetcher::runAside(std::function<void()> work, const std::function<void()>& eachPass) {
    work();
    if (eachPass) eachPass();
    return true;
}

void FakeNetFetcher::showStatusWindow(const std::string& text) {
    calls.push_back("show " + text);
    windowLoaded = true;
    status = text;
}

void FakeNetFetcher::setStatus(const std::string& text) {
    calls.push_back("status " + text);
    if (windowLoaded) status = text;
}

void FakeNetFetcher::unloadStatusWindow() {
    calls.emplace_back("unload");
    windowLoaded = false;
    status.clear();
    bar = NetBarMin;
}

void FakeNetFetcher::showProgress(std::int32_t netTicks) {
    calls.push_back("progress " + std::to_string(ProgressBarValue(netTicks)));
    if (windowLoaded) bar = ProgressBarValue(netTicks);
}

void FakeNetFetcher::setNetTicks(std::int32_t netTicks) {
    calls.push_back("netTicks " + std::to_string(netTicks));
    state.NetTicks = netTicks;
    if (windowLoaded) bar = ProgressBarValue(netTicks);
}

void FakeNetFetcher::addNetTicks(std::int32_t amount) {
    calls.push_back("addNetTicks " + std::to_string(amount));
    if (AddNetTicks(state, amount) && windowLoaded) bar = ProgressBarValue(state.NetTicks);
}

} // namespace quorp::net
