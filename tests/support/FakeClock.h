#pragma once
// A clock for tests: it stands still until the test sets or moves it.
#include "platform/Clock.h"

#include <chrono>
#include <cstdint>

namespace quorp::testing {

// `now` and `ticks` may be set freely; advance() moves both together as time passing does, carrying the
// milliseconds into the local time's seconds and on through the calendar. The tick count wraps like the
// platform's.
struct FakeClock : platform::Clock {
    static constexpr long long MsPerDay = 24LL * 60 * 60 * 1000;

    platform::LocalTime now{2008, 6, 3, 3, 14, 5, 0}; // Tuesday, 3 June 2008, 14:05:00
    int millisecond = 0;                              // below now.second
    std::uint32_t ticks = 1000;

    platform::LocalTime localNow() const override { return now; }
    std::uint32_t tickCountMs() const override { return ticks; }

    // Milliseconds since the local midnight.
    long long msOfDay() const {
        return ((now.hour * 60LL + now.minute) * 60 + now.second) * 1000 + millisecond;
    }
    // Sets the local time of day (ms since midnight, below a day), keeping the date and the tick count.
    void setTimeOfDay(long long ms) {
        now.hour = static_cast<int>(ms / 3600000);
        now.minute = static_cast<int>(ms / 60000 % 60);
        now.second = static_cast<int>(ms / 1000 % 60);
        millisecond = static_cast<int>(ms % 1000);
    }
    void advance(std::uint32_t ms) {
        ticks += ms;
        const long long total = msOfDay() + ms;
        setTimeOfDay(total % MsPerDay);
        if (total < MsPerDay) return;
        using namespace std::chrono;
        const sys_days date = sys_days(year_month_day(year(now.year), month(static_cast<unsigned>(now.month)),
                                                      day(static_cast<unsigned>(now.day)))) +
                              days(total / MsPerDay);
        const year_month_day moved(date);
        now.year = static_cast<int>(moved.year());
        now.month = static_cast<int>(static_cast<unsigned>(moved.month()));
        now.day = static_cast<int>(static_cast<unsigned>(moved.day()));
        now.weekday = static_cast<int>(weekday(date).c_encoding()) + 1;
    }
};

} // namespace quorp::testing
