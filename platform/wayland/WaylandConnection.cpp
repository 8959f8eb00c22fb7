#include "platform/wayland/WaylandConnection.h"

#include <QSocketNotifier>

#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace quorp::platform {

WaylandConnection::WaylandConnection(const std::string& displayName) {
    // Always by name: libwayland would otherwise try "wayland-0" where $WAYLAND_DISPLAY is not set (an X11
    // session), and take over a socket handed down in $WAYLAND_SOCKET, which is meant for one client only.
    const char* session = std::getenv("WAYLAND_DISPLAY");
    const std::string name = displayName.empty() && session ? session : displayName;
    if (name.empty()) return;
    display_ = wl_display_connect(name.c_str());
    if (!display_) return;
    static const wl_registry_listener listener = {&WaylandConnection::onGlobal,
                                                  &WaylandConnection::onGlobalRemove};
    registry_ = wl_display_get_registry(display_);
    wl_registry_add_listener(registry_, &listener, this);
    if (wl_display_roundtrip(display_) < 0) lost_ = true;
}

WaylandConnection::~WaylandConnection() {
    readable_.reset();
    writable_.reset();
    if (registry_) wl_registry_destroy(registry_);
    if (display_) wl_display_disconnect(display_);
}

void WaylandConnection::onGlobal(void* self, wl_registry*, std::uint32_t name, const char* interface,
                                 std::uint32_t version) {
    static_cast<WaylandConnection*>(self)->globals_.push_back({name, interface, version});
}

void WaylandConnection::onGlobalRemove(void* self, wl_registry*, std::uint32_t name) {
    auto& globals = static_cast<WaylandConnection*>(self)->globals_;
    globals.erase(std::remove_if(globals.begin(), globals.end(),
                                 [name](const Global& global) { return global.name == name; }),
                  globals.end());
}

const WaylandConnection::Global* WaylandConnection::find(const std::string& interface) const {
    for (const Global& global : globals_)
        if (global.interface == interface) return &global;
    return nullptr;
}

void* WaylandConnection::bind(const Global& global, const wl_interface* interface, std::uint32_t version) {
    if (!isOpen()) return nullptr;
    return wl_registry_bind(registry_, global.name, interface, std::min(version, global.version));
}

void WaylandConnection::watch(std::function<void()> onLost) {
    onLost_ = std::move(onLost);
    if (!isOpen()) return;
    readable_ = std::make_unique<QSocketNotifier>(wl_display_get_fd(display_), QSocketNotifier::Read);
    QObject::connect(readable_.get(), &QSocketNotifier::activated, [this] { readEvents(); });
    writable_ = std::make_unique<QSocketNotifier>(wl_display_get_fd(display_), QSocketNotifier::Write);
    writable_->setEnabled(false);
    QObject::connect(writable_.get(), &QSocketNotifier::activated, [this] { flush(); });
    // Events the opening round trip read beyond the globals would not make the descriptor readable again.
    if (wl_display_dispatch_pending(display_) < 0) {
        lose();
        return;
    }
    flush();
}

void WaylandConnection::readEvents() {
    if (!isOpen()) return;
    // Events already queued are handled first; then what the descriptor holds is read without waiting
    // (libwayland reads with MSG_DONTWAIT) and handled, and the requests the listeners made are sent.
    while (wl_display_prepare_read(display_) != 0)
        if (wl_display_dispatch_pending(display_) < 0) return lose();
    if (wl_display_read_events(display_) < 0) return lose();
    if (wl_display_dispatch_pending(display_) < 0) return lose();
    flush();
}

void WaylandConnection::flush() {
    if (!isOpen()) return;
    if (wl_display_flush(display_) >= 0) {
        if (writable_) writable_->setEnabled(false);
        return;
    }
    if (errno == EAGAIN) {
        // The socket's buffer is full: the rest goes when the compositor has read some.
        if (writable_) writable_->setEnabled(true);
        return;
    }
    lose();
}

void WaylandConnection::lose() {
    if (lost_) return;
    lost_ = true;
    if (readable_) readable_->setEnabled(false);
    if (writable_) writable_->setEnabled(false);
    if (onLost_) onLost_();
}

} // namespace quorp::platform
