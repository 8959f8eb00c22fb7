#pragma once
#include "platform/Clock.h"
#include "platform/IdleSource.h"

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QList>
#include <QObject>
#include <QString>

#include <cstdint>
#include <optional>

namespace quorp::platform {

// The idle time from GNOME's idle monitor on the session bus (org.gnome.Mutter.IdleMonitor), event driven:
// an idle watch of IdleWatchMs fires when the user has left keyboard and mouse alone that long, and a
// user-active watch, added then, fires at the next input. Between the two the user has been idle since the
// idle watch fired, less its interval; else the last input is now. The monitor keeps an idle watch armed
// after it fires (it restarts with every input) and drops a user-active watch once it has fired, so the
// idle watch is added once per service and a user-active watch after each idle one. Available while the
// service is there and answers; never starts it.
class MutterIdleSource final : public QObject, public IdleSource {
    Q_OBJECT
public:
    static constexpr std::uint64_t IdleWatchMs = 1000;

    MutterIdleSource(const QDBusConnection& bus, const Clock& clock, QObject* parent = nullptr);
    ~MutterIdleSource() override;

    bool isAvailable() const override { return available_; }
    std::optional<std::uint32_t> lastInputTick() const override;

private slots:
    void onWatchFired(uint id);

private:
    void start();
    void reset();
    void becomeIdle(std::uint32_t since);
    void addUserActiveWatch();

    QDBusConnection bus_;
    const Clock& clock_;
    QDBusServiceWatcher watcher_;
    unsigned generation_ = 0; // replies to calls made for an earlier owner of the service are dropped
    bool available_ = false;
    bool idle_ = false;
    std::uint32_t idleSince_ = 0;
    uint idleWatch_ = 0;   // 0: none (the monitor's ids start at 1)
    uint activeWatch_ = 0; // 0: none or not answered yet
    bool activeWatchAsked_ = false;
    QList<uint> firedEarly_; // watches that fired before the reply that named them arrived
};

// The session idle time of the screen saver service (org.freedesktop.ScreenSaver GetSessionIdleTime), where
// the desktop offers it. A method only: asked asynchronously, at most once every AskIntervalMs, and only
// while somebody asks this source for the last input (the chooser asks only the source it chose); the answer
// is the idle time the last reply told, counted from when it arrived. The desktops disagree on the unit:
// Plasma's answers in milliseconds, others in seconds. Milliseconds are taken until two answers in a row
// grow by about a second per second: the user then counts as active for a second or two too long, never as
// idle too soon. A service that answers with an error (Plasma's on Wayland says "not supported") is not
// available until it changes hands.
class ScreenSaverIdleSource final : public QObject, public IdleSource {
    Q_OBJECT
public:
    static constexpr std::uint32_t AskIntervalMs = 1000;
    // The last answer counts for this long; older, the last input is not known until the next one arrives.
    static constexpr std::uint32_t StaleAfterMs = 5000;

    ScreenSaverIdleSource(const QDBusConnection& bus, const Clock& clock, QObject* parent = nullptr);

    bool isAvailable() const override { return available_; }
    std::optional<std::uint32_t> lastInputTick() const override;

private:
    struct Reading {
        std::uint32_t value = 0;
        std::uint32_t tick = 0;
    };
    void ask() const;
    void onAnswer(unsigned generation, std::optional<std::uint32_t> value, std::uint32_t tick) const;

    QDBusConnection bus_;
    const Clock& clock_;
    QDBusServiceWatcher watcher_;
    unsigned generation_ = 0;
    // What the questions and their answers change, also from the const lastInputTick().
    mutable QObject calls_; // parent of the pending calls
    mutable bool available_ = false;
    mutable bool pending_ = false;
    mutable std::optional<std::uint32_t> askedAt_;
    mutable std::optional<Reading> last_;
    mutable bool seconds_ = false;
    mutable int secondsEvidence_ = 0;
};

} // namespace quorp::platform
