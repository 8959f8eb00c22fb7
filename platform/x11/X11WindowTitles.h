#pragma once
#include "platform/WindowTitles.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quorp::platform {

// The window manager's client list (_NET_CLIENT_LIST) and each client's title (_NET_WM_NAME, or WM_NAME
// for clients that set only that), kept on a connection of its own to the X server. The list and the
// titles are read once and then follow the property changes that the server reports on the root window
// and on each client, so reading them asks the server nothing.
//
// The reports arrive on the connection's file descriptor: whoever runs the event loop watches it for
// reading and calls processEvents() when it is readable. Windows of this process (_NET_WM_PID) are left
// out.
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
    // Handles every report the server has sent; returns at once when there is none.
    void processEvents();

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
    };
    void readClientList();
    void readClients(const std::vector<std::uint32_t>& windows);
    void handle(void* event);

    std::unique_ptr<Connection> connection_;
    std::vector<Client> clients_;
    std::vector<std::string> titles_;
    bool titlesStale_ = true;
    std::uint64_t revision_ = 1;
    std::uint32_t ownPid_;
};

// A pass that asks the server for the client list and every client's title, as a look-up without the
// kept list would have to on every pass (requests sent together, then the replies read). For comparison
// in the benchmarks.
std::vector<std::string> AskServerForTitles(const std::string& displayName = {});

} // namespace quorp::platform
