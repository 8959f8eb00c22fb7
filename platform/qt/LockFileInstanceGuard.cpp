#include "platform/qt/LockFileInstanceGuard.h"

#include "platform/posix/InstanceLockPath.h"

namespace quorp::platform {

QString LockFileInstanceGuard::defaultLockPath() {
    return QString::fromStdString(InstanceLockPathFromEnvironment().string());
}

LockFileInstanceGuard::LockFileInstanceGuard() : LockFileInstanceGuard(defaultLockPath()) {}

LockFileInstanceGuard::LockFileInstanceGuard(const QString& lockPath)
    : lock_(std::make_unique<QLockFile>(lockPath)) {
    lock_->setStaleLockTime(0); // only a dead owner makes the lock stale, never its age
}

bool LockFileInstanceGuard::acquire() {
    return lock_->isLocked() || lock_->tryLock(0);
}

} // namespace quorp::platform
