#include "platform/qt/QtTrayIcon.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMenu>

namespace quorp::platform {

QtTrayIcon::QtTrayIcon(const QIcon& icon, QMenu* menu, QObject* parent)
    : QObject(parent), icon_(icon), menu_(menu) {
    // The tray shows the menu at the icon: a StatusNotifierItem host from the menu exported on the bus, and
    // Qt's XEmbed icon pops it up itself on a right click (and reports the click as Context, too). A host
    // that shows no exported menus (swaybar) asks the item for it instead, which reaches us as Context
    // with the menu still closed: onActivated opens it then.
    if (menu_) icon_.setContextMenu(menu_);
    connect(&icon_, &QSystemTrayIcon::activated, this, &QtTrayIcon::onActivated);
    retry_.setInterval(2000);
    connect(&retry_, &QTimer::timeout, this, &QtTrayIcon::retry);
}

void QtTrayIcon::add(const std::string& tip) {
    icon_.setToolTip(QString::fromUtf8(tip.c_str()));
    wanted_ = true;
    sawTray_ = QSystemTrayIcon::isSystemTrayAvailable();
    icon_.show();
    if (!sawTray_) retry_.start();
}

void QtTrayIcon::setTip(const std::string& tip) {
    icon_.setToolTip(QString::fromUtf8(tip.c_str()));
}

void QtTrayIcon::retry() {
    if (!wanted_) {
        retry_.stop();
        return;
    }
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        // The tray has just appeared: show the icon anew so it is embedded or registered there.
        sawTray_ = true;
        retry_.stop();
        icon_.hide();
        icon_.show();
    }
}

void QtTrayIcon::remove() {
    wanted_ = false;
    retry_.stop();
    icon_.hide();
}

bool QtTrayIcon::isShown() const {
    // Shown means in a tray that is there now: the icon wanted while no tray host runs is not.
    return icon_.isVisible() && QSystemTrayIcon::isSystemTrayAvailable();
}

void QtTrayIcon::showMenu() {
    if (menu_) menu_->popup(QCursor::pos());
}

void QtTrayIcon::setClickHandler(std::function<void(TrayButton, KeyModifiers)> handler) {
    handler_ = std::move(handler);
}

// Qt drops the position a StatusNotifierItem host asks for the menu at, so it opens at the pointer.
void QtTrayIcon::onActivated(QSystemTrayIcon::ActivationReason reason) {
    if (reason == QSystemTrayIcon::Context && menu_ && !menu_->isVisible()) showMenu();
    if (!handler_) return;
    const Qt::KeyboardModifiers keys = QGuiApplication::queryKeyboardModifiers();
    const KeyModifiers modifiers{keys.testFlag(Qt::ShiftModifier), keys.testFlag(Qt::ControlModifier),
                                 keys.testFlag(Qt::AltModifier), keys.testFlag(Qt::MetaModifier)};
    if (reason == QSystemTrayIcon::Trigger)
        handler_(TrayButton::Left, modifiers);
    else if (reason == QSystemTrayIcon::Context)
        handler_(TrayButton::Right, modifiers);
}

} // namespace quorp::platform
