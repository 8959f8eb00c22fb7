#pragma once
#include "birdrace/BirdRace.h"

#include <functional>
#include <memory>
#include <vector>

namespace quorp::birdrace::testing {

// A random source that hands out the given values in turn, round and round.
inline std::function<double()> script(std::vector<double> values) {
    auto at = std::make_shared<std::size_t>(0);
    return [values = std::move(values), at] { return values[(*at)++ % values.size()]; };
}

// A lane of the given bird at x, flying out or back.
inline Lane lane(const char* name, int x, bool returning, int number) {
    return Lane{name, SpeedOf(name), x, LaneHeight * (number - 1), returning};
}

} // namespace quorp::birdrace::testing
