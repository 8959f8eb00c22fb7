#pragma once
#include <functional>

namespace quorp::net {

// NetTimer: while started, calls its handler every NetTimerIntervalMs on the event thread. Behind an
// interface so that tests can drive the connect phase's 15 seconds instead of waiting for them.
class NetTimerSource {
public:
    virtual ~NetTimerSource() = default;
    virtual void setHandler(std::function<void()> onTick) = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
};

} // namespace quorp::net
