#pragma once
#include <string>

namespace quorp::platform {

// What of the session's environment decides how the program reaches the display.
struct DisplaySession {
    std::string qtPlatform;     // $QT_QPA_PLATFORM: the user's own choice
    std::string display;        // $DISPLAY: an X server (Xwayland in a Wayland session)
    std::string waylandDisplay; // $WAYLAND_DISPLAY
    std::string sessionType;    // $XDG_SESSION_TYPE
};

// True in a Wayland session: a compositor's socket is named, or the session says so.
bool IsWaylandSession(const DisplaySession& session);

// The Qt platform plugin to ask for, or "" to leave the choice to Qt.
//
// In a Wayland session with Xwayland, the program runs as an X client: a Wayland client may not place its
// own window, keep it above the others or refuse the focus, so the character would land wherever the
// compositor puts new windows (full screen and tiled on sway, centred with the focus taken on KDE). As an
// X client its borderless window keeps its corner on every desktop. A user who set QT_QPA_PLATFORM keeps
// that choice, and without Xwayland Qt chooses as usual.
std::string QtPlatformFor(const DisplaySession& session);

// The same for this process's environment.
DisplaySession DisplaySessionFromEnvironment();

} // namespace quorp::platform
