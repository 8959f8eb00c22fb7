#pragma once
#include "platform/posix/SafeFile.h"

#include <filesystem>

namespace quorp::platform {

// The single-instance lock: an exclusive flock() on a lock file that holds the owner's process id on its
// first line. The system drops the lock when its owner ends, however it ends, so a lock file left by a copy
// that crashed is simply taken over. The file is opened safely (openForWriting: a regular file of the user's
// with one name, never a link, never waiting), and removed when the lock is let go.
class InstanceLock {
public:
    enum class State {
        Held,          // this process holds the lock
        HeldByAnother, // another process does
        Unusable,      // the lock file cannot be opened or locked: something else stands in its place
    };
    explicit InstanceLock(std::filesystem::path file) : path_(std::move(file)) {}
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    State acquire();
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
    FileHandle file_;
};

} // namespace quorp::platform
