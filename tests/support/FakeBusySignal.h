#pragma once
#include "platform/BusySignal.h"

namespace quorp::testing {

// A sign of a busy user that a test raises and lowers.
struct FakeBusySignal final : platform::BusySignal {
    bool available = true;
    bool busy = false;
    bool isAvailable() const override { return available; }
    bool isBusy() const override { return busy; }
};

} // namespace quorp::testing
