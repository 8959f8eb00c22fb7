#pragma once
#include "platform/WindowTitles.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quorp::platform {

// The window manager's client list (_NET_CLIENT_LIST) and each client's title (_NET_WM_NAME as UTF-8 or as
// Latin-1 STRING, or WM_NAME for clients that set neither), kept on a connection of its own to the X
// server. The list and the titles are read once and then follow the property changes that the server
// reports on the root window and on each client, so reading them asks the server nothing.
//
// A report only marks the list or a client's title stale; what is stale is asked for in one batch once
// the reports waiting have been handled, so a client that changes its title a million times costs a few
// requests, not a round trip each. The reports arrive on the connection's file descriptor: whoever runs
// the event loop watches it for reading and calls processEvents() when it is readable, and again soon
// while it returns true. Windows of this process (_NET_WM_PID) are left out.
class X11WindowTitles final : public WindowTitles {
public:
    // `displayName` empty: the display named by $DISPLAY.
    explicit X11WindowTitles(const std::string& displayName = {});
    ~X11WindowTitles() override;
    X11WindowTitles(const X11WindowTitles&) = delete;
    X11WindowTitles& operator=(const X11WindowTitles&) = delete;

    bool isAvailable() const override;
    const std::vector<std::string>& titles() override;
    std::uint64_t revision() const override { return revision_; }

    // The connection's file descriptor, -1 when not available.
    int fileDescriptor() const;
    // Handles the reports the server has sent, at most MaxEventsPerPass of them, then asks for what they
    // made stale. Returns at once when there is none; true when reports are still waiting (call again
    // soon: those already read from the descriptor do not make it readable again).
    bool processEvents();
    static constexpr std::size_t MaxEventsPerPass = 20000;
    static constexpr std::size_t MaxTitlesPerBatch = 512;

    // True while titles asked for have not been answered (their replies make the descriptor readable).
    bool awaitingReplies() const { return !asked_.empty(); }
    // How many titles were asked for so far (for the tests and the benchmarks).
    std::uint64_t titleRequests() const { return titleRequests_; }

    // The process id whose windows are left out (this process unless a test says otherwise).
    void setOwnProcess(std::uint32_t pid) {
        ownPid_ = pid;
        titlesStale_ = true;
        ++revision_;
    }

private:
    struct Connection;
    struct Client {
        std::uint32_t window = 0;
        std::string title;
        std::uint32_t pid = 0; // _NET_WM_PID, 0 when not set
        bool stale = false;    // its title changed since it was read
    };
    void readClientList();
    void readClients(const std::vector<std::uint32_t>& windows);
    void askStaleTitles();
    bool collectTitles();
    void handle(void* event);

    std::unique_ptr<Connection> connection_;
    std::vector<Client> clients_;
    std::vector<std::string> titles_;
    std::vector<std::uint32_t> staleWindows_; // clients whose title is to be asked for, each once
    struct Asked {                            // a title asked for, its replies taken as they come
        std::uint32_t window = 0;
        unsigned int netName = 0, name = 0; // the requests' sequence numbers
        bool netNameDone = false, nameDone = false;
        void* netNameReply = nullptr; // xcb_get_property_reply_t, freed with free()
        void* nameReply = nullptr;
    };
    std::vector<Asked> asked_;
    bool clientListStale_ = false;
    bool titlesStale_ = true;
    std::uint64_t titleRequests_ = 0;
    std::uint64_t revision_ = 1;
    std::uint32_t ownPid_;
};

// A pass that asks the server for the client list and every client's title, as a look-up without the
// kept list would have to on every pass (requests sent together, then the replies read). For comparison
// in the benchmarks.
std::vector<std::string> AskServerForTitles(const std::string& displayName = {});

} // namespace quorp::platform
