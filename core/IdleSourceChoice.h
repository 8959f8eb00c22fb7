#pragma once
#include "platform/IdleSource.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace quorp::core {

// The desktop's idle sources the program knows; a null one is left out.
struct IdleSources {
    const platform::IdleSource* wayland = nullptr;     // the compositor's idle notification protocol
    const platform::IdleSource* mutter = nullptr;      // GNOME's idle monitor on the session bus
    const platform::IdleSource* screenSaver = nullptr; // the screen saver service's session idle time
    const platform::IdleSource* x11 = nullptr;         // the X server's screen-saver extension
};

// The order the sources are tried in. In a Wayland session (WAYLAND_DISPLAY set) the compositor's own word
// comes first and the X server's last: under Xwayland the X server sees only the input of X clients. Else
// the X server's, then the desktop's services.
std::vector<const platform::IdleSource*> IdleSourceOrder(bool waylandSession, const IdleSources& sources);

// The first of its sources that is available answers; the choice is made afresh on every question, so a
// source that appears later (a shell that starts after the program) or goes away is followed. The sources'
// isAvailable() are cheap reads of what they last heard. Available when any source is.
class FirstAvailableIdleSource final : public platform::IdleSource {
public:
    explicit FirstAvailableIdleSource(std::vector<const platform::IdleSource*> sources);

    bool isAvailable() const override;
    // From the first available source that knows it; none when no source does.
    std::optional<std::uint32_t> lastInputTick() const override;
    // The source that answers now, or null.
    const platform::IdleSource* chosen() const;

private:
    std::vector<const platform::IdleSource*> sources_;
};

} // namespace quorp::core
