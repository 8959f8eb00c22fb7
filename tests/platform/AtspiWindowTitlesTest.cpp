// The accessibility bus's window list against the real thing: a session bus of the test's own with
// at-spi2-core's bus launcher (which starts the accessibility bus and, on demand, its registry), and a
// second program, an accessible GTK or Qt window on an X server of the test's own, whose title the test
// sets.
#include "platform/qt/AtspiWindowTitles.h"
#include "tests/support/PrivateXvfb.h"
#include "tests/support/TempFolder.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>

namespace quorp::platform {
namespace {

// Linear search of the list titles() returns at the time of the call.
bool has(AtspiWindowTitles& source, const std::string& title) {
    const std::vector<std::string>& titles = source.titles();
    return std::find(titles.begin(), titles.end(), title) != titles.end();
}

// Lets events arrive until the condition holds or the (loose) time is over.
bool within(const std::function<bool()>& condition, int milliseconds = 20000) {
    QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired()) {
        // Waits up to 20 ms for events and returns early when one arrives, so the condition is
        // checked after each batch without spinning.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        if (condition()) return true;
    }
    // One last check after the deadline, so a change that landed during the final wait still
    // counts.
    return condition();
}

// One private X server serves the whole suite; each test gets its own session bus daemon and
// runtime folder and, as it needs them, the launcher and the accessible program.
class AtspiWindowTitlesTest : public ::testing::Test {
protected:
    // Held by pointer in a static so the display name lives across tests; an empty name means the
    // X server did not start, which each SetUp reports.
    static void SetUpTestSuite() { display_ = new std::string(xvfb_.start()); }
    static void TearDownTestSuite() {
        xvfb_.stop();
        delete display_;
    }

    void SetUp() override {
        ASSERT_FALSE(display_->empty());
        // With --print-address the daemon writes its address as its first line of output, read
        // below.
        daemon_.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                      QStringLiteral("--print-address")});
        ASSERT_TRUE(daemon_.waitForReadyRead(10000)) << "dbus-daemon did not start";
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
        environment_ = QProcessEnvironment::systemEnvironment();
        environment_.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address_);
        // GLib's in-memory settings backend keeps the children from reading or changing the user's
        // stored settings.
        environment_.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
        environment_.insert(QStringLiteral("DISPLAY"), QString::fromStdString(*display_));
        // Without this the children could reach a Wayland compositor instead of the private X
        // server.
        environment_.remove(QStringLiteral("WAYLAND_DISPLAY"));
        // The accessibility bus's socket goes there, away from other tests' buses.
        environment_.insert(QStringLiteral("XDG_RUNTIME_DIR"),
                            QString::fromStdString(runtime_.path().string()));
        // Named, so TearDown can disconnect it by the same name.
        bus_ = QDBusConnection::connectToBus(address_, QStringLiteral("test"));
        ASSERT_TRUE(bus_.isConnected());
    }

    void TearDown() override {
        // Program first, then the launcher, then this connection, and the daemon last, since
        // everything before it uses its bus.
        stopProgram();
        stopLauncher();
        QDBusConnection::disconnectFromBus(QStringLiteral("test"));
        daemon_.terminate();
        daemon_.waitForFinished();
    }

    void startLauncher() {
        launcher_.setProcessEnvironment(environment_);
        launcher_.start(QStringLiteral("/usr/libexec/at-spi-bus-launcher"), {});
        ASSERT_TRUE(launcher_.waitForStarted());
        ASSERT_TRUE(within([&] {
            // The launcher counts as up once it owns org.a11y.Bus on the session bus.
            return bus_.interface()->isServiceRegistered(QStringLiteral("org.a11y.Bus")).value();
        })) << "the launcher did not come up";
    }
    void stopLauncher() {
        // TearDown calls this for tests that never started the launcher; a process not running is
        // left alone.
        if (launcher_.state() == QProcess::NotRunning) return;
        launcher_.terminate();
        launcher_.waitForFinished();
    }

    // Accessibility switched on or off for the whole desktop, as the desktop's settings do.
    void setAccessibility(bool on, const QString& property = QStringLiteral("IsEnabled")) {
        QDBusMessage set = QDBusMessage::createMethodCall(
            QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"));
        // Properties.Set takes the interface, the property name and the value wrapped as a D-Bus
        // variant.
        set << QStringLiteral("org.a11y.Status") << property << QVariant::fromValue(QDBusVariant(on));
        const QDBusMessage reply = bus_.call(set);
        // An error reply, such as one for an unknown property, fails the test with the bus's
        // message.
        ASSERT_NE(reply.type(), QDBusMessage::ErrorMessage) << reply.errorMessage().toStdString();
    }

public:
    // The accessible program, GTK's (accessible always) or Qt's (made accessible while the desktop's switch
    // is off).
    enum class Toolkit { Gtk, Qt };

protected:
    void startProgram(Toolkit toolkit) {
        // The toolkit settings go to the program only, on top of the environment the launcher also
        // got.
        QProcessEnvironment environment = environment_;
        environment.insert(QStringLiteral("GDK_BACKEND"), QStringLiteral("x11"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        program_.setProcessEnvironment(environment);
        // Errors go to the test's own output; standard output stays free for the program's
        // answers.
        program_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        if (toolkit == Toolkit::Gtk)
            program_.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(QUORP_ACCESSIBLE_WINDOW_GTK)});
        else
            program_.start(QStringLiteral(QUORP_ACCESSIBLE_WINDOW), {});
        ASSERT_TRUE(program_.waitForStarted());
    }
    void command(const std::string& line) {
        program_.write((line + "\n").c_str());
        // The program answers each line once it has handled it, so waiting for the answer keeps
        // the commands in order.
        ASSERT_TRUE(within([&] { return program_.canReadLine(); })) << "no answer to " << line;
        EXPECT_EQ(program_.readLine().trimmed().toStdString(), "ok");
    }
    void stopProgram() {
        if (program_.state() == QProcess::NotRunning) return;
        // Killed, so the program ends without closing its window first; the list must drop that
        // window on its own.
        program_.kill();
        program_.waitForFinished();
    }

    quorp::testing::TempFolder runtime_;
    static inline quorp::testing::PrivateXvfb xvfb_;
    // Static inline members are shared by every test of the suite and set up once in
    // SetUpTestSuite.
    static inline std::string* display_ = nullptr;
    QProcess daemon_, launcher_, program_;
    QString address_;
    QProcessEnvironment environment_;
    // An unconnected connection until SetUp connects to the test's own daemon.
    QDBusConnection bus_{QString()};
};

struct ToolkitCase {
    const char* name;
    AtspiWindowTitlesTest::Toolkit toolkit;
    // False for Qt, which skips the rename steps.
    bool tellsRenames; // Qt's programs do not tell of a window's new title
};

// Named in the test's name, not as bytes that change from run to run.
void PrintTo(const ToolkitCase& toolkit, std::ostream* out) {
    *out << toolkit.name;
}

// Runs the program test once for each toolkit case below.
class AtspiWindowTitlesToolkitTest : public AtspiWindowTitlesTest,
                                     public ::testing::WithParamInterface<ToolkitCase> {};

TEST_P(AtspiWindowTitlesToolkitTest, FollowsAProgramsWindowThroughRenameCloseAndEnd) {
    startLauncher();
    setAccessibility(true);
    AtspiWindowTitles source(bus_);
    // Available only once the launcher runs and accessibility has been switched on.
    ASSERT_TRUE(within([&] { return source.isAvailable(); }));
    startProgram(GetParam().toolkit);

    // Only a change of the revision is checked, never its value.
    std::uint64_t revision = source.revision();
    command("title Quarterly report - Editor");
    EXPECT_TRUE(within([&] { return has(source, "Quarterly report - Editor"); }));
    EXPECT_NE(source.revision(), revision);

    if (GetParam().tellsRenames) {
        command("title Annual report - Editor");
        EXPECT_TRUE(within([&] { return has(source, "Annual report - Editor"); }))
            << "the rename was not followed";
        EXPECT_FALSE(has(source, "Quarterly report - Editor"));
    }

    command("close");
    // The program has no other window, so the list must be empty once its window is closed and
    // destroyed.
    EXPECT_TRUE(within([&] { return source.titles().empty(); })) << "the closed window stayed";

    // A title outside ASCII checks that UTF-8 comes through unchanged; close destroyed the old
    // window, so the program opens a new one.
    command("title Übersicht ✓");
    EXPECT_TRUE(within([&] { return has(source, "Übersicht ✓"); })) << "a second window was not seen";
    revision = source.revision();
    stopProgram();
    EXPECT_TRUE(within([&] { return !has(source, "Übersicht ✓"); })) << "the ended program's window stayed";
    EXPECT_NE(source.revision(), revision);
    EXPECT_TRUE(source.isAvailable());

    stopLauncher();
    // Without the launcher the accessibility bus goes, and with it availability and every title.
    EXPECT_TRUE(within([&] { return !source.isAvailable(); })) << "the launcher has gone";
    EXPECT_TRUE(source.titles().empty());
}

// Each case's name becomes the suffix of the test's name.
INSTANTIATE_TEST_SUITE_P(Toolkits, AtspiWindowTitlesToolkitTest,
                         ::testing::Values(ToolkitCase{"Gtk", AtspiWindowTitlesTest::Toolkit::Gtk, true},
                                           ToolkitCase{"Qt", AtspiWindowTitlesTest::Toolkit::Qt, false}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(AtspiWindowTitlesTest, AvailableOnlyWhileAccessibilityIsSwitchedOn) {
    startLauncher();
    // The program and its window exist before the source and before accessibility is switched on,
    // so the window must be found once it is.
    startProgram(Toolkit::Qt);
    command("title Mail - Inbox");
    AtspiWindowTitles source(bus_);
    // A short wait is enough to show the source stays unavailable.
    EXPECT_FALSE(within([&] { return source.isAvailable(); }, 3000)) << "accessibility is off";
    EXPECT_TRUE(source.titles().empty());

    // Either switch: accessibility for every program, or a screen reader running.
    for (const QString& property : {QStringLiteral("IsEnabled"), QStringLiteral("ScreenReaderEnabled")}) {
        SCOPED_TRACE(property.toStdString());
        setAccessibility(true, property);
        EXPECT_TRUE(within([&] { return source.isAvailable() && has(source, "Mail - Inbox"); }))
            << "switched on: the program's window is listed";

        const std::uint64_t revision = source.revision();
        setAccessibility(false, property);
        setAccessibility(false); // the launcher switches it on with a screen reader, and leaves it on
        EXPECT_TRUE(within([&] { return !source.isAvailable(); }));
        EXPECT_TRUE(source.titles().empty());
        // Going unavailable and emptying the list counts as a change.
        EXPECT_NE(source.revision(), revision);
    }
}

TEST_F(AtspiWindowTitlesTest, NotAvailableWithoutTheLauncher) {
    AtspiWindowTitles source(bus_);
    // With no launcher nobody owns org.a11y.Bus; one second is enough to see nothing appear.
    EXPECT_FALSE(within([&] { return source.isAvailable(); }, 1000));
    EXPECT_TRUE(source.titles().empty());
}

TEST(AtspiWindowTitlesWithoutBusTest, NotAvailable) {
    // A socket path that cannot exist, so the connection fails and the source has no bus to use.
    const QDBusConnection none =
        QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("none"));
    AtspiWindowTitles source(none);
    // One pass of events lets any failure report arrive before the checks.
    QCoreApplication::processEvents();
    EXPECT_FALSE(source.isAvailable());
    EXPECT_TRUE(source.titles().empty());
    QDBusConnection::disconnectFromBus(QStringLiteral("none"));
}

} // namespace
} // namespace quorp::platform
