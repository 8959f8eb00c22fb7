#pragma once
#include <string>

namespace quorp::platform {

// The per-user entry that has the desktop session start the program when the user logs in.
class SessionAutostart {
public:
    virtual ~SessionAutostart() = default;
    // False where the desktop offers no such entry (no folder for it can be found).
    virtual bool isAvailable() const = 0;
    // Creates or replaces the entry so that it starts the program at `programPath` (a full path);
    // false when it could not be written.
    virtual bool enable(const std::string& programPath) = 0;
    // Removes the entry; true when there is none afterwards.
    virtual bool disable() = 0;
    virtual bool isEnabled() const = 0;
};

} // namespace quorp::platform
