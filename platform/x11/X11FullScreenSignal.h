#pragma once
#include "platform/BusySignal.h"

#include <cstdint>
#include <memory>
#include <string>

namespace quorp::platform {

// Holds while the active window (_NET_ACTIVE_WINDOW on the root window) is full screen (_NET_WM_STATE
// holds _NET_WM_STATE_FULLSCREEN): a film, a game or a presentation in front. Kept on a connection of its
// own to the X server: the active window and its state are read once and then follow the property changes
// the server reports, so asking costs no round trip.
//
// The reports arrive on the connection's file descriptor: whoever runs the event loop watches it for
// reading and calls processEvents() when it is readable.
class X11FullScreenSignal final : public BusySignal {
public:
    // `displayName` empty: the display named by $DISPLAY.
    explicit X11FullScreenSignal(const std::string& displayName = {});
    ~X11FullScreenSignal() override;
    X11FullScreenSignal(const X11FullScreenSignal&) = delete;
    X11FullScreenSignal& operator=(const X11FullScreenSignal&) = delete;

    bool isAvailable() const override;
    bool isBusy() const override { return fullScreen_; }

    // The connection's file descriptor, -1 when not available.
    int fileDescriptor() const;
    // Handles every report the server has sent; returns at once when there is none.
    void processEvents();

private:
    struct Connection;
    void readActiveWindow();
    void readState();

    std::unique_ptr<Connection> connection_;
    std::uint32_t active_ = 0; // the window watched, 0 for none
    bool fullScreen_ = false;
};

} // namespace quorp::platform
