#pragma once
#include "platform/EventPump.h"

#include <functional>

namespace quorp::testing {

// An event pump with no events of its own: counts the pumps and runs `onPump`, the handler a test lets
// arrive during a wait.
struct FakePump : platform::EventPump {
    int pumps = 0;
    std::function<void()> onPump;
    void pumpEvents() override {
        ++pumps;
        if (onPump) onPump();
    }
};

} // namespace quorp::testing
