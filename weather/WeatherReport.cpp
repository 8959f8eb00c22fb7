/*
 * Turns one extracted weather observation into a single spoken sentence shaped by the user's
 * settings. ComposeWeatherReport writes a fixed opening and the sky condition, then calls the
 * Append helpers in page order. Each helper adds its phrase, or nothing when its setting is off. A
 * final pass strips line breaks and tabs and closes the text with one period. The number helpers
 * read the leading number of a page text, round half to even and write numbers in fixed notation,
 * which the unit conversions rely on.
 */
#include "weather/WeatherReport.h"

#include "text/TextEdits.h"
#include "weather/WeatherText.h"

#include <array>
#include <charconv>
#include <cmath>
#include <utility>

namespace quorp::weather {

namespace {

constexpr double KilometresPerMile = 1.609344;
// Knots per kilometre per hour: miles per hour reach knots by way of kilometres.
constexpr double KnotsPerKph = 0.5399568;
constexpr double HectopascalsPerInHg = 33.8639;
// Blanks on both sides, because it is spliced between other phrases.
constexpr const char* NotAvailableText = " currently not available ";

bool NotAvailable(std::string_view text) {
    // "N/A" anywhere in the text and in any case counts: "n/a" and "Wind N/A" both do.
    for (std::size_t i = 0; i + 3 <= text.size(); ++i)
        if (EqualsIgnoringCase(text.substr(i, 3), "N/A")) return true;
    return false;
}

// A text that begins with "-": every "-" in it becomes "minus ".
std::string MinusRule(std::string text) {
    // Every "-" becomes "minus ", not only the first: "-5 to -10" gives "minus 5 to minus 10",
    // while "5-10" stays as it is.
    if (!text.empty() && text.front() == '-') return text::ReplaceAll(std::move(text), "-", "minus ");
    return text;
}

bool IsOff(std::string_view setting) {
    return EqualsIgnoringCase(setting, "OFF");
}

double Round2(double value) {
    // Two decimals, rounded half to even: 1013.207888 becomes 101320.7888, which rounds to 101321
    // and gives 1013.21.
    return RoundHalfEven(value * 100.0) / 100.0;
}

double Celsius(double fahrenheit) {
    // Whole degrees: 23°F gives (23-32)*5/9 = -5, and 33°F gives 0.555…, which rounds to 1.
    return RoundHalfEven((fahrenheit - 32.0) * 5.0 / 9.0);
}

// Each band includes its upper bound: 32 is "very cold", while 32.5 is "cold".
const char* TemperatureBand(double v) {
    if (v <= 0) return " it's dangerously cold, ";
    if (v <= 32) return " it's very cold, ";
    if (v <= 50) return " it's cold, ";
    if (v <= 60) return " it's chilly, ";
    if (v <= 80) return " it's warm, ";
    if (v <= 90) return " it's hot, ";
    return " it's dangerously hot, ";
}

const char* WindBand(double s) {
    if (s <= 0) return " the wind is ";
    if (s <= 3) return " there is barely any wind at all, just a bit ";
    if (s <= 6) return " there is a slight breeze ";
    if (s <= 10) return " there is a light wind ";
    if (s <= 20) return " the wind is blowing ";
    if (s <= 40) return " there is a strong wind blowing ";
    return " dangerous winds are blowing ";
}

// Compass letters become words; the order matters ("From N" first makes "from the north W" out of
// "From NW", which the next replacements finish).
constexpr std::array<std::pair<std::string_view, std::string_view>, 13> WindReplacements{{
    {" <BR>", ","},
    {"From N", "from the north "},
    {"From E", "from the east "},
    {"From W", "from the west "},
    {"From S", "from the south "},
    {"north W", "north west"},
    {"south W", "south west"},
    {"north E", "north east"},
    {"south E", "south east"},
    {"NE", "north east"},
    {"SE", "south east"},
    {"NW", "north west"},
    {"SW", "south west"},
}};

// 1-based position of the first occurrence, 0 when absent.
long Position(std::string_view text, std::string_view marker) {
    const std::size_t found = text.find(marker);
    return found == std::string_view::npos ? 0 : static_cast<long>(found) + 1;
}

void AppendTemperature(std::string& r, const WeatherObservation& o, const WeatherSettings& s, bool chatty,
                       bool aviation) {
    std::string t = o.TemperatureText;
    const double v = ValueOfText(t);
    // A text with "N/A" in it turns the unit off, so neither the intro nor a figure is spoken for
    // it.
    const std::string unit = NotAvailable(t) ? "OFF" : s.Temperature;
    // IsOff ignores case, but the unit names below must match exactly in upper case. Any other
    // setting gets the intro and no figure.
    if (!IsOff(unit)) {
        if (chatty)
            r.append(TemperatureBand(v)).append(" with a temperature of ");
        else
            r.append(aviation ? " the ground level temperature is " : " the temperature is ");
    }
    t = MinusRule(std::move(t));
    if (unit == "FAHRENHEIT") {
        // The page's own text is spoken in Fahrenheit; "plus" goes before values above 0 up to 5,
        // so "3" becomes "plus 3 degrees fahrenheit".
        if (v > 0 && v <= 5) t = "plus " + t;
        r.append(t).append(" degrees fahrenheit,");
    } else if (unit == "CELSIUS") {
        // Celsius comes from the parsed number, not from the page text: 23°F gives -5, written
        // "-5" and spoken "minus 5".
        const double x = Celsius(v);
        t = NumberText(x);
        if (x > 0 && x <= 5) t = "plus " + t;
        r.append(MinusRule(std::move(t))).append(" degrees celsius,");
    }
}

void AppendWind(std::string& r, const WeatherObservation& o, const WeatherSettings& s, bool chatty) {
    std::string w = o.WindText;
    for (const auto& [from, to] : WindReplacements)
        w = text::ReplaceAll(std::move(w), from, to);
    if (NotAvailable(w)) w = " currently not available, ";

    // The speed stands between the first "at" and the first "mph": the text is cut after "at" and the
    // character that follows it, and the speed is written again in the chosen unit.
    double speed = 0;
    // Position is 1-based, so `a` is one past the character after "at". With "from the west at 12
    // mph", "at" is at 15, so a=17; "mph" is at 21, so length=4. The substring " 12 " gives 12,
    // and the text is cut to "from the west at ".
    const long a = Position(w, "at") + 2;
    const long length = Position(w, "mph") - a;
    if (length > 0) {
        speed = ValueOfText(
            std::string_view(w).substr(static_cast<std::size_t>(a - 1), static_cast<std::size_t>(length)));
        w.resize(static_cast<std::size_t>(a));
    } else {
        // No "mph" after the "at" gives no speed; the text is kept whole with a blank added.
        w += " ";
    }
    if (!IsOff(s.Wind)) w = (chatty ? WindBand(speed) : " the wind is ") + w;
    if (s.Wind == "MPH") {
        if (speed > 0) w += NumberText(speed) + " miles per hour";
    } else if (s.Wind == "KPH") {
        // 10 mph gives 16.09344, so 16 kilometers per hour; in knots, 16.09344*0.5399568 = 8.69,
        // so 9 knots.
        if (speed > 0) w += NumberText(RoundHalfEven(speed * KilometresPerMile)) + " kilometers per hour";
    } else if (s.Wind == "KNOTS") {
        if (speed > 0) w += NumberText(RoundHalfEven(speed * KilometresPerMile * KnotsPerKph)) + " knots";
    }
    // Any setting other than OFF speaks the wind phrase, though only MPH, KPH and KNOTS add a
    // speed.
    if (!IsOff(s.Wind)) r.append(w).append(",");
}

void AppendPressure(std::string& r, const WeatherObservation& o, const WeatherSettings& s, bool chatty,
                    bool aviation) {
    std::string p = o.PressureText;
    double pv = ValueOfText(p);
    const bool available = !NotAvailable(p);
    if (!available) {
        p = " currently not available, ";
        pv = 0;
    }
    if (!IsOff(s.Pressure)) {
        if (chatty)
            r.append(" the current barometric pressure is ");
        else
            r.append(aviation ? " altimeter setting is " : " barometer is ");
    }
    const char* unitWords = nullptr;
    if (s.Pressure == "INHG") {
        // "30.00" becomes "30.0"; a text such as "29.92" stays as it is.
        r.append(text::ReplaceAll(p, ".00", ".0"));
        unitWords = " inches of mercury,";
    } else if (s.Pressure == "MILLIBARS" || s.Pressure == "HECTOPASCALS") {
        if (available) {
            // Inches of mercury times 33.8639 and rounded to two decimals: 29.92 gives
            // 1013.207888, which becomes 1013.21.
            pv = Round2(pv * HectopascalsPerInHg);
            p = text::ReplaceAll(NumberText(pv), ".00", ".0");
        }
        r.append(p);
        unitWords = s.Pressure == "MILLIBARS" ? " millibars," : " hectopascals,";
    }
    // A setting that is neither OFF nor a known unit has spoken the intro and adds no figure and
    // no comma.
    if (unitWords == nullptr) return;
    // The other styles get a bare comma. Chatty gets the unit words, which carry their own comma,
    // only for a nonzero value, so "currently not available, " stands alone.
    if (!chatty)
        r.append(",");
    else if (pv != 0)
        r.append(unitWords);
}

void AppendDewPoint(std::string& r, const WeatherObservation& o, const WeatherSettings& s, bool chatty) {
    std::string dt = o.DewPointText;
    const double dv = ValueOfText(dt);
    // An unavailable dew point says nothing at all, whatever its setting.
    if (NotAvailable(dt)) return;
    dt = MinusRule(std::move(dt));
    if (s.DewPoint != "ON") return;
    r.append(chatty ? " the current dew point is " : " dew point is ");
    // The dew point follows the temperature unit, with OFF taken as Fahrenheit; the Fahrenheit
    // figure is the page text and the Celsius one is computed.
    if (s.Temperature == "FAHRENHEIT" || s.Temperature == "OFF") {
        r.append(dt).append(" degrees fahrenheit.");
    } else if (s.Temperature == "CELSIUS") {
        r.append(MinusRule(NumberText(Celsius(dv)))).append(" degrees celsius.");
    }
}

void AppendVisibility(std::string& r, const WeatherObservation& o, const WeatherSettings& s) {
    std::string z = NotAvailable(o.VisibilityText) ? NotAvailableText : o.VisibilityText;
    if (s.Visibility != "ON") return;
    // The unit follows the wind setting. With KPH, "10 miles" becomes 16 kilometers; with KNOTS it
    // becomes "10  statute miles". A text without "miles" is spoken as it stands, and "miles" with
    // any other wind unit says nothing.
    const bool miles = z.find("miles") != std::string::npos;
    if (miles && s.Wind == "KPH") {
        z = text::ReplaceAll(std::move(z), "miles", "");
        r.append(" visibility is ")
            .append(NumberText(RoundHalfEven(ValueOfText(z) * KilometresPerMile)))
            .append(" kilometers,");
    } else if (miles && s.Wind == "KNOTS") {
        r.append(" visibility is ")
            .append(text::ReplaceAll(std::move(z), "miles", ""))
            .append(" statute miles,");
    } else if (!miles || s.Wind == "MPH" || s.Wind == "OFF") {
        r.append(" visibility is ").append(z).append(",");
    }
}

} // namespace

WeatherSettings WeatherSettings::From(const settings::Settings& settings) {
    return {settings.WQuorpStyle, settings.Temperature, settings.Wind,      settings.Pressure,
            settings.Humidity,    settings.DewPoint,    settings.Visibility};
}

// Reads the leading number: blanks anywhere are skipped, and one leading minus, digits and a
// single point are taken; the first other character ends it. "- 12.5 mph" gives -12.5, "3.4.5"
// gives 3.4, and "N/A" gives 0.
double ValueOfText(std::string_view text) {
    std::string number;
    bool negative = false;
    bool digits = false;
    bool point = false;
    for (const char c : text) {
        if (c == ' ') continue;
        if (c == '-' && number.empty() && !negative) {
            negative = true;
        } else if (c >= '0' && c <= '9') {
            number += c;
            digits = true;
        } else if (c == '.' && !point) {
            number += c;
            point = true;
        } else {
            break;
        }
    }
    if (!digits) return 0;
    double value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error != std::errc()) return 0; // too many digits for any number: no number
    return negative ? -value : value;
}

double RoundHalfEven(double value) {
    // NaN and infinities pass through. Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4,
    // and -2.5 (floor -3, which is odd) gives -2.
    if (!std::isfinite(value)) return value;
    const double floor = std::floor(value);
    const double fraction = value - floor;
    double rounded = floor;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(floor, 2.0) != 0.0)) rounded = floor + 1.0;
    return rounded + 0.0; // no negative zero
}

std::string NumberText(double value) {
    if (value == 0) value = 0; // no "-0"
    // Fixed notation with the shortest digits that read back to the same value: 16.0 gives "16"
    // and 1013.21 gives "1013.21". 400 characters hold even the largest double, whose 309 integer
    // digits are written out in full.
    std::array<char, 400> buffer{};
    const auto [end, error] =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
    if (error != std::errc()) return "0";
    return std::string(buffer.data(), end);
}

std::string ComposeWeatherReport(const WeatherObservation& o, const WeatherSettings& s,
                                 std::string_view siteName) {
    // Style names must match exactly in upper case; any other style gets the plain wording.
    const bool chatty = s.WQuorpStyle == "CHATTY";
    const bool aviation = s.WQuorpStyle == "AVIATION";
    std::string r = "Here is the ";
    r.append(siteName).append(" Weather Report for ").append(o.Location).append(".  ");

    // The conditions are spoken untrimmed; "N/A" anywhere in them replaces the whole text.
    const std::string c = NotAvailable(o.Conditions) ? NotAvailableText : o.Conditions;
    if (chatty)
        r.append("Current conditions, ").append(c).append(",");
    else if (aviation)
        r.append("The sky condition is ").append(c).append(",");
    else
        r.append(c).append(",");

    AppendTemperature(r, o, s, chatty, aviation);
    AppendWind(r, o, s, chatty);
    if (s.Humidity == "ON")
        r.append(" humidity is ")
            .append(NotAvailable(o.HumidityText) ? NotAvailableText : o.HumidityText)
            .append(",");
    AppendPressure(r, o, s, chatty, aviation);
    AppendDewPoint(r, o, s, chatty);
    AppendVisibility(r, o, s);

    // Finish: no line breaks or tabs, no blanks at either end, the last item's comma or period becomes
    // one period.
    std::string finished;
    finished.reserve(r.size() + 1);
    for (const char ch : r)
        if (ch != '\r' && ch != '\n' && ch != '\t') finished += ch;
    finished = std::string(text::TrimBlanks(finished));
    // The text is never empty, since the opening is always there. Its last character, normally the
    // comma or period of the last item, gives way to one period: "visibility is 10 miles," becomes
    // "visibility is 10 miles.".
    if (!finished.empty()) finished.pop_back();
    finished += ".";
    return finished;
}

} // namespace quorp::weather
