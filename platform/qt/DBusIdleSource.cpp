#include "platform/qt/DBusIdleSource.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include <cstdlib>

namespace quorp::platform {

namespace {

const QString MutterService = QStringLiteral("org.gnome.Mutter.IdleMonitor");
const QString MutterPath = QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core");
const QString MutterInterface = QStringLiteral("org.gnome.Mutter.IdleMonitor");

const QString ScreenSaverService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString ScreenSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString ScreenSaverInterface = QStringLiteral("org.freedesktop.ScreenSaver");

QDBusMessage mutterCall(const QString& method) {
    QDBusMessage call = QDBusMessage::createMethodCall(MutterService, MutterPath, MutterInterface, method);
    call.setAutoStartService(false);
    return call;
}

// Calls `onReply` with the finished call, unless `owner` has gone meanwhile.
template <typename OnReply>
void whenAnswered(const QDBusConnection& bus, const QDBusMessage& call, QObject* owner, OnReply onReply) {
    auto* pending = new QDBusPendingCallWatcher(bus.asyncCall(call), owner);
    QObject::connect(pending, &QDBusPendingCallWatcher::finished, owner,
                     [onReply](QDBusPendingCallWatcher* finished) {
                         finished->deleteLater();
                         onReply(*finished);
                     });
}

} // namespace

MutterIdleSource::MutterIdleSource(const QDBusConnection& bus, const Clock& clock, QObject* parent)
    : QObject(parent), bus_(bus), clock_(clock),
      watcher_(MutterService, bus, QDBusServiceWatcher::WatchForOwnerChange) {
    if (!bus_.isConnected()) return;
    connect(&watcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& owner) {
                reset();
                if (!owner.isEmpty()) start();
            });
    bus_.connect(MutterService, MutterPath, MutterInterface, QStringLiteral("WatchFired"), this,
                 SLOT(onWatchFired(uint)));
    start();
}

// The watches die with the connection too; a source that goes before the connection removes its own.
MutterIdleSource::~MutterIdleSource() {
    for (const uint watch : {idleWatch_, activeWatch_}) {
        if (watch == 0) continue;
        QDBusMessage remove = mutterCall(QStringLiteral("RemoveWatch"));
        remove << watch;
        bus_.send(remove);
    }
}

std::optional<std::uint32_t> MutterIdleSource::lastInputTick() const {
    if (!available_) return std::nullopt;
    return idle_ ? idleSince_ : clock_.tickCountMs();
}

void MutterIdleSource::reset() {
    ++generation_;
    available_ = idle_ = activeWatchAsked_ = false;
    idleWatch_ = activeWatch_ = 0;
    firedEarly_.clear();
}

// The idle time now, and the idle watch from now on.
void MutterIdleSource::start() {
    const unsigned generation = generation_;
    whenAnswered(bus_, mutterCall(QStringLiteral("GetIdletime")), this,
                 [this, generation](const QDBusPendingCallWatcher& call) {
                     if (generation != generation_) return;
                     const QDBusPendingReply<qulonglong> reply = call;
                     if (reply.isError()) {
                         reset();
                         return;
                     }
                     available_ = true;
                     const qulonglong idleMs = reply.value();
                     if (idleMs >= IdleWatchMs)
                         becomeIdle(clock_.tickCountMs() - static_cast<std::uint32_t>(idleMs));
                 });
    QDBusMessage addIdle = mutterCall(QStringLiteral("AddIdleWatch"));
    addIdle << qulonglong{IdleWatchMs};
    whenAnswered(bus_, addIdle, this, [this, generation](const QDBusPendingCallWatcher& call) {
        if (generation != generation_) return;
        const QDBusPendingReply<uint> reply = call;
        if (!reply.isError()) idleWatch_ = reply.value();
    });
}

void MutterIdleSource::becomeIdle(std::uint32_t since) {
    idle_ = true;
    idleSince_ = since;
    if (!activeWatchAsked_) addUserActiveWatch();
}

void MutterIdleSource::addUserActiveWatch() {
    activeWatchAsked_ = true;
    const unsigned generation = generation_;
    whenAnswered(bus_, mutterCall(QStringLiteral("AddUserActiveWatch")), this,
                 [this, generation](const QDBusPendingCallWatcher& call) {
                     if (generation != generation_) return;
                     const QDBusPendingReply<uint> reply = call;
                     if (reply.isError()) {
                         activeWatchAsked_ = false; // asked again when the idle watch fires next
                         return;
                     }
                     activeWatch_ = reply.value();
                     if (firedEarly_.removeAll(activeWatch_) > 0) onWatchFired(activeWatch_);
                 });
}

void MutterIdleSource::onWatchFired(uint id) {
    if (id == 0) return;
    if (id == idleWatch_) {
        becomeIdle(clock_.tickCountMs() - static_cast<std::uint32_t>(IdleWatchMs));
    } else if (id == activeWatch_) {
        activeWatch_ = 0;
        activeWatchAsked_ = false;
        idle_ = false;
    } else if (activeWatchAsked_ && activeWatch_ == 0) {
        firedEarly_.append(id);
        if (firedEarly_.size() > 8) firedEarly_.removeFirst();
    }
}

ScreenSaverIdleSource::ScreenSaverIdleSource(const QDBusConnection& bus, const Clock& clock, QObject* parent)
    : QObject(parent), bus_(bus), clock_(clock),
      watcher_(ScreenSaverService, bus, QDBusServiceWatcher::WatchForOwnerChange) {
    if (!bus_.isConnected()) return;
    connect(&watcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& owner) {
                ++generation_;
                available_ = pending_ = false;
                askedAt_.reset();
                last_.reset();
                seconds_ = false;
                secondsEvidence_ = 0;
                if (!owner.isEmpty()) ask();
            });
    ask(); // the first answer tells whether the service is there and answers
}

std::optional<std::uint32_t> ScreenSaverIdleSource::lastInputTick() const {
    if (!available_ || !last_) return std::nullopt;
    const std::uint32_t now = clock_.tickCountMs();
    if (!pending_ && (!askedAt_ || now - *askedAt_ >= AskIntervalMs)) ask();
    // An answer from long ago (the source was not asked while another one was chosen) tells nothing.
    if (now - last_->tick > StaleAfterMs) return std::nullopt;
    const std::uint64_t idleMs = seconds_ ? std::uint64_t{last_->value} * 1000 : last_->value;
    return static_cast<std::uint32_t>(last_->tick - idleMs);
}

void ScreenSaverIdleSource::ask() const {
    if (!bus_.isConnected()) return;
    pending_ = true;
    askedAt_ = clock_.tickCountMs();
    QDBusMessage call = QDBusMessage::createMethodCall(
        ScreenSaverService, ScreenSaverPath, ScreenSaverInterface, QStringLiteral("GetSessionIdleTime"));
    call.setAutoStartService(false);
    const unsigned generation = generation_;
    whenAnswered(bus_, call, &calls_, [this, generation](const QDBusPendingCallWatcher& finished) {
        const QDBusPendingReply<uint> reply = finished;
        onAnswer(generation, reply.isError() ? std::nullopt : std::optional<std::uint32_t>(reply.value()),
                 clock_.tickCountMs());
    });
}

// Two answers in a row that grew by about the seconds between them, with at least one second between them,
// are answers in seconds.
void ScreenSaverIdleSource::onAnswer(unsigned generation, std::optional<std::uint32_t> value,
                                     std::uint32_t tick) const {
    if (generation != generation_) return;
    pending_ = false;
    if (!value) {
        available_ = false;
        last_.reset();
        return;
    }
    available_ = true;
    if (last_ && !seconds_) {
        const std::uint32_t elapsed = tick - last_->tick;
        const std::int64_t grown = std::int64_t{*value} - last_->value;
        const bool bySeconds = elapsed >= 900 && grown >= 1 && std::llabs(grown * 1000 - elapsed) <= 1500;
        secondsEvidence_ = bySeconds ? secondsEvidence_ + 1 : 0;
        if (secondsEvidence_ >= 2) seconds_ = true;
    }
    last_ = Reading{*value, tick};
}

} // namespace quorp::platform
