#pragma once

namespace quorp::platform {

// The previous-instance test: at most one copy of the program per user.
class InstanceGuard {
public:
    virtual ~InstanceGuard() = default;
    // True when this process is now the one running copy; false when another copy already runs.
    virtual bool acquire() = 0;
};

} // namespace quorp::platform
