/*
 * Checks that FakeClock::advance moves the wrapping 32-bit tick count, the time of day and the
 * local date by the same number of milliseconds. The cases cross a second, a minute, midnight, the
 * end of a leap-year February and the end of a year, weekday included.
 */
#include "tests/support/FakeClock.h"

#include <gtest/gtest.h>

namespace quorp::testing {
namespace {

TEST(FakeClockTest, AdvanceMovesTicksAndLocalTimeTogetherThroughTheCalendar) {
    // Weekdays run from 1 for Sunday to 7 for Saturday, as the year-end case shows. Its advance of
    // 86,400,005 ms is a full day plus 5 ms, so starting at 0 ms of the day it lands 5 ms into the
    // next day, which is also a new year.
    struct Case {
        const char* name;
        platform::LocalTime from;
        long long fromMsOfDay;
        std::uint32_t ms;
        platform::LocalTime to; // its time of day is left out: `toMsOfDay` holds it
        long long toMsOfDay;
    } cases[] = {
        {"within a second", {2008, 6, 3, 3}, 1000, 900, {2008, 6, 3, 3}, 1900},
        {"into the next minute", {2008, 6, 3, 3}, 59'950, 100, {2008, 6, 3, 3}, 60'050},
        {"past midnight", {2008, 6, 3, 3}, FakeClock::MsPerDay - 50, 100, {2008, 6, 4, 4}, 50},
        {"past the end of February in a leap year",
         {2008, 2, 29, 6},
         FakeClock::MsPerDay - 1,
         1,
         {2008, 3, 1, 7},
         0},
        {"past the end of a year, Saturday to Sunday",
         {2011, 12, 31, 7},
         0,
         86'400'000u + 5,
         {2012, 1, 1, 1},
         5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeClock clock;
        clock.now = c.from;
        clock.setTimeOfDay(c.fromMsOfDay);
        clock.ticks = 0xFFFFFFFFu - 10; // the tick count wraps on the way
        clock.advance(c.ms);
        // Ticks start 11 below 2^32, so advancing 900 ms wraps them to 900 - 11 = 889. The
        // unsigned subtraction in the expected value wraps the same way, which keeps the check
        // right when ms is below 11 and no wrap happens.
        EXPECT_EQ(clock.tickCountMs(), c.ms - 11);
        EXPECT_EQ(clock.msOfDay(), c.toMsOfDay);
        const platform::LocalTime now = clock.localNow();
        EXPECT_EQ(now.year, c.to.year);
        EXPECT_EQ(now.month, c.to.month);
        EXPECT_EQ(now.day, c.to.day);
        EXPECT_EQ(now.weekday, c.to.weekday);
    }
}

} // namespace
} // namespace quorp::testing
