#include "platform/qt/SystemClock.h"

#include <QDateTime>
#include <ctime>

namespace quorp::platform {

LocalTime SystemClock::localNow() const {
    const QDateTime now = QDateTime::currentDateTime();
    const QDate date = now.date();
    const QTime time = now.time();
    // Qt counts Monday as 1 and Sunday as 7; the program counts Sunday as 1.
    return {date.year(), date.month(), date.day(), date.dayOfWeek() % 7 + 1, time.hour(), time.minute(),
            time.second()};
}

std::uint32_t SystemClock::tickCountMs() const {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const std::uint64_t ms = std::uint64_t(now.tv_sec) * 1000u + std::uint64_t(now.tv_nsec) / 1000000u;
    return static_cast<std::uint32_t>(ms);
}

} // namespace quorp::platform
