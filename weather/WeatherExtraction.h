#pragma once
#include "weather/WeatherObservation.h"

#include <cstddef>
#include <optional>
#include <string_view>

namespace quorp::weather {

// An end marker found further than this many characters into the text searched makes the extraction fail:
// positions are held as 16-bit signed numbers.
inline constexpr std::size_t MaxEndMarkerPosition = 32767;

// Cuts the observation texts out of a raw reply (status line and headers included) by literal markers, in a
// fixed order; the sections must follow one another on the page in that order. Empty when the page does not
// have that shape: a section marker or an end marker missing, an end marker before its value's start or
// beyond MaxEndMarkerPosition. Works on views of `reply`: no copy of the page is made.
std::optional<WeatherObservation> ExtractWeather(std::string_view reply);

} // namespace quorp::weather
