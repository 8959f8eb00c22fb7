#include "platform/qt/LockFileInstanceGuard.h"

#include <QtGlobal>

namespace quorp::platform {

LockFileInstanceGuard::LockFileInstanceGuard(const std::filesystem::path& lockPath) : lock_(lockPath) {}

bool LockFileInstanceGuard::acquire() {
    switch (lock_.acquire()) {
    case InstanceLock::State::Held:
        return true;
    case InstanceLock::State::HeldByAnother:
        return false;
    case InstanceLock::State::Unusable:
        break;
    }
    qWarning("Quorp cannot use its lock file %s (it is not a regular file of yours); it runs without it",
             lock_.path().c_str());
    return true;
}

} // namespace quorp::platform
