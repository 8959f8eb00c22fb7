#pragma once
#include "net/NetState.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace quorp::net {

// One fetch of one document over the shared socket.
struct FetchRequest {
    std::string host;
    std::string path; // absolute path, with query where there is one
    HttpVersion version = HttpVersion::Http11;
    // Show the status window with "Connecting..." right after starting the connection (the update check
    // and the web browser do; the weather reporter's callers show it themselves).
    bool showConnectingWindow = false;
    // Show the bar's maximum just before the receive phase (the weather reporter).
    bool fullBarBeforeReceive = false;
    // The status text of the receive phase; empty leaves the status as it is.
    std::string receiveStatus;
    // A reply that grows past this ends the fetch as FetchOutcome::TooLarge and is dropped. Each feature
    // sets what it can use: a version file is small, a web page may be large.
    std::size_t maxReplyBytes = MaxReplyBytes;
};

// "Fetch this path from this host with this request version, with progress": what the network features
// (the update check, the weather reporter, the web text browser) ask of the shared socket. The program's
// implementation is the socket with its status window; unit tests use a fake.
//
// One fetch at a time: a fetch asked for while another one waits is refused with FetchOutcome::Busy and
// touches nothing (the window, the socket and the reply stay the waiting fetch's).
class NetFetcher {
public:
    virtual ~NetFetcher() = default;

    // Runs the fetch protocol and returns once the reply is complete, or on failure; events run meanwhile.
    // The status window stays as it was on return: the feature unloads it, takes the reply and closes the
    // socket when it is done.
    virtual FetchOutcome fetch(const FetchRequest& request) = 0;
    // The last reply, exactly as received (status line, headers and body, one byte a character), leaving
    // it empty.
    virtual std::string takeReply() = 0;
    // The socket's Close.
    virtual void closeSocket() = 0;

    // Long work on a fetched reply (the web browser's filters), kept off the event thread so the windows
    // keep answering: runs `work` on a thread of its own and waits for it as a fetch waits (events run, the
    // status window stays as it is, a fetch asked for meanwhile is refused as Busy), calling `eachPass` on
    // the event thread after every pass of the wait and once more at the end. Returns true once `work` has
    // returned, false when the wait was cancelled as a fetch is (the program is closing): `work` then
    // finishes unseen, so it must own whatever it touches and touch nothing of the windows.
    virtual bool runAside(std::function<void()> work, const std::function<void()>& eachPass) = 0;

    // The status window: shown (loaded when needed) with a status text, its text changed while loaded,
    // unloaded. Without the window loaded, the progress calls only count.
    virtual void showStatusWindow(const std::string& status) = 0;
    virtual void setStatus(const std::string& status) = 0;
    virtual void unloadStatusWindow() = 0;
    // Shows a tick count on the progress bar, kept within the bar's range; NetTicks is left as it is.
    virtual void showProgress(std::int32_t netTicks) = 0;
    // NetTicks := `netTicks`, shown on the bar (the web browser's filters start at 0 and end at the maximum).
    virtual void setNetTicks(std::int32_t netTicks) = 0;
    // Adds to NetTicks while it is below NetTicksMax and shows it (StripTags and the browser's filters).
    virtual void addNetTicks(std::int32_t amount) = 0;
};

} // namespace quorp::net
