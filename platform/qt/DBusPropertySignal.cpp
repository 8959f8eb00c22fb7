#include "platform/qt/DBusPropertySignal.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace quorp::platform {

namespace {
const QString PropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
}

DBusPropertySignal::DBusPropertySignal(const QDBusConnection& bus, Property property, QObject* parent)
    : QObject(parent), bus_(bus), property_(std::move(property)),
      watcher_(property_.service, bus, QDBusServiceWatcher::WatchForOwnerChange) {
    if (!bus_.isConnected()) return;
    connect(&watcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& owner) {
                available_ = value_ = false;
                if (!owner.isEmpty()) read();
            });
    bus_.connect(property_.service, property_.path, PropertiesInterface, QStringLiteral("PropertiesChanged"),
                 this, SLOT(onPropertiesChanged(QString, QVariantMap, QStringList)));
    read();
}

// Asked without starting the service; a service that is not running, or answers with an error, leaves the
// sign unavailable.
void DBusPropertySignal::read() {
    QDBusMessage get = QDBusMessage::createMethodCall(property_.service, property_.path, PropertiesInterface,
                                                      QStringLiteral("Get"));
    get << property_.interface << property_.name;
    get.setAutoStartService(false);
    auto* pending = new QDBusPendingCallWatcher(bus_.asyncCall(get), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
        call->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *call;
        if (reply.isError()) {
            available_ = value_ = false;
            return;
        }
        const QVariant value = reply.value().variant();
        available_ = value.metaType().id() == QMetaType::Bool;
        value_ = available_ && value.toBool();
    });
}

void DBusPropertySignal::onPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                             const QStringList& invalidated) {
    if (interface != property_.interface) return;
    if (const auto found = changed.constFind(property_.name); found != changed.constEnd()) {
        available_ = found->metaType().id() == QMetaType::Bool;
        value_ = available_ && found->toBool();
    } else if (invalidated.contains(property_.name)) {
        read();
    }
}

} // namespace quorp::platform
