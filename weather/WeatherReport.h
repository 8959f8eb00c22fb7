#pragma once
#include "settings/Settings.h"
#include "weather/WeatherObservation.h"

#include <string>
#include <string_view>

namespace quorp::weather {

// The seven weather settings, as stored (upper case).
struct WeatherSettings {
    std::string WQuorpStyle = "CHATTY";     // "CHATTY", "AVIATION", anything else: terse
    std::string Temperature = "FAHRENHEIT"; // "FAHRENHEIT", "CELSIUS", "OFF"; also the dew point's unit
    std::string Wind = "MPH";               // "MPH", "KPH", "KNOTS", "OFF"; also the visibility's wording
    std::string Pressure = "INHG";          // "INHG", "MILLIBARS", "HECTOPASCALS", "OFF"
    std::string Humidity = "ON";
    std::string DewPoint = "ON";
    std::string Visibility = "ON";

    static WeatherSettings From(const settings::Settings& settings);
};

// The sentence the character speaks for one observation. Pure text work: no failure, no side effect.
// Numbers are written with a period as the decimal point whatever the locale.
std::string ComposeWeatherReport(const WeatherObservation& observation, const WeatherSettings& settings,
                                 std::string_view siteName);

// The number rules of the report, open for tests.
// The decimal number at the start of the text (blanks ignored, an optional leading minus, a period as the
// decimal point); 0 when the text does not start with one.
double ValueOfText(std::string_view text);
// To the nearest whole number, halves to the even neighbour.
double RoundHalfEven(double value);
// The shortest decimal form: no exponent, no thousands separators, no trailing zeros, never "-0".
std::string NumberText(double value);

} // namespace quorp::weather
