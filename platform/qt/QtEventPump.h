#pragma once
#include "platform/EventPump.h"

#include <QTimer>

namespace quorp::platform {

// Runs the pending Qt events, blocking until one arrives; a short wake-up timer bounds the block so the
// caller's condition is looked at again soon even when nothing happens.
class QtEventPump final : public EventPump {
public:
    explicit QtEventPump(int maxBlockMs = 20);
    void pumpEvents() override;
    void runPendingEvents() override;

private:
    QTimer wake_;
};

} // namespace quorp::platform
