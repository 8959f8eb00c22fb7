// The session-bus signs against a bus daemon of the test's own: the real accessibility bus launcher for the
// screen reader, and a small notification service on the bus (the desktop's own is not on a test machine)
// that offers `Inhibited` as desktops with "do not disturb" do.
#include "platform/qt/DBusPropertySignal.h"
#include "tests/support/PrivateSessionBus.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <functional>

namespace quorp::platform {
namespace {

// The notification service's side: the property, and the signal that tells of its changes.
class FakeNotifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
    Q_PROPERTY(bool Inhibited READ inhibited)
public:
    explicit FakeNotifications(QDBusConnection bus) : bus_(bus) {}
    bool inhibited() const { return inhibited_; }
    void setInhibited(bool inhibited) {
        inhibited_ = inhibited;
        QDBusMessage changed = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                                          QStringLiteral("org.freedesktop.DBus.Properties"),
                                                          QStringLiteral("PropertiesChanged"));
        changed << QStringLiteral("org.freedesktop.Notifications")
                << QVariantMap{{QStringLiteral("Inhibited"), inhibited}} << QStringList{};
        bus_.send(changed);
    }

private:
    QDBusConnection bus_;
    bool inhibited_ = false;
};

class DBusPropertySignalTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        bus_ = new testing::PrivateSessionBus;
        ASSERT_TRUE(bus_->started()) << "dbus-daemon did not start";
    }
    static void TearDownTestSuite() { delete bus_; }

    // A connection of its own, as a second program on the bus has.
    static QDBusConnection connect(const QString& name) { return bus_->connect(name); }

    // Lets the bus's messages arrive until the condition holds or two seconds are over.
    static bool within(const std::function<bool()>& condition) { return testing::within(condition, 2000); }

    static inline testing::PrivateSessionBus* bus_ = nullptr;
};

TEST_F(DBusPropertySignalTest, FollowsTheNotificationServiceAsItComesChangesAndGoes) {
    QDBusConnection program = connect(QStringLiteral("program"));
    ASSERT_TRUE(program.isConnected());
    DBusPropertySignal signal(program, NotificationsInhibited());
    EXPECT_FALSE(within([&] { return signal.isAvailable(); })) << "no service yet";

    {
        QDBusConnection service = connect(QStringLiteral("service"));
        FakeNotifications notifications(service);
        notifications.setInhibited(true); // before anyone listens: read when the service appears
        ASSERT_TRUE(service.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &notifications,
                                           QDBusConnection::ExportAllProperties));
        ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.Notifications")));
        EXPECT_TRUE(within([&] { return signal.isAvailable() && signal.isBusy(); }));
        notifications.setInhibited(false);
        EXPECT_TRUE(within([&] { return !signal.isBusy(); }));
        EXPECT_TRUE(signal.isAvailable());
        notifications.setInhibited(true);
        EXPECT_TRUE(within([&] { return signal.isBusy(); }));
        QDBusConnection::disconnectFromBus(QStringLiteral("service"));
    }
    EXPECT_TRUE(within([&] { return !signal.isAvailable() && !signal.isBusy(); })) << "the service has gone";
    QDBusConnection::disconnectFromBus(QStringLiteral("program"));
}

TEST_F(DBusPropertySignalTest, FollowsTheAccessibilityBusLauncher) {
    QProcess launcher;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus_->address());
    environment.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
    launcher.setProcessEnvironment(environment);
    launcher.start(QStringLiteral("/usr/libexec/at-spi-bus-launcher"), {});
    ASSERT_TRUE(launcher.waitForStarted());

    QDBusConnection program = connect(QStringLiteral("reader"));
    ASSERT_TRUE(within([&] {
        return program.interface()->isServiceRegistered(QStringLiteral("org.a11y.Bus")).value();
    })) << "the launcher did not come up";
    DBusPropertySignal signal(program, ScreenReaderEnabled());
    EXPECT_TRUE(within([&] { return signal.isAvailable(); }));
    EXPECT_FALSE(signal.isBusy());

    auto setReader = [&](bool on) {
        QDBusMessage set = QDBusMessage::createMethodCall(
            QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"));
        set << QStringLiteral("org.a11y.Status") << QStringLiteral("ScreenReaderEnabled")
            << QVariant::fromValue(QDBusVariant(on));
        const QDBusMessage reply = program.call(set);
        EXPECT_NE(reply.type(), QDBusMessage::ErrorMessage) << reply.errorMessage().toStdString();
    };
    setReader(true);
    EXPECT_TRUE(within([&] { return signal.isBusy(); })) << "a screen reader was started";
    setReader(false);
    EXPECT_TRUE(within([&] { return !signal.isBusy(); }));

    launcher.terminate();
    launcher.waitForFinished();
    EXPECT_TRUE(within([&] { return !signal.isAvailable(); }));
    QDBusConnection::disconnectFromBus(QStringLiteral("reader"));
}

TEST(DBusPropertySignalWithoutBusTest, IsNotAvailable) {
    const QDBusConnection none =
        QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("none"));
    DBusPropertySignal signal(none, ScreenReaderEnabled());
    QCoreApplication::processEvents();
    EXPECT_FALSE(signal.isAvailable());
    EXPECT_FALSE(signal.isBusy());
}

} // namespace
} // namespace quorp::platform

#include "DBusPropertySignalTest.moc"
