#pragma once
#include "platform/BusySignal.h"
#include "platform/WindowTitles.h"
#include "platform/wayland/WaylandConnection.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct zwlr_foreign_toplevel_manager_v1;
struct zwlr_foreign_toplevel_handle_v1;

namespace quorp::platform {

// The windows of a wlroots compositor (sway and its kin), from its foreign toplevel list on a connection of
// its own: their titles, and as a busy sign whether the activated one is full screen. The compositor
// describes every window once and then reports each change; the reports arrive on Qt's event loop and are
// applied window by window as each batch is complete, so reading asks the compositor nothing.
//
// sway lists the X clients of its Xwayland server too, with their WM_CLASS class as app_id, so an X window
// may also be in the X server's list (which the window announcer, matching titles, does not mind). The
// program's own windows are left out of the titles: app_id "quorp", its native windows' desktop file name
// and its X windows' class, compared without regard to case.
class WlrForeignToplevels final : public WindowTitles, public BusySignal {
public:
    static constexpr const char* OwnAppId = "quorp";

    // `displayName` empty: the compositor named by $WAYLAND_DISPLAY.
    explicit WlrForeignToplevels(const std::string& displayName = {});
    ~WlrForeignToplevels() override;
    WlrForeignToplevels(const WlrForeignToplevels&) = delete;
    WlrForeignToplevels& operator=(const WlrForeignToplevels&) = delete;

    // False without a compositor, on one without the list, and once the compositor has closed the
    // connection or ended the list (then there are no titles and the sign does not hold).
    bool isAvailable() const override { return manager_ != nullptr && connection_.isOpen(); }
    const std::vector<std::string>& titles() override;
    std::uint64_t revision() const override { return revision_; }
    // True while the activated window is full screen.
    bool isBusy() const override;

    // The app_id whose windows are left out, in any case (OwnAppId unless a test says otherwise).
    void setOwnAppId(const std::string& appId);

private:
    friend struct ToplevelEvents; // the listeners of the compositor's reports
    struct Toplevel {
        WlrForeignToplevels* owner = nullptr;
        zwlr_foreign_toplevel_handle_v1* handle = nullptr;
        std::string title, appId; // as of the last completed batch
        bool activated = false, fullScreen = false;
        bool described = false; // its first batch is complete
        struct {
            std::string title, appId;
            bool activated = false, fullScreen = false;
        } pending;
    };

    void added(zwlr_foreign_toplevel_handle_v1* handle);
    void completed(Toplevel& toplevel);
    void closed(Toplevel& toplevel);
    void finished();
    void lost();

    WaylandConnection connection_;
    zwlr_foreign_toplevel_manager_v1* manager_ = nullptr;
    std::vector<std::unique_ptr<Toplevel>> toplevels_;
    std::vector<std::string> titles_;
    bool titlesStale_ = true;
    std::uint64_t revision_ = 1;
    std::string ownAppId_ = OwnAppId;
};

} // namespace quorp::platform
