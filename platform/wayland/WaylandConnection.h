#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QSocketNotifier;
struct wl_display;
struct wl_interface;
struct wl_registry;

namespace quorp::platform {

// A connection of its own to a Wayland compositor, read on Qt's event loop: when its descriptor is readable
// the events waiting are read and handed to the listeners of its objects, and the requests those made are
// sent at once. The globals the compositor offers are collected once, by the one round trip of opening it;
// afterwards nothing waits for the compositor. A connection the compositor closes (or breaks with a protocol
// error) is lost: it is no longer watched, and `onLost` is called once.
class WaylandConnection {
public:
    struct Global {
        std::uint32_t name = 0;
        std::string interface;
        std::uint32_t version = 0;
    };

    // `displayName` empty: the compositor named by $WAYLAND_DISPLAY (a socket name in $XDG_RUNTIME_DIR, or
    // a path). Without that variable, or without a compositor there, the connection is not open.
    explicit WaylandConnection(const std::string& displayName = {});
    ~WaylandConnection();
    WaylandConnection(const WaylandConnection&) = delete;
    WaylandConnection& operator=(const WaylandConnection&) = delete;

    // True from a successful start until the compositor closes the connection.
    bool isOpen() const { return display_ != nullptr && !lost_; }
    wl_display* display() const { return display_; }

    // The first global offered with this interface, or null.
    const Global* find(const std::string& interface) const;
    // Binds a global at the lower of `version` and the version offered; the proxy, or null when not open.
    void* bind(const Global& global, const wl_interface* interface, std::uint32_t version);

    // Starts watching the descriptor (owners bind what they need first) and sends what is queued.
    void watch(std::function<void()> onLost = {});
    // Sends the requests made outside an event handler.
    void flush();

private:
    static void onGlobal(void* self, wl_registry* registry, std::uint32_t name, const char* interface,
                         std::uint32_t version);
    static void onGlobalRemove(void* self, wl_registry* registry, std::uint32_t name);
    void readEvents();
    void lose();

    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    std::vector<Global> globals_;
    std::unique_ptr<QSocketNotifier> readable_;
    std::unique_ptr<QSocketNotifier> writable_; // on while the socket's buffer is full
    std::function<void()> onLost_;
    bool lost_ = false;
};

} // namespace quorp::platform
