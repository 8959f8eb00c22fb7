#pragma once
#include "platform/InstanceGuard.h"
#include "platform/posix/InstanceLock.h"

#include <filesystem>

namespace quorp::platform {

// One copy per user: the instance lock (InstanceLock) in the user's private runtime folder, or in the
// program's folder (InstanceLockPath). A lock file that cannot be used (something else stands in its place)
// is reported on standard error and the program runs without the lock, rather than not at all.
class LockFileInstanceGuard final : public InstanceGuard {
public:
    explicit LockFileInstanceGuard(const std::filesystem::path& lockPath);
    bool acquire() override;

private:
    InstanceLock lock_;
};

} // namespace quorp::platform
