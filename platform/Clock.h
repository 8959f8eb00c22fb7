#pragma once
#include <cstdint>

namespace quorp::platform {

// Local wall-clock time broken into fields, as the time and date texts read it.
struct LocalTime {
    int year = 2000;
    int month = 1;   // 1..12
    int day = 1;     // 1..31
    int weekday = 1; // 1 = Sunday .. 7 = Saturday
    int hour = 0;    // 0..23
    int minute = 0;
    int second = 0;
};

// The program's one source of time, injected so tests can drive it.
class Clock {
public:
    virtual ~Clock() = default;
    virtual LocalTime localNow() const = 0;
    // Milliseconds since an arbitrary start; wraps around after 2^32 ms like the platform tick count.
    virtual std::uint32_t tickCountMs() const = 0;
};

} // namespace quorp::platform
