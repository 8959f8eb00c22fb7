#pragma once
#include "platform/Clock.h"
#include "platform/IdleSource.h"

#include <memory>
#include <string>

namespace quorp::platform {

// The time of the last keyboard or mouse input on the X display, from the screen-saver extension. It holds
// its own connection to the display, opened once. Without a display, or on one without the extension
// (a Wayland session's compositor without Xwayland, for instance), it is not available.
class X11IdleSource final : public IdleSource {
public:
    // `displayName` empty: the display named by $DISPLAY.
    explicit X11IdleSource(const Clock& clock, const std::string& displayName = {});
    ~X11IdleSource() override;
    X11IdleSource(const X11IdleSource&) = delete;
    X11IdleSource& operator=(const X11IdleSource&) = delete;

    bool isAvailable() const override;
    // The server's idle milliseconds taken back from the clock's current tick count (modulo 2^32).
    std::optional<std::uint32_t> lastInputTick() const override;

private:
    struct Connection;
    const Clock& clock_;
    std::unique_ptr<Connection> connection_;
};

} // namespace quorp::platform
