#include "platform/pulse/QtPulseMainLoop.h"

#include <pulse/rtclock.h>
#include <pulse/timeval.h>

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <list>
#include <sys/time.h>

// The event types the client library names but leaves to the loop to define.
struct pa_io_event {
    quorp::platform::QtPulseMainLoop::Events* loop = nullptr;
    int fd = -1;
    pa_io_event_cb_t callback = nullptr;
    void* userdata = nullptr;
    pa_io_event_destroy_cb_t destroy = nullptr;
    std::unique_ptr<QSocketNotifier> read, write;
    bool dead = false;
};

struct pa_time_event {
    quorp::platform::QtPulseMainLoop::Events* loop = nullptr;
    pa_time_event_cb_t callback = nullptr;
    void* userdata = nullptr;
    pa_time_event_destroy_cb_t destroy = nullptr;
    std::unique_ptr<QTimer> timer;
    struct timeval when {};
    bool dead = false;
};

struct pa_defer_event {
    quorp::platform::QtPulseMainLoop::Events* loop = nullptr;
    pa_defer_event_cb_t callback = nullptr;
    void* userdata = nullptr;
    pa_defer_event_destroy_cb_t destroy = nullptr;
    std::unique_ptr<QTimer> timer; // zero interval: the next pass of the loop
    bool enabled = false;
    bool dead = false;
};

namespace quorp::platform {

namespace {

// The client library marks a time on the monotonic clock with this bit of tv_usec; without it the time is
// on the wall clock.
constexpr long MonotonicBit = 1L << 30;

// Milliseconds from now until `when`, 0 when it has passed.
int millisecondsUntil(const struct timeval& when) {
    struct timeval at = when;
    pa_usec_t now = 0;
    if (at.tv_usec & MonotonicBit) {
        at.tv_usec &= ~MonotonicBit;
        now = pa_rtclock_now();
    } else {
        struct timeval wall {};
        gettimeofday(&wall, nullptr);
        now = pa_timeval_load(&wall);
    }
    const pa_usec_t then = pa_timeval_load(&at);
    if (then <= now) return 0;
    return static_cast<int>(std::min<pa_usec_t>((then - now + 999) / 1000, 24u * 3600u * 1000u));
}

} // namespace

// Freed events are kept until the loop's next pass (or the loop's end), since the library may free an event
// from inside its own callback.
struct QtPulseMainLoop::Events {
    pa_mainloop_api api{};
    std::list<std::unique_ptr<pa_io_event>> io;
    std::list<std::unique_ptr<pa_time_event>> time;
    std::list<std::unique_ptr<pa_defer_event>> defer;
    QTimer sweeper;

    Events() {
        sweeper.setSingleShot(true);
        sweeper.setInterval(0);
        QObject::connect(&sweeper, &QTimer::timeout, [this] { sweep(); });
    }
    ~Events() {
        for (auto& event : io)
            if (!event->dead && event->destroy) event->destroy(&api, event.get(), event->userdata);
        for (auto& event : time)
            if (!event->dead && event->destroy) event->destroy(&api, event.get(), event->userdata);
        for (auto& event : defer)
            if (!event->dead && event->destroy) event->destroy(&api, event.get(), event->userdata);
    }
    void sweep() {
        io.remove_if([](const auto& event) { return event->dead; });
        time.remove_if([](const auto& event) { return event->dead; });
        defer.remove_if([](const auto& event) { return event->dead; });
    }
};

namespace {

QtPulseMainLoop::Events* eventsOf(pa_mainloop_api* api) {
    return static_cast<QtPulseMainLoop::Events*>(api->userdata);
}

void ioEnable(pa_io_event* event, pa_io_event_flags_t flags) {
    if (event->dead) return;
    event->read->setEnabled((flags & (PA_IO_EVENT_INPUT | PA_IO_EVENT_HANGUP | PA_IO_EVENT_ERROR)) != 0);
    event->write->setEnabled((flags & PA_IO_EVENT_OUTPUT) != 0);
}

pa_io_event* ioNew(pa_mainloop_api* api, int fd, pa_io_event_flags_t flags, pa_io_event_cb_t callback,
                   void* userdata) {
    QtPulseMainLoop::Events* loop = eventsOf(api);
    auto event = std::make_unique<pa_io_event>();
    event->loop = loop;
    event->fd = fd;
    event->callback = callback;
    event->userdata = userdata;
    pa_io_event* raw = event.get();
    event->read = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    event->write = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Write);
    QObject::connect(event->read.get(), &QSocketNotifier::activated, [raw] {
        if (!raw->dead) raw->callback(&raw->loop->api, raw, raw->fd, PA_IO_EVENT_INPUT, raw->userdata);
    });
    QObject::connect(event->write.get(), &QSocketNotifier::activated, [raw] {
        if (!raw->dead) raw->callback(&raw->loop->api, raw, raw->fd, PA_IO_EVENT_OUTPUT, raw->userdata);
    });
    ioEnable(raw, flags);
    loop->io.push_back(std::move(event));
    return raw;
}

void ioFree(pa_io_event* event) {
    if (event->dead) return;
    event->read->setEnabled(false);
    event->write->setEnabled(false);
    event->dead = true;
    if (event->destroy) event->destroy(&event->loop->api, event, event->userdata);
    event->loop->sweeper.start();
}

void ioSetDestroy(pa_io_event* event, pa_io_event_destroy_cb_t destroy) {
    event->destroy = destroy;
}

void timeRestart(pa_time_event* event, const struct timeval* when) {
    if (event->dead) return;
    if (!when) {
        event->timer->stop();
        return;
    }
    event->when = *when;
    event->timer->start(millisecondsUntil(*when));
}

pa_time_event* timeNew(pa_mainloop_api* api, const struct timeval* when, pa_time_event_cb_t callback,
                       void* userdata) {
    QtPulseMainLoop::Events* loop = eventsOf(api);
    auto event = std::make_unique<pa_time_event>();
    event->loop = loop;
    event->callback = callback;
    event->userdata = userdata;
    event->timer = std::make_unique<QTimer>();
    event->timer->setSingleShot(true);
    pa_time_event* raw = event.get();
    QObject::connect(event->timer.get(), &QTimer::timeout, [raw] {
        if (!raw->dead) raw->callback(&raw->loop->api, raw, &raw->when, raw->userdata);
    });
    timeRestart(raw, when);
    loop->time.push_back(std::move(event));
    return raw;
}

void timeFree(pa_time_event* event) {
    if (event->dead) return;
    event->timer->stop();
    event->dead = true;
    if (event->destroy) event->destroy(&event->loop->api, event, event->userdata);
    event->loop->sweeper.start();
}

void timeSetDestroy(pa_time_event* event, pa_time_event_destroy_cb_t destroy) {
    event->destroy = destroy;
}

void deferEnable(pa_defer_event* event, int enable) {
    if (event->dead) return;
    event->enabled = enable != 0;
    if (event->enabled)
        event->timer->start();
    else
        event->timer->stop();
}

// An enabled deferred call runs on every pass of the loop until it is disabled, as the library expects.
pa_defer_event* deferNew(pa_mainloop_api* api, pa_defer_event_cb_t callback, void* userdata) {
    QtPulseMainLoop::Events* loop = eventsOf(api);
    auto event = std::make_unique<pa_defer_event>();
    event->loop = loop;
    event->callback = callback;
    event->userdata = userdata;
    event->timer = std::make_unique<QTimer>();
    event->timer->setSingleShot(true);
    event->timer->setInterval(0);
    pa_defer_event* raw = event.get();
    QObject::connect(event->timer.get(), &QTimer::timeout, [raw] {
        if (raw->dead || !raw->enabled) return;
        raw->callback(&raw->loop->api, raw, raw->userdata);
        if (!raw->dead && raw->enabled) raw->timer->start();
    });
    deferEnable(raw, 1);
    loop->defer.push_back(std::move(event));
    return raw;
}

void deferFree(pa_defer_event* event) {
    if (event->dead) return;
    event->timer->stop();
    event->dead = true;
    if (event->destroy) event->destroy(&event->loop->api, event, event->userdata);
    event->loop->sweeper.start();
}

void deferSetDestroy(pa_defer_event* event, pa_defer_event_destroy_cb_t destroy) {
    event->destroy = destroy;
}

// Nobody runs this loop but Qt's: there is nothing to leave.
void quit(pa_mainloop_api*, int) {}

} // namespace

QtPulseMainLoop::QtPulseMainLoop() : events_(std::make_unique<Events>()) {
    pa_mainloop_api& api = events_->api;
    api.userdata = events_.get();
    api.io_new = ioNew;
    api.io_enable = ioEnable;
    api.io_free = ioFree;
    api.io_set_destroy = ioSetDestroy;
    api.time_new = timeNew;
    api.time_restart = timeRestart;
    api.time_free = timeFree;
    api.time_set_destroy = timeSetDestroy;
    api.defer_new = deferNew;
    api.defer_enable = deferEnable;
    api.defer_free = deferFree;
    api.defer_set_destroy = deferSetDestroy;
    api.quit = quit;
}

QtPulseMainLoop::~QtPulseMainLoop() = default;

pa_mainloop_api* QtPulseMainLoop::api() {
    return &events_->api;
}

} // namespace quorp::platform
