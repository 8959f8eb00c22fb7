// The spoken weather report, worded from one observation and the weather settings.
#include "weather/WeatherReport.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <functional>
#include <locale>
#include <string>
#include <vector>

namespace quorp::weather {
namespace {

// Every report in this file is composed with this site name, and the opening below shows it spoken
// in the greeting. The location's trailing blank ends up just before the period, which gives "IL
// .".
constexpr const char* Site = "Windvane";
const std::string Opening = "Here is the Windvane Weather Report for Springfield, IL .  ";

// The baseline observation, which each variation copies and then changes. In order, the values are
// location, conditions, temperature in Fahrenheit, wind text, humidity, pressure in inches of
// mercury, dew point in Fahrenheit and visibility.
WeatherObservation springfield() {
    return {"Springfield, IL ", "Partly Cloudy", "72", "From NW at 10 mph", "45%", "30.12", "50", "10 miles"};
}

// The baseline settings: the CHATTY style, then the temperature, wind and pressure units, then
// three switches. The all-off test turns those switches off together with the units.
WeatherSettings chatty() {
    return {"CHATTY", "FAHRENHEIT", "MPH", "INHG", "ON", "ON", "ON"};
}

// Worked conversions behind the expected texts: 72 F is (72-32)*5/9 = 22.2 C, spoken as 22, and
// the 50 F dew point is 10 C. 10 mph is 8.69 knots, spoken as 9, or 16.09 km/h, spoken as 16.
// 30.12 inHg is about 1019.98 millibars or hectopascals. 10 miles of visibility is 16 kilometers.
TEST(WeatherReport, WorkedExamplesWordForWord) {
    struct Case {
        WeatherSettings settings;
        std::string afterOpening;
    } cases[] = {
        {chatty(),
         "Current conditions, Partly Cloudy, it's warm,  with a temperature of 72 degrees fahrenheit, "
         "there is a light wind from the north west at 10 miles per hour, humidity is 45%, the current "
         "barometric pressure is 30.12 inches of mercury, the current dew point is 50 degrees "
         "fahrenheit. visibility is 10 miles."},
        {{"AVIATION", "CELSIUS", "KNOTS", "MILLIBARS", "ON", "ON", "ON"},
         "The sky condition is Partly Cloudy, the ground level temperature is 22 degrees celsius, the wind "
         "is "
         "from the north west at 9 knots, humidity is 45%, altimeter setting is 1019.98, dew point is 10 "
         "degrees "
         "celsius. visibility is 10  statute miles."},
        {{"TERSE", "CELSIUS", "KPH", "HECTOPASCALS", "ON", "ON", "ON"},
         "Partly Cloudy, the temperature is 22 degrees celsius, the wind is from the north west at 16 "
         "kilometers "
         "per hour, humidity is 45%, barometer is 1019.98, dew point is 10 degrees celsius. visibility is 16 "
         "kilometers."},
    };
    // Streaming the style into the failure message names the case that failed.
    for (const Case& c : cases)
        EXPECT_EQ(ComposeWeatherReport(springfield(), c.settings, Site), Opening + c.afterOpening)
            << c.settings.WQuorpStyle;
}

// Writes one report with a changed observation and settings; the tests look for the piece they are about.
struct Variation {
    // Printed with the report when a check fails, so the failing variation can be found.
    std::string what;
    // Applied to fresh copies of the baseline observation and settings, so one variation never
    // leaks into the next.
    std::function<void(WeatherObservation&, WeatherSettings&)> change;
    std::string expected;    // a piece of the report
    // Left empty when nothing has to be missing.
    std::string absent = {}; // a piece that must not be in it
};

// Each variation is checked by substring, not by whole report. One expected piece can therefore
// pin down one item without restating the rest of the sentence.
void checkVariations(const std::vector<Variation>& variations) {
    for (const Variation& v : variations) {
        WeatherObservation observation = springfield();
        WeatherSettings settings = chatty();
        // The change must come before composing; the report is built only from the changed copies.
        v.change(observation, settings);
        const std::string report = ComposeWeatherReport(observation, settings, Site);
        EXPECT_NE(report.find(v.expected), std::string::npos) << v.what << "\n  report: " << report;
        // The empty case is skipped because std::string::find of an empty string returns 0, not
        // npos. Without this guard, every variation without an absent piece would fail.
        if (!v.absent.empty()) {
            EXPECT_EQ(report.find(v.absent), std::string::npos) << v.what << "\n  report: " << report;
        }
    }
}

// The values sit on both sides of each band edge. 0 is still dangerously cold while 0.5 is very
// cold, 32 is very cold while 33 is cold, and 90 is hot while 90.5 is dangerously hot. So each
// band includes its upper bound.
TEST(WeatherReport, TemperatureBandsAndTheirEdges) {
    std::vector<Variation> variations;
    const std::pair<const char*, const char*> bands[] = {
        {"-40", "dangerously cold"},
        {"0", "dangerously cold"},
        {"0.5", "very cold"},
        {"32", "very cold"},
        {"33", "cold"},
        {"50", "cold"},
        {"51", "chilly"},
        {"60", "chilly"},
        {"61", "warm"},
        {"80", "warm"},
        {"81", "hot"},
        {"90", "hot"},
        {"90.5", "dangerously hot"},
    };
    // The expected piece starts at "Cloudy, it's", which shows the band follows the conditions
    // directly. It also keeps the two blanks before "with".
    for (const auto& [temperature, band] : bands)
        variations.push_back({std::string("temperature ") + temperature,
                              [t = std::string(temperature)](WeatherObservation& o, WeatherSettings&) {
                                  o.TemperatureText = t;
                              },
                              std::string("Cloudy, it's ") + band + ",  with a temperature of "});
    // Each value is checked against its band.
    checkVariations(variations);
}

// The edges checked here: 3 is barely any wind, 4 to 6 a slight breeze, 10 a light wind, 11 and 20
// blowing, 40 strong and 41 dangerous. A speed of 0 leaves the speed out and keeps only "at ,".
TEST(WeatherReport, WindBandsAndTheirEdges) {
    std::vector<Variation> variations;
    const std::pair<const char*, const char*> bands[] = {
        {"0", " the wind is from the north west at ,"},
        {"3", " there is barely any wind at all, just a bit from the north west at 3 miles per hour,"},
        {"4", " there is a slight breeze from"},
        {"6", " there is a slight breeze from"},
        {"10", " there is a light wind from"},
        {"11", " the wind is blowing from"},
        {"20", " the wind is blowing from"},
        {"40", " there is a strong wind blowing from"},
        {"41", " dangerous winds are blowing from the north west at 41 miles per hour,"},
    };
    for (const auto& [speed, piece] : bands)
        variations.push_back({std::string("wind ") + speed,
                              [s = std::string(speed)](WeatherObservation& o, WeatherSettings&) {
                                  // The text keeps the page's "From <letters> at <speed> mph"
                                  // shape, with only the speed changed.
                                  o.WindText = "From NW at " + s + " mph";
                              },
                              piece});
    // Each speed is checked against its wording.
    checkVariations(variations);
}

// In Fahrenheit, 3 and 5 get "plus" but 6 does not, 0 gets neither sign, and negatives get
// "minus". In Celsius, 40 F is 4.4 and becomes "plus 4". 31.5 F is -0.28 and rounds to 0 without
// "minus". -5 F is -20.56 and rounds to -21.
TEST(WeatherReport, SignsInFahrenheitAndCelsius) {
    // Builds a change that sets both the temperature text and the temperature unit.
    auto temperature = [](std::string text, std::string unit) {
        return [=](WeatherObservation& o, WeatherSettings& s) {
            o.TemperatureText = text;
            s.Temperature = unit;
        };
    };
    checkVariations({
        {"3 F", temperature("3", "FAHRENHEIT"), "of plus 3 degrees fahrenheit,"},
        {"5 F", temperature("5", "FAHRENHEIT"), "of plus 5 degrees fahrenheit,"},
        {"6 F", temperature("6", "FAHRENHEIT"), "of 6 degrees fahrenheit,"},
        {"0 F", temperature("0", "FAHRENHEIT"), "of 0 degrees fahrenheit,", "plus"},
        {"-5 F", temperature("-5", "FAHRENHEIT"), "of minus 5 degrees fahrenheit,"},
        {"40 F in C", temperature("40", "CELSIUS"), "of plus 4 degrees celsius,"},
        {"32 F in C", temperature("32", "CELSIUS"), "of 0 degrees celsius,", "minus"},
        {"31.5 F in C is no minus zero", temperature("31.5", "CELSIUS"), "of 0 degrees celsius,", "minus"},
        {"-5 F in C", temperature("-5", "CELSIUS"), "of minus 21 degrees celsius,"},
        {"23 F in C", temperature("23", "CELSIUS"), "of minus 5 degrees celsius,"},
        {"dew point -12 F in C",
         [](WeatherObservation& o, WeatherSettings& s) {
             // -12 F is -24.4 C, spoken as "minus 24".
             o.DewPointText = "-12";
             s.Temperature = "CELSIUS";
         },
         "dew point is minus 24 degrees celsius."},
        {"dew point 40 F gets no plus",
         [](WeatherObservation& o, WeatherSettings& s) {
             // 40 F is 4.4 C. Here the dew point is spoken without the "plus" that the same
             // temperature gets in the "40 F in C" case.
             o.DewPointText = "40";
             s.Temperature = "CELSIUS";
         },
         "dew point is 4 degrees celsius."},
        {"dew point -3 F", [](WeatherObservation& o, WeatherSettings&) { o.DewPointText = "-3"; },
         "dew point is minus 3 degrees fahrenheit."},
        {"dew point with temperature off",
         [](WeatherObservation& o, WeatherSettings& s) {
             // With the temperature unit off, the temperature item is gone, yet the dew point is
             // still spoken in Fahrenheit.
             o.DewPointText = "50";
             s.Temperature = "OFF";
         },
         "the current dew point is 50 degrees fahrenheit.", "temperature of"},
    });
}

// Temperature (given here in lower case) and dew point drop out entirely when not available.
// Conditions, wind, humidity and visibility keep their item and speak "currently not available" in
// its place, with the blanks and commas shown.
TEST(WeatherReport, ItemsThatAreNotAvailable) {
    checkVariations({
        {"temperature drops with its band",
         [](WeatherObservation& o, WeatherSettings&) { o.TemperatureText = "n/a"; },
         "Partly Cloudy, there is a light wind", "it's"},
        {"dew point drops", [](WeatherObservation& o, WeatherSettings&) { o.DewPointText = "N/A"; },
         "inches of mercury, visibility is 10 miles.", "dew point"},
        {"conditions", [](WeatherObservation& o, WeatherSettings&) { o.Conditions = "N/A"; },
         "Current conditions,  currently not available , it's warm"},
        {"wind", [](WeatherObservation& o, WeatherSettings&) { o.WindText = "N/A"; },
         "fahrenheit, the wind is  currently not available,  , humidity"},
        {"humidity", [](WeatherObservation& o, WeatherSettings&) { o.HumidityText = "N/A"; },
         " humidity is  currently not available , the current"},
        {"visibility", [](WeatherObservation& o, WeatherSettings&) { o.VisibilityText = "N/A"; },
         "fahrenheit. visibility is  currently not available ."},
    });
}

// "CALM" is spoken as given, with no speed unit. Two- and three-letter compass codes become words.
// On the gust line, the comma right after the speed shows that nothing from the second line is
// spoken between the speed and the comma.
TEST(WeatherReport, CalmAndCompassLetters) {
    auto wind = [](std::string text) {
        return [=](WeatherObservation& o, WeatherSettings&) { o.WindText = text; };
    };
    checkVariations({
        {"calm", wind("CALM"), "fahrenheit, the wind is CALM , humidity is 45%,", "miles per hour"},
        {"NNW", wind("From NNW at 10 mph"), "from the north north west at 10 miles per hour,"},
        {"ENE", wind("From ENE at 10 mph"), "from the east north east at 10 miles per hour,"},
        {"NE", wind("From NE at 10 mph"), "from the north east at 10 miles per hour,"},
        {"SSW", wind("From SSW at 10 mph"), "from the south south west at 10 miles per hour,"},
        {"WSW", wind("From WSW at 10 mph"), "from the west south west at 10 miles per hour,"},
        {"SE", wind("From SE at 10 mph"), "from the south east at 10 miles per hour,"},
        {"gusts on a second line", wind("From W at 10 mph <BR>gusting to 25 mph"),
         "from the west  at 10 miles per hour,"}, // a single letter leaves its blank and the replacement's
    });
}

// From 10 mph: 16 kilometers per hour, or 9 knots. "OFF" drops the wind item whatever its case.
TEST(WeatherReport, WindUnits) {
    auto unit = [](std::string u) { return [=](WeatherObservation&, WeatherSettings& s) { s.Wind = u; }; };
    checkVariations({
        {"KPH", unit("KPH"), "north west at 16 kilometers per hour,"},
        {"KNOTS", unit("KNOTS"), "north west at 9 knots,"},
        {"OFF", unit("OFF"), "fahrenheit, humidity is 45%,", "north west"},
        {"off in lower case drops the item too", unit("off"), "fahrenheit, humidity is 45%,", "north west"},
    });
}

// 30.00 is spoken as "30.0". 29.53 inHg is about 999.997 hPa, spoken as 1000. When the pressure is
// not available, the unit word is dropped: the chatty style leaves an extra blank and the terse
// style a doubled comma. "OFF" drops the item.
TEST(WeatherReport, PressureUnits) {
    auto pressure = [](std::string text, std::string unit, std::string style = "CHATTY") {
        return [=](WeatherObservation& o, WeatherSettings& s) {
            o.PressureText = text;
            s.Pressure = unit;
            s.WQuorpStyle = style;
        };
    };
    checkVariations({
        {"30.00 inHg", pressure("30.00", "INHG"), "pressure is 30.0 inches of mercury,"},
        {"millibars", pressure("30.12", "MILLIBARS"), "pressure is 1019.98 millibars,"},
        {"hectopascals", pressure("30.12", "HECTOPASCALS"), "pressure is 1019.98 hectopascals,"},
        {"whole hectopascals", pressure("29.53", "HECTOPASCALS"), "pressure is 1000 hectopascals,"},
        {"terse", pressure("30.12", "HECTOPASCALS", "TERSE"), " barometer is 1019.98, dew point"},
        {"not available, inHg", pressure("N/A", "INHG"),
         "pressure is  currently not available,  the current dew", "inches"},
        {"not available, millibars", pressure("N/A", "MILLIBARS"),
         "pressure is  currently not available,  the current dew", "millibars"},
        {"not available, terse", pressure("N/A", "HECTOPASCALS", "TERSE"),
         "barometer is  currently not available, , dew point"},
        {"off", pressure("30.12", "OFF"), "humidity is 45%, the current dew point", "pressure"},
    });
}

TEST(WeatherReport, VisibilityFollowsTheWindUnit) {
    auto windUnit = [](std::string unit, std::string visibility = "10 miles") {
        return [=](WeatherObservation& o, WeatherSettings& s) {
            s.Wind = unit;
            o.VisibilityText = visibility;
        };
    };
    checkVariations({
        {"MPH", windUnit("MPH"), "fahrenheit. visibility is 10 miles."},
        {"KPH", windUnit("KPH"), "fahrenheit. visibility is 16 kilometers."},
        {"KPH quarter mile", windUnit("KPH", "0.25 miles"), "fahrenheit. visibility is 0 kilometers."},
        {"KNOTS", windUnit("KNOTS"), "fahrenheit. visibility is 10  statute miles."},
        {"wind OFF", windUnit("OFF"), "fahrenheit. visibility is 10 miles."},
        {"no miles", windUnit("KPH", "unlimited"), "fahrenheit. visibility is unlimited."},
    });
}

// With every unit and switch off, only the conditions are left. In the terse style even "Current
// conditions," goes.
TEST(WeatherReport, AllOptionalItemsOffEndWithTheConditions) {
    const WeatherSettings off{"CHATTY", "OFF", "OFF", "OFF", "OFF", "OFF", "OFF"};
    EXPECT_EQ(ComposeWeatherReport(springfield(), off, Site), Opening + "Current conditions, Partly Cloudy.");
    // The style "Terse" in mixed case is still read as the terse style.
    const WeatherSettings terseOff{"Terse", "OFF", "OFF", "OFF", "OFF", "OFF", "OFF"};
    EXPECT_EQ(ComposeWeatherReport(springfield(), terseOff, Site), Opening + "Partly Cloudy.");
}

// Line breaks and tabs are removed without a replacing blank, so "Partly" and "Cloudy" run
// together.
TEST(WeatherReport, LineBreaksAndTabsFromThePageAreDropped) {
    WeatherObservation observation = springfield();
    observation.Conditions = "\n\tPartly\r\nCloudy";
    const WeatherSettings off{"CHATTY", "OFF", "OFF", "OFF", "OFF", "OFF", "OFF"};
    EXPECT_EQ(ComposeWeatherReport(observation, off, Site), Opening + "Current conditions, PartlyCloudy.");
}

// Leading blanks and trailing text are ignored, and blanks between digits are skipped, so "1 0
// miles" reads as 10. A second period ends the number (7.5.3 reads as 7.5). Text with no digits
// after an optional single minus reads as 0, as do "--3" and a 400-digit run.
TEST(WeatherReport, NumberRules) {
    const std::pair<std::string, double> values[] = {
        {"72", 72},
        {" -12.5 F", -12.5},
        {"30.12", 30.12},
        {"1 0 miles", 10},
        {"abc", 0},
        {"", 0},
        {"-", 0},
        {".5", 0.5},
        {"7.5.3", 7.5},
        {"--3", 0},
        {std::string(400, '9'), 0}, // no number has that many digits
    };
    // Each text is checked against its value.
    for (const auto& [text, value] : values)
        EXPECT_DOUBLE_EQ(ValueOfText(text), value) << text;
    // Ties go to the even neighbour: 0.5 rounds to 0, 2.5 to 2, and -1.5 to -2. Non-ties round to
    // the nearest whole number, so -2.6 rounds to -3.
    const std::pair<double, double> rounded[] = {{0.5, 0},   {1.5, 2},    {2.5, 2},  {-0.5, 0},
                                                 {-1.5, -2}, {2.4999, 2}, {-2.6, -3}};
    // Each rounding is checked.
    for (const auto& [value, expected] : rounded)
        EXPECT_EQ(RoundHalfEven(value), expected) << value;
    // NumberText writes plain decimals with no exponent, even for 1e20. Negative zero comes out as
    // "0", not "-0".
    EXPECT_EQ(NumberText(1019.98), "1019.98");
    EXPECT_EQ(NumberText(-18), "-18");
    EXPECT_EQ(NumberText(-0.0), "0");
    EXPECT_EQ(NumberText(1e20), "100000000000000000000");
}

// The desktop's locale may write numbers with a decimal comma; the report always uses a period.
TEST(WeatherReport, NumbersUseAPeriodUnderAGermanLocale) {
    // LOCPATH has to be set before setlocale, which is what reads it and finds the test locale
    // directory.
    ASSERT_EQ(::setenv("LOCPATH", QUORP_TEST_LOCALE_DIR, 1), 0);
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr)
        << "no German locale in " << QUORP_TEST_LOCALE_DIR;
    // The previous global locale is kept so that it can be restored at the end.
    const std::locale previous = std::locale::global(std::locale("de_DE.UTF-8"));
    // This confirms a decimal comma is really in effect; otherwise the period checks below would
    // prove nothing.
    ASSERT_EQ(std::localeconv()->decimal_point, std::string(","));

    // The value is read under the German locale.
    EXPECT_DOUBLE_EQ(ValueOfText("30.12"), 30.12);
    const std::string report = ComposeWeatherReport(
        springfield(), {"TERSE", "CELSIUS", "KPH", "HECTOPASCALS", "ON", "ON", "ON"}, Site);
    // The pressure must still be written with a period under the German locale.
    EXPECT_NE(report.find("barometer is 1019.98,"), std::string::npos) << report;

    // Both the C++ global locale and the C locale are put back, so later tests run with a period
    // as the decimal point.
    std::locale::global(previous);
    std::setlocale(LC_ALL, "C");
}

} // namespace
} // namespace quorp::weather
