#include "platform/qt/SystemClock.h"

#include <ctime>

namespace quorp::platform {

// localtime_r reads the time zone once and then makes no system calls, unlike QDateTime, which looks at the
// zone file every time: this runs on every scheduler tick.
LocalTime SystemClock::localNow() const {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_wday + 1,
            local.tm_hour,        local.tm_min,     local.tm_sec};
}

std::uint32_t SystemClock::tickCountMs() const {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const std::uint64_t ms = std::uint64_t(now.tv_sec) * 1000u + std::uint64_t(now.tv_nsec) / 1000000u;
    return static_cast<std::uint32_t>(ms);
}

} // namespace quorp::platform
