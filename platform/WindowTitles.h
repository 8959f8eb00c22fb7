#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace quorp::platform {

// The titles of the desktop's top-level windows (the window manager's client list), without the
// program's own windows. An implementation keeps the list up to date from the desktop's change reports,
// so reading it costs no round trip to the display server.
class WindowTitles {
public:
    virtual ~WindowTitles() = default;
    // False when there is no desktop to ask (no display, or no connection to it).
    virtual bool isAvailable() const = 0;
    // The titles as UTF-8, one per window, in no particular order; windows without a title are left out.
    virtual const std::vector<std::string>& titles() = 0;
    // Changes whenever the list of titles may have changed, so that a reader can keep what it derived from
    // the last list until then.
    virtual std::uint64_t revision() const = 0;
};

} // namespace quorp::platform
