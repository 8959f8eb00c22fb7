#pragma once
#include "platform/Clock.h"
#include "platform/IdleSource.h"
#include "platform/wayland/WaylandConnection.h"

#include <cstdint>
#include <string>

struct ext_idle_notifier_v1;
struct ext_idle_notification_v1;
struct org_kde_kwin_idle;
struct org_kde_kwin_idle_timeout;
struct wl_seat;

namespace quorp::platform {

// The time of the last input on a Wayland desktop, told by the compositor on a connection of its own:
// an idle notification (ext-idle-notify where offered, else KDE's idle protocol, which KWin and sway 1.7
// offer) with a short timeout. "Idle" means the last input was TimeoutMs before the report; "resumed" means
// input now. While the user is active, the last input counts as the clock's current tick. Both reports arrive
// on Qt's event loop, so asking costs nothing.
//
// A compositor counts its timeout from the moment the notification is made, so a user already idle when
// the program starts counts as having been active then. Without a compositor, or on one that offers neither
// protocol or no seat, it is not available; nor is it any more once the compositor has closed the connection.
class WaylandIdleSource final : public IdleSource {
public:
    static constexpr std::uint32_t TimeoutMs = 1000;
    enum class Protocol { None, ExtIdleNotify, KdeIdle };

    // `displayName` empty: the compositor named by $WAYLAND_DISPLAY.
    explicit WaylandIdleSource(const Clock& clock, const std::string& displayName = {});
    ~WaylandIdleSource() override;
    WaylandIdleSource(const WaylandIdleSource&) = delete;
    WaylandIdleSource& operator=(const WaylandIdleSource&) = delete;

    bool isAvailable() const override { return protocol_ != Protocol::None && connection_.isOpen(); }
    std::optional<std::uint32_t> lastInputTick() const override;

    // The protocol in use (None when not available from the start).
    Protocol protocol() const { return protocol_; }

private:
    void idled();
    void resumed() { idle_ = false; }

    const Clock& clock_;
    WaylandConnection connection_;
    Protocol protocol_ = Protocol::None;
    wl_seat* seat_ = nullptr;
    ext_idle_notifier_v1* notifier_ = nullptr;
    ext_idle_notification_v1* notification_ = nullptr;
    org_kde_kwin_idle* kdeIdle_ = nullptr;
    org_kde_kwin_idle_timeout* kdeTimeout_ = nullptr;
    bool idle_ = false;
    std::uint32_t lastInput_ = 0; // while idle
};

} // namespace quorp::platform
