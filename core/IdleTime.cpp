/*
 * Turns the desktop's last-input tick and the clock's tick into whole idle seconds, and leaves the
 * state unknown and active when the desktop cannot tell.
 */
#include "core/IdleTime.h"

namespace quorp::core {

namespace {

// value / divisor rounded to the nearest whole number, halves to the even neighbour (value >= 0).
std::uint64_t divideRoundingHalfToEven(std::uint64_t value, std::uint64_t divisor) {
    const std::uint64_t quotient = value / divisor;
    const std::uint64_t twiceRemainder = 2 * (value % divisor);
    // Rounds up past the half, and at exactly half only when the quotient is odd: 25/10 gives 2
    // (2*5 == 10, 2 even), 35/10 gives 4.
    if (twiceRemainder > divisor || (twiceRemainder == divisor && quotient % 2 == 1)) return quotient + 1;
    return quotient;
}

} // namespace

std::int32_t IdleSecondsBetween(std::uint32_t lastInputTick, std::uint32_t nowTick) {
    const std::uint32_t elapsedMs = nowTick - lastInputTick; // modulo 2^32
    // 505 ms gives 50 hundredths, then 50/100 ties down to 0; 506 ms gives 51, then 1.
    const std::uint64_t hundredths = divideRoundingHalfToEven(elapsedMs, 10);
    return static_cast<std::int32_t>(divideRoundingHalfToEven(hundredths, 100));
}

IdleState UpdateIdleTime(const platform::Clock& clock, const platform::IdleSource& source) {
    IdleState state;
    if (!source.isAvailable()) return state;
    const auto lastInput = source.lastInputTick();
    // No reading leaves Known false and UserIdle false.
    if (!lastInput) return state;
    state.Known = true;
    state.IdleSeconds = IdleSecondsBetween(*lastInput, clock.tickCountMs());
    state.UserIdle = state.IdleSeconds >= 1;
    return state;
}

} // namespace quorp::core
