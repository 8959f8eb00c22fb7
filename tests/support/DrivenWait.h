#pragma once
#include "net/NetTimerSource.h"
#include "platform/EventPump.h"
#include "platform/qt/QtEventPump.h"
#include "tests/support/FakeClock.h"

#include <cstdint>
#include <functional>
#include <utility>

namespace quorp::testing {

// The waits' clock and NetTimer, driven by the pump: every pump lets the real events (sockets) run for a
// moment, calls `duringPump`, and then moves the clock on: by one NetTimer interval with a tick while
// NetTimer runs, by `idleStepMs` otherwise. `heldPumps` first pumps let no real events run, as if the
// connection took that long.
class DrivenWait final : public platform::EventPump, public FakeClock, public net::NetTimerSource {
public:
    DrivenWait() { ticks = 100'000; }
    void pumpEvents() override {
        ++pumps;
        if (heldPumps > 0) {
            --heldPumps;
        } else {
            real_.pumpEvents();
        }
        if (duringPump) duringPump();
        if (running_ && ticking) {
            advance(500);
            if (onTick_) onTick_();
        } else {
            advance(idleStepMs);
        }
    }
    void setHandler(std::function<void()> onTick) override { onTick_ = std::move(onTick); }
    void start() override { running_ = true; }
    void stop() override { running_ = false; }

    bool timerRunning() const { return running_; }

    int pumps = 0;
    int heldPumps = 0;
    bool ticking = true;
    std::uint32_t idleStepMs = 1000;
    std::function<void()> duringPump;

private:
    platform::QtEventPump real_{5};
    bool running_ = false;
    std::function<void()> onTick_;
};

} // namespace quorp::testing
