// The idle sources of the session bus against a bus daemon of the test's own, with the desktop's side played
// by scripted services in the test: GNOME's idle monitor, whose watches the test fires, and screen saver
// services that answer the session idle time in milliseconds, in seconds, or with an error.
#include "platform/qt/DBusIdleSource.h"
#include "platform/qt/SystemClock.h"
#include "tests/support/PrivateSessionBus.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusError>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace quorp::platform {
namespace {

// The idle monitor's side: watches are numbered from 1 and fired when the test says so.
class ScriptedIdleMonitor : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.gnome.Mutter.IdleMonitor")
public:
    // What GetIdletime answers; the second test sets it to 5000.
    qulonglong idletime = 0;
    std::vector<qulonglong> idleWatches; // interval of each idle watch asked for
    // Id of each user-active watch, in the order they were asked for.
    std::vector<uint> activeWatches;
    // Every id passed to RemoveWatch, in order.
    std::vector<uint> removed;

public slots:
    qulonglong GetIdletime() { return idletime; }
    // Idle and active watches share one counter, so their ids never clash; the latest idle watch's
    // id is kept for the test to fire.
    uint AddIdleWatch(qulonglong interval) {
        idleWatches.push_back(interval);
        idleWatchId_ = ++next_;
        return idleWatchId_;
    }
    uint AddUserActiveWatch() {
        activeWatches.push_back(++next_);
        return next_;
    }
    void RemoveWatch(uint id) { removed.push_back(id); }

signals:
    // Exported together with the slots, so the source receives it when the test emits it.
    void WatchFired(uint id);

public:
    uint idleWatchId() const { return idleWatchId_; }

private:
    uint next_ = 0;
    uint idleWatchId_ = 0;
};

// The screen saver's side: the idle time it answers, counted by the test, or an error.
class ScriptedScreenSaver : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    // Called for each question; the tests replace it to answer in milliseconds or in seconds.
    std::function<uint()> answer = [] { return 0u; };
    bool fail = false;
    int questions = 0;

public slots:
    // Each question is counted, failing ones too; once an error reply has been sent, Qt discards
    // the value returned.
    uint GetSessionIdleTime() {
        ++questions;
        if (fail) sendErrorReply(QDBusError::NotSupported, QStringLiteral("not on this platform"));
        return fail ? 0 : answer();
    }
};

class DBusIdleSourceTest : public ::testing::Test {
protected:
    // One bus daemon serves the whole suite; each test uses connection names of its own to stay
    // apart.
    static void SetUpTestSuite() {
        bus_ = new testing::PrivateSessionBus;
        ASSERT_TRUE(bus_->started()) << "dbus-daemon did not start";
    }
    static void TearDownTestSuite() { delete bus_; }

    static QDBusConnection connect(const QString& name) { return bus_->connect(name); }
    // The service's program ends: its connection closes once no object holds it any more.
    static void end(QDBusConnection& connection, const QString& name) {
        // Replaced first, so no handle keeps the named connection alive when it is disconnected
        // below.
        connection = QDBusConnection(QString());
        QDBusConnection::disconnectFromBus(name);
    }

    // Lets the bus's messages arrive until the condition holds or ten seconds are over.
    static bool within(const std::function<bool()>& condition) { return testing::within(condition, 10000); }
    // Lets the bus's messages arrive for `ms`.
    static void pass(int ms) {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }

    // Milliseconds since the source's last input, by the same clock.
    std::int64_t idleMs(const IdleSource& source) const {
        const auto tick = source.lastInputTick();
        if (!tick) return -1;
        // The span is taken modulo 2^32, so a tick just before the 32-bit count wraps still gives
        // a small span: now 5 and tick 4294967291 give 10; -1 stands for no last input.
        return static_cast<std::uint32_t>(clock.tickCountMs() - *tick);
    }

    // The source and the checks read this same clock, so their ticks compare.
    SystemClock clock;
    static inline testing::PrivateSessionBus* bus_ = nullptr;
};

TEST_F(DBusIdleSourceTest, TheIdleMonitorsWatchesTellIdleAndActiveUntilTheMonitorGoes) {
    QDBusConnection program = connect(QStringLiteral("program"));
    ASSERT_TRUE(program.isConnected());
    // Built before any monitor exists, to see the source pick the monitor up once it appears.
    MutterIdleSource source(program, clock);
    pass(500);
    EXPECT_FALSE(source.isAvailable()) << "no monitor yet";
    EXPECT_EQ(source.lastInputTick(), std::nullopt);

    QDBusConnection shell = connect(QStringLiteral("shell"));
    ScriptedIdleMonitor monitor;
    // The slots and the WatchFired signal are exported at the path the source calls.
    ASSERT_TRUE(shell.registerObject(QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core"), &monitor,
                                     QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
    ASSERT_TRUE(shell.registerService(QStringLiteral("org.gnome.Mutter.IdleMonitor")));
    ASSERT_TRUE(within([&] { return source.isAvailable() && monitor.idleWatchId() != 0; }))
        << "the monitor came later";
    // Exactly one idle watch, asked for with the source's own interval.
    EXPECT_EQ(monitor.idleWatches, std::vector<qulonglong>{MutterIdleSource::IdleWatchMs});
    // GetIdletime answers 0, so the user counts as active from the start.
    EXPECT_LT(idleMs(source), 500) << "active: the last input is now";
    // No active watch is asked for while the user is active.
    EXPECT_TRUE(monitor.activeWatches.empty());

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        emit monitor.WatchFired(monitor.idleWatchId());
        // After the idle watch fires, the source reports at least a second idle and under ten.
        ASSERT_TRUE(within([&] { return idleMs(source) >= 1000; })) << "idle since the watch's second";
        EXPECT_LT(idleMs(source), 10000);
        // Each time the user goes idle the source asks for a fresh active watch, so after round r
        // there are r + 1.
        ASSERT_TRUE(within([&] { return monitor.activeWatches.size() == std::size_t(round + 1); }));
        pass(200);
        EXPECT_GE(idleMs(source), 1000) << "still idle while no input came";

        // The latest active watch firing means input came, and the idle time drops back near zero.
        emit monitor.WatchFired(monitor.activeWatches.back());
        EXPECT_TRUE(within([&] { return idleMs(source) < 500; })) << "the user is back";
        pass(200);
        EXPECT_LT(idleMs(source), 500) << "active: the last input stays now";
    }
    EXPECT_EQ(monitor.idleWatches.size(), 1u) << "the monitor keeps its idle watch armed";

    emit monitor.WatchFired(monitor.idleWatchId() + 100); // somebody else's watch
    pass(200);
    // A watch id the source does not hold changes nothing.
    EXPECT_LT(idleMs(source), 500);

    // Dropping the monitor's connection releases its name, which the source must notice.
    end(shell, QStringLiteral("shell"));
    EXPECT_TRUE(within([&] { return !source.isAvailable(); })) << "the monitor has gone";
    EXPECT_EQ(source.lastInputTick(), std::nullopt);
    QDBusConnection::disconnectFromBus(QStringLiteral("program"));
}

TEST_F(DBusIdleSourceTest, AUserAlreadyIdleWhenTheSourceStartsIsIdleSinceThenAndWatchedForInput) {
    QDBusConnection shell = connect(QStringLiteral("shell2"));
    ScriptedIdleMonitor monitor;
    // The user is already 5 seconds idle when the source first asks.
    monitor.idletime = 5000;
    ASSERT_TRUE(shell.registerObject(QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core"), &monitor,
                                     QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
    ASSERT_TRUE(shell.registerService(QStringLiteral("org.gnome.Mutter.IdleMonitor")));
    QDBusConnection program = connect(QStringLiteral("program2"));
    {
        MutterIdleSource source(program, clock);
        // Idle from the start, the source asks for an active watch at once instead of waiting for
        // its idle watch.
        ASSERT_TRUE(within([&] { return source.isAvailable() && monitor.activeWatches.size() == 1; }));
        // Idle counted from 5 seconds before the source started, under 15 to allow for a slow bus.
        EXPECT_GE(idleMs(source), 5000);
        EXPECT_LT(idleMs(source), 15000);
        emit monitor.WatchFired(monitor.activeWatches.back());
        EXPECT_TRUE(within([&] { return idleMs(source) < 500; }));
    }
    // The source went before its connection: it removed its idle watch.
    EXPECT_TRUE(within([&] { return monitor.removed == std::vector<uint>{monitor.idleWatchId()}; }));
    QDBusConnection::disconnectFromBus(QStringLiteral("program2"));
    QDBusConnection::disconnectFromBus(QStringLiteral("shell2"));
}

TEST_F(DBusIdleSourceTest, TheScreenSaversIdleTimeIsAskedAtMostOnceASecondAndOnlyWhenWanted) {
    QDBusConnection desktop = connect(QStringLiteral("desktop"));
    ScriptedScreenSaver saver;
    saver.answer = [] { return 4000u; }; // milliseconds, as Plasma answers
    ASSERT_TRUE(desktop.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &saver,
                                       QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(desktop.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));
    QDBusConnection program = connect(QStringLiteral("program3"));
    ScreenSaverIdleSource source(program, clock);
    ASSERT_TRUE(within([&] { return source.isAvailable(); }));
    // 4000 is read as milliseconds: at least 4 seconds idle, and under 10.
    EXPECT_GE(idleMs(source), 4000);
    EXPECT_LT(idleMs(source), 10000);

    // Questions asked while the source started are left out of the count.
    const int afterStart = saver.questions;
    pass(1500);
    // The source asks only when lastInputTick is called.
    EXPECT_EQ(saver.questions, afterStart) << "nobody asked the source: the service is left alone";

    QElapsedTimer asking;
    asking.start();
    const int before = saver.questions;
    while (asking.elapsed() < 2500) {
        // Called in a tight loop; the source must still ask at most once a second.
        source.lastInputTick(); // as often as a busy caller may
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    const int asked = saver.questions - before;
    EXPECT_GE(asked, 1);
    // Over 2.5 s that allows one to three questions, whatever the timing of the first.
    EXPECT_LE(asked, 3) << "at most once a second over 2.5 s";

    saver.fail = true; // as Plasma's service answers on Wayland
    // lastInputTick is called inside the wait, since the source asks, and so learns of the
    // failure, only when called.
    EXPECT_TRUE(within([&] {
        source.lastInputTick();
        return !source.isAvailable();
    }));
    QDBusConnection::disconnectFromBus(QStringLiteral("desktop"));
    QDBusConnection::disconnectFromBus(QStringLiteral("program3"));
}

TEST_F(DBusIdleSourceTest, AScreenSaverThatAnswersInSecondsIsReadInSecondsAndItsGoingIsFollowed) {
    QDBusConnection desktop = connect(QStringLiteral("desktop4"));
    ScriptedScreenSaver saver;
    QElapsedTimer idleFor;
    idleFor.start();
    // Whole seconds: 60 at first, 63 three seconds later.
    saver.answer = [&] { return static_cast<uint>(60 + idleFor.elapsed() / 1000); }; // a minute idle, and on
    ASSERT_TRUE(desktop.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &saver,
                                       QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(desktop.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));
    QDBusConnection program = connect(QStringLiteral("program4"));
    ScreenSaverIdleSource source(program, clock);
    ASSERT_TRUE(within([&] { return source.isAvailable(); }));
    // The first answer, 60, is taken as 60 ms, so idle starts under a second.
    EXPECT_LT(idleMs(source), 1000) << "taken for milliseconds until the answers show otherwise";
    // Once the answers are seen to grow by one each second, they are read as seconds and idle
    // reaches 60000 ms.
    EXPECT_TRUE(within([&] { return idleMs(source) >= 60000; })) << "the answers grew a second a second";
    EXPECT_LT(idleMs(source), 90000);

    // The service's connection closes, and the source must see its name go.
    end(desktop, QStringLiteral("desktop4"));
    EXPECT_TRUE(within([&] { return !source.isAvailable(); })) << "the service has gone";
    EXPECT_EQ(source.lastInputTick(), std::nullopt);
    QDBusConnection::disconnectFromBus(QStringLiteral("program4"));
}

TEST(DBusIdleSourceWithoutBusTest, NeitherIsAvailable) {
    const QDBusConnection none =
        QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("none"));
    SystemClock clock;
    // Neither source can reach a bus at a socket path that cannot exist.
    MutterIdleSource mutter(none, clock);
    ScreenSaverIdleSource screenSaver(none, clock);
    QCoreApplication::processEvents();
    EXPECT_FALSE(mutter.isAvailable());
    EXPECT_FALSE(screenSaver.isAvailable());
    EXPECT_EQ(mutter.lastInputTick(), std::nullopt);
    EXPECT_EQ(screenSaver.lastInputTick(), std::nullopt);
}

} // namespace
} // namespace quorp::platform

#include "DBusIdleSourceTest.moc"
