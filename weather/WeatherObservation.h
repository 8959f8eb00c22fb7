#pragma once
#include <string>

namespace quorp::weather {

// The texts cut from one weather page, in the case found on the page unless said otherwise. The site gives
// its figures in degrees Fahrenheit, miles per hour, inches of mercury and miles.
struct WeatherObservation {
    std::string Location;        // the page title before the word "weather"
    std::string Conditions;      // the sky condition, untrimmed
    std::string TemperatureText; // lower-cased, "&deg;f" removed, trimmed
    std::string WindText;        // trimmed
    std::string HumidityText;    // trimmed
    std::string PressureText;    // "&nbsp;in." and every blank removed
    std::string DewPointText;    // "Dew Point:  " and "&deg;F" removed, trimmed
    std::string VisibilityText;  // every ".0" removed, not trimmed

    bool operator==(const WeatherObservation&) const = default;
};

} // namespace quorp::weather
