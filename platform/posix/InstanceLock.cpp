#include "platform/posix/InstanceLock.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>

namespace quorp::platform {

InstanceLock::~InstanceLock() {
    // Removed while still locked, so that a copy starting now either locked the old file before (and then
    // finds it gone and starts over) or creates a new one.
    if (file_.valid()) ::unlink(path_.c_str());
}

InstanceLock::State InstanceLock::acquire() {
    if (file_.valid()) return State::Held;
    for (int attempt = 0; attempt < 10; ++attempt) {
        OpenedFile opened = openForWriting(path_, {O_RDWR | O_CREAT, 0600, true});
        if (!opened) return State::Unusable;
        if (::flock(opened.file.get(), LOCK_EX | LOCK_NB) != 0)
            return errno == EWOULDBLOCK ? State::HeldByAnother : State::Unusable;
        // The owner before us may have removed the file between our opening and our locking it.
        struct stat named {};
        if (::lstat(path_.c_str(), &named) != 0 || named.st_dev != opened.status.st_dev ||
            named.st_ino != opened.status.st_ino)
            continue;
        const std::string line = std::to_string(::getpid()) + "\n";
        if (::ftruncate(opened.file.get(), 0) != 0 ||
            ::pwrite(opened.file.get(), line.data(), line.size(), 0) != static_cast<ssize_t>(line.size()))
            return State::Unusable;
        file_ = std::move(opened.file);
        return State::Held;
    }
    return State::Unusable;
}

} // namespace quorp::platform
