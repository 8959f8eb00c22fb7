#pragma once
#include <functional>
#include <string>

namespace quorp::platform {

enum class TrayButton { Left, Right };
struct KeyModifiers {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    bool meta = false;
};

// The icon in the notification area. Clicks arrive through the handler given to setClickHandler; the menu
// is the tray's own to open on a right click (at the icon), which then reaches the handler as well.
class TrayIcon {
public:
    virtual ~TrayIcon() = default;
    virtual void add(const std::string& tip) = 0; // idempotent; retries on its own while no tray exists yet
    virtual void setTip(const std::string& tip) = 0; // shown or not
    virtual void remove() = 0;
    // In a tray that is there now; not while the icon waits for a tray host to appear.
    virtual bool isShown() const = 0;
    virtual void showMenu() = 0; // the pop-up menu at the pointer, when the program opens it itself
    virtual void setClickHandler(std::function<void(TrayButton, KeyModifiers)> handler) = 0;
};

} // namespace quorp::platform
