#pragma once
#include "platform/BusySignal.h"

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace quorp::platform {

// A boolean property of a service on the session bus, followed through its PropertiesChanged signal (and
// read afresh whenever the service changes hands). Holds while the property is true. Never starts the
// service: a desktop that does not run it, or whose service lacks the property, does not offer the sign.
class DBusPropertySignal final : public QObject, public BusySignal {
    Q_OBJECT
public:
    struct Property {
        QString service, path, interface, name;
    };
    DBusPropertySignal(const QDBusConnection& bus, Property property, QObject* parent = nullptr);

    bool isAvailable() const override { return available_; }
    bool isBusy() const override { return available_ && value_; }

private slots:
    void onPropertiesChanged(const QString& interface, const QVariantMap& changed,
                             const QStringList& invalidated);

private:
    void read();

    QDBusConnection bus_;
    Property property_;
    QDBusServiceWatcher watcher_;
    bool available_ = false;
    bool value_ = false;
};

// The desktop's notifications held back ("do not disturb"), where its notification service offers it.
inline DBusPropertySignal::Property NotificationsInhibited() {
    return {QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
            QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Inhibited")};
}

// A screen reader running, as the accessibility bus reports it.
inline DBusPropertySignal::Property ScreenReaderEnabled() {
    return {QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
            QStringLiteral("org.a11y.Status"), QStringLiteral("ScreenReaderEnabled")};
}

} // namespace quorp::platform
