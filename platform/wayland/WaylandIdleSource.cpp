/*
 * Opens its own Wayland connection and binds a seat and one idle protocol from the globals found
 * by the opening round trip. It then asks for an idle report with a timeout of TimeoutMs. The two
 * listeners set idle_ and lastInput_, which lastInputTick reads. The destructor destroys the
 * protocol objects and flushes, so those destroy requests reach the compositor before the
 * connection closes.
 */
#include "platform/wayland/WaylandIdleSource.h"

#include "ext-idle-notify-v1-client-protocol.h"
#include "idle-client-protocol.h"

#include <wayland-client.h>

namespace quorp::platform {

WaylandIdleSource::WaylandIdleSource(const Clock& clock, const std::string& displayName)
    : clock_(clock), connection_(displayName) {
    const WaylandConnection::Global* seat = connection_.find(wl_seat_interface.name);
    const WaylandConnection::Global* notifier = connection_.find(ext_idle_notifier_v1_interface.name);
    const WaylandConnection::Global* kdeIdle = connection_.find(org_kde_kwin_idle_interface.name);
    // The seat is bound only when an idle protocol is offered too, since nothing else uses it.
    if (seat && (notifier || kdeIdle))
        seat_ = static_cast<wl_seat*>(connection_.bind(*seat, &wl_seat_interface, 1));
    if (seat_ && notifier) {
        notifier_ = static_cast<ext_idle_notifier_v1*>(
            connection_.bind(*notifier, &ext_idle_notifier_v1_interface, 1));
        notification_ = ext_idle_notifier_v1_get_idle_notification(notifier_, TimeoutMs, seat_);
        static const ext_idle_notification_v1_listener listener = {
            [](void* self, ext_idle_notification_v1*) { static_cast<WaylandIdleSource*>(self)->idled(); },
            [](void* self, ext_idle_notification_v1*) { static_cast<WaylandIdleSource*>(self)->resumed(); }};
        ext_idle_notification_v1_add_listener(notification_, &listener, this);
        protocol_ = Protocol::ExtIdleNotify;
    } else if (seat_ && kdeIdle) {
        kdeIdle_ =
            static_cast<org_kde_kwin_idle*>(connection_.bind(*kdeIdle, &org_kde_kwin_idle_interface, 1));
        kdeTimeout_ = org_kde_kwin_idle_get_idle_timeout(kdeIdle_, seat_, TimeoutMs);
        static const org_kde_kwin_idle_timeout_listener listener = {
            [](void* self, org_kde_kwin_idle_timeout*) { static_cast<WaylandIdleSource*>(self)->idled(); },
            [](void* self, org_kde_kwin_idle_timeout*) { static_cast<WaylandIdleSource*>(self)->resumed(); }};
        org_kde_kwin_idle_timeout_add_listener(kdeTimeout_, &listener, this);
        protocol_ = Protocol::KdeIdle;
    }
    // Watching starts only after the listeners are added, so the events read later find them; it
    // also sends the requests made above.
    connection_.watch();
}

WaylandIdleSource::~WaylandIdleSource() {
    if (notification_) ext_idle_notification_v1_destroy(notification_);
    if (notifier_) ext_idle_notifier_v1_destroy(notifier_);
    if (kdeTimeout_) org_kde_kwin_idle_timeout_release(kdeTimeout_);
    if (kdeIdle_) org_kde_kwin_idle_destroy(kdeIdle_);
    if (seat_) wl_seat_destroy(seat_);
    connection_.flush();
}

void WaylandIdleSource::idled() {
    idle_ = true;
    // The report comes TimeoutMs after the last input: at tick 5000 the last input was at tick
    // 4000, and at tick 500 the unsigned subtraction wraps to 2^32 - 500, as the clock's counter
    // does.
    lastInput_ = static_cast<std::uint32_t>(clock_.tickCountMs() - TimeoutMs);
}

std::optional<std::uint32_t> WaylandIdleSource::lastInputTick() const {
    if (!isAvailable()) return std::nullopt;
    return idle_ ? lastInput_ : clock_.tickCountMs();
}

} // namespace quorp::platform
