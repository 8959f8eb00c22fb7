#pragma once

namespace quorp::platform {

// "Let pending events run": the waits of the program call this in a loop. An implementation blocks until
// at least one event has arrived or a short timeout has passed, so such a loop never spins.
class EventPump {
public:
    virtual ~EventPump() = default;
    virtual void pumpEvents() = 0;
    // Lets the events already waiting run and returns without waiting for more; for loops whose other step
    // blocks on its own.
    virtual void runPendingEvents() { pumpEvents(); }
};

} // namespace quorp::platform
