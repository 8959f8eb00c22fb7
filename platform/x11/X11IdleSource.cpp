/*
 * Gives the time of the last input on an X display as a tick of the given clock, using the
 * screen-saver extension's idle time. The constructor keeps the connection only once the display,
 * the extension and the info record are all there; otherwise lastInputTick always answers nullopt.
 */
#include "platform/x11/X11IdleSource.h"

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

namespace quorp::platform {

struct X11IdleSource::Connection {
    Display* display = nullptr;
    XScreenSaverInfo* info = nullptr;

    ~Connection() {
        if (info) XFree(info);
        if (display) XCloseDisplay(display);
    }
};

X11IdleSource::X11IdleSource(const Clock& clock, const std::string& displayName) : clock_(clock) {
    auto connection = std::make_unique<Connection>();
    connection->display = XOpenDisplay(displayName.empty() ? nullptr : displayName.c_str());
    if (!connection->display) return;
    int eventBase = 0;
    int errorBase = 0;
    // An early return drops the local Connection, whose destructor frees what was opened so far.
    if (!XScreenSaverQueryExtension(connection->display, &eventBase, &errorBase)) return;
    connection->info = XScreenSaverAllocInfo();
    if (!connection->info) return;
    connection_ = std::move(connection);
}

X11IdleSource::~X11IdleSource() = default;

bool X11IdleSource::isAvailable() const {
    return connection_ != nullptr;
}

std::optional<std::uint32_t> X11IdleSource::lastInputTick() const {
    if (!connection_) return std::nullopt;
    Display* display = connection_->display;
    if (!XScreenSaverQueryInfo(display, DefaultRootWindow(display), connection_->info)) return std::nullopt;
    // The server counts in unsigned long milliseconds; the tick base wraps at 2^32 like the clock's.
    const auto idleMs = static_cast<std::uint32_t>(connection_->info->idle);
    // The subtraction wraps: with the clock at 1000 and 3000 ms idle, the tick is 2^32 − 2000 =
    // 4294965296.
    return static_cast<std::uint32_t>(clock_.tickCountMs() - idleMs);
}

} // namespace quorp::platform
