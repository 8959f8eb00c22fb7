#include "platform/qt/LockFileInstanceGuard.h"

#include <unistd.h>

namespace quorp::platform {

QString LockFileInstanceGuard::defaultLockPath() {
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && access(runtime.constData(), W_OK) == 0)
        return QString::fromLocal8Bit(runtime) + QStringLiteral("/quorp.lock");
    return QStringLiteral("/tmp/quorp-%1.lock").arg(getuid());
}

LockFileInstanceGuard::LockFileInstanceGuard() : LockFileInstanceGuard(defaultLockPath()) {}

LockFileInstanceGuard::LockFileInstanceGuard(const QString& lockPath)
    : lock_(std::make_unique<QLockFile>(lockPath)) {
    lock_->setStaleLockTime(0); // only a dead owner makes the lock stale, never its age
}

bool LockFileInstanceGuard::acquire() { return lock_->isLocked() || lock_->tryLock(0); }

} // namespace quorp::platform
