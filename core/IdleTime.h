#pragma once
#include "platform/Clock.h"
#include "platform/IdleSource.h"

#include <cstdint>

namespace quorp::core {

// How long the user has left keyboard and mouse alone.
struct IdleState {
    std::int32_t IdleSeconds = 0; // whole seconds since the last input anywhere on the desktop
    bool UserIdle = false;        // IdleSeconds is 1 or more (about half a second without input)
    bool Known = false;           // the desktop told when the last input was
};

// Whole seconds between two millisecond tick counts of a counter that wraps after 2^32 ms. The difference
// is taken modulo 2^32, so a wrap between the two readings costs nothing. The seconds are rounded first to
// two decimals and then to a whole number, both times with halves going to the even neighbour; the
// arithmetic is done on whole milliseconds, so the result is exact (0.505 s gives 0, 0.506 s gives 1,
// 1.5 s gives 2, 2.5 s gives 2).
std::int32_t IdleSecondsBetween(std::uint32_t lastInputTick, std::uint32_t nowTick);

// Reads the desktop's last input and the clock and returns the idle state.
//
// When the desktop cannot tell when the user last touched the keyboard or the mouse (no idle source at all,
// as on a Wayland session whose compositor offers none of the idle interfaces), the user counts as active:
// with the "only while idle" setting the character then says nothing by itself. The other choice, idle time
// counted from the program's start, had the user idle after the first second for good, and the character
// talked at the configured interval while the user was typing; silence is the lesser harm, and the
// scheduler writes why into the error log.
IdleState UpdateIdleTime(const platform::Clock& clock, const platform::IdleSource& source);

} // namespace quorp::core
