#pragma once
#include "net/NetFetcher.h"
#include "net/NetState.h"

#include <functional>
#include <string>
#include <vector>

namespace quorp::net {

// A fetcher for unit tests: no socket, no window, no waiting. The server's side is scripted; a fetch runs
// the shared rules (the request text, the handlers' effects, the reply cap, the outcome) on its own
// NetState, so what a feature sees is what the socket would give it. Everything asked of it is recorded.
class FakeNetFetcher final : public NetFetcher {
public:
    // What the server does with the next fetches.
    struct Server {
        bool answers = true; // false: nothing arrives within the connect phase (no host, refused, silent)
        std::string reply;   // the bytes it sends; none is the same as not answering
        bool closes = true;  // false: it never closes, so the receive phase runs out
    };

    FetchOutcome fetch(const FetchRequest& request) override;
    std::string takeReply() override;
    void closeSocket() override;
    // Runs the work in place, then `eachPass` once.
    bool runAside(std::function<void()> work, const std::function<void()>& eachPass) override;
    void showStatusWindow(const std::string& status) override;
    void setStatus(const std::string& status) override;
    void unloadStatusWindow() override;
    void showProgress(std::int32_t netTicks) override;
    void setNetTicks(std::int32_t netTicks) override;
    void addNetTicks(std::int32_t amount) override;

    Server server;
    // Runs inside a fetch's wait, once the connection is started and before anything arrives: what other
    // handlers may do meanwhile (start a second fetch, say).
    std::function<void()> duringWait;

    // Every call, in order: "fetch HOST PATH", "takeReply", "closeSocket", "show STATUS", "status STATUS",
    // "unload", "progress VALUE" (the value the bar shows), "netTicks N", "addNetTicks N".
    std::vector<std::string> calls;
    std::vector<FetchRequest> requests;
    NetState state;
    bool socketOpen = false;   // a connection was started and not closed since
    bool windowLoaded = false; // the status window is up
    std::string status;        // its status text
    int bar = NetBarMin;       // what its progress bar shows

private:
    bool fetching_ = false;
};

} // namespace quorp::net
