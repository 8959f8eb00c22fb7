#pragma once
#include "platform/Clock.h"

#include <QElapsedTimer>

namespace quorp::platform {

// The local wall clock and a monotonic millisecond tick count that wraps like a 32-bit counter.
class SystemClock final : public Clock {
public:
    LocalTime localNow() const override;
    std::uint32_t tickCountMs() const override;
};

} // namespace quorp::platform
