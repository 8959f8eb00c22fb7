#pragma once
#include <string>

namespace quorp::weather {

// One observation as the report reads it: texts in UTF-8, in the case found on the page unless said
// otherwise. Figures are in degrees Fahrenheit, miles per hour, inches of mercury and miles, whatever the
// source; a source that gives other units writes them in these forms.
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
