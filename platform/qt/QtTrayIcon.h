#pragma once
#include "platform/TrayIcon.h"

#include <QIcon>
#include <QObject>
#include <QSystemTrayIcon>
#include <QTimer>

class QMenu;

namespace quorp::platform {

// The notification-area icon on QSystemTrayIcon (StatusNotifierItem or XEmbed). While the icon should be
// shown but the desktop has no tray yet, it looks again every few seconds, so a tray that starts after
// the program still gets the icon. The menu is handed to the tray, which opens it at the icon on a right
// click; a tray that asks the icon for its menu instead gets it at the pointer, and so does showMenu().
class QtTrayIcon final : public QObject, public TrayIcon {
    Q_OBJECT
public:
    QtTrayIcon(const QIcon& icon, QMenu* menu, QObject* parent = nullptr);
    void add(const std::string& tip) override;
    void setTip(const std::string& tip) override;
    void remove() override;
    bool isShown() const override;
    void showMenu() override;
    void setClickHandler(std::function<void(TrayButton, KeyModifiers)> handler) override;

private:
    void onActivated(QSystemTrayIcon::ActivationReason reason);
    void retry();

    QSystemTrayIcon icon_;
    QMenu* menu_;
    QTimer retry_;
    bool wanted_ = false;
    bool sawTray_ = false;
    std::function<void(TrayButton, KeyModifiers)> handler_;
};

} // namespace quorp::platform
