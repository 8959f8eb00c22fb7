#pragma once
#include "platform/Clock.h"
#include "platform/IdleSource.h"

#include <cstdint>

namespace quorp::core {

// How long the user has left keyboard and mouse alone.
struct IdleState {
    std::int32_t IdleSeconds = 0; // whole seconds since the last input anywhere on the desktop
    bool UserIdle = false;        // IdleSeconds is 1 or more (about half a second without input)
};

// Whole seconds between two millisecond tick counts of a counter that wraps after 2^32 ms. The difference
// is taken modulo 2^32, so a wrap between the two readings costs nothing. The seconds are rounded first to
// two decimals and then to a whole number, both times with halves going to the even neighbour; the
// arithmetic is done on whole milliseconds, so the result is exact (0.505 s gives 0, 0.506 s gives 1,
// 1.5 s gives 2, 2.5 s gives 2).
std::int32_t IdleSecondsBetween(std::uint32_t lastInputTick, std::uint32_t nowTick);

// Reads the desktop's last input and the clock and returns the idle state.
//
// When the desktop cannot tell when the user last touched the keyboard or the mouse (no X server, or one
// without the screen-saver extension, as under a pure Wayland session), the idle time is counted from
// `fallbackLastInputTick`, the moment the program started: after its first second the user counts as idle
// for good. The other choice, the user never idle, would make the "only while idle" setting silence the
// character for the whole run (no random phrase, no hourly time, no weather report) with nothing to show
// why; speaking at the configured interval as if the setting were off is the lesser surprise.
IdleState UpdateIdleTime(const platform::Clock& clock, const platform::IdleSource& source,
                         std::uint32_t fallbackLastInputTick);

} // namespace quorp::core
