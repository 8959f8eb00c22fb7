#pragma once
#include "platform/InstanceGuard.h"

#include <QLockFile>
#include <QString>
#include <memory>

namespace quorp::platform {

// One copy per user: a lock file in the user's runtime folder holding the owner's process id. A lock left
// by a crashed copy is recognised as stale and taken over.
class LockFileInstanceGuard final : public InstanceGuard {
public:
    LockFileInstanceGuard(); // the usual place: $XDG_RUNTIME_DIR/quorp.lock, else /tmp/quorp-<uid>.lock
    explicit LockFileInstanceGuard(const QString& lockPath);
    bool acquire() override;
    static QString defaultLockPath();

private:
    std::unique_ptr<QLockFile> lock_;
};

} // namespace quorp::platform
