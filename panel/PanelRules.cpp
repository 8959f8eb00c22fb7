/*
 * Holds the control panel's fixed tables and converts stored setting texts to slider positions or
 * list entries and back. Lookups by text scan a table in order: slider positions come back
 * 1-based, while list lookups give 0-based indices. The idle-time table is built at compile time
 * from the settings' own idle-time list. Typed text is cleaned so that it can be stored and read
 * back unchanged.
 */
#include "panel/PanelRules.h"

#include "settings/NumericReading.h"
#include "settings/SettingsValues.h"
#include "text/TextEdits.h"

namespace quorp::panel {

const std::array<const char*, 10> Acknowledgements = {
    "I hope you had fun changing settings.",
    "Got it.",
    "Oh good, life is so dull without change.",
    "Nice choice of settings there.",
    "You have good taste.",
    "Yes master.",
    "As you wish sire.",
    "I feel refreshed.",
    "Applied.",
    "Good stuff.",
};

const std::array<const char*, 10> QuorpOnTicked = {
    "I've been itching to talk to you.",
    "Oh good, I'm in the mood to talk.",
    "How wonderful.",
    "Thank you for not turning me off.",
    "Woo Who",
    "I am at yor service",
    "Your wish is my command oh powerful master",
    "I knew you would miss me.",
    "phew!",
    "Yippee.",
};

const std::array<const char*, 10> QuorpOnCleared = {
    "Oh no.",
    "I hope I didn't bother you.",
    "I'm melting, I'm melting, oh what a world, what a world.",
    "Bummer.",
    "I'll miss you.",
    "I hope this doesn't change our relationship.",
    "Just because I'm a pattern of electrons, doesn't mean I don't have feelings too.",
    "Why oh why.",
    "Darn it.",
    "Don't break my heart.",
};

namespace {
// The settings' idle times without the one the slider leaves out.
constexpr std::array<IdlePosition, 10> sliderIdleTimes() {
    // Leaving out this one text must leave exactly ten of the settings' idle times, one for each
    // slider position 1..10.
    constexpr std::string_view LeftOut = "2 Minutes";
    std::array<IdlePosition, 10> positions{};
    std::size_t next = 0;
    // positions.at throws during constant evaluation once more than ten texts remain, so an
    // oversized table fails here.
    for (const settings::IdleTimeText& idle : settings::IdleTimeTexts)
        if (idle.text != LeftOut) positions.at(next++) = {idle.text, idle.minutes};
    // A throw reached during constant evaluation is not a constant expression, so fewer than ten
    // positions also stops the constexpr initialisation from compiling.
    if (next != positions.size()) throw "the slider has a position for each idle time but one";
    return positions;
}
// Worked out while compiling, so that a table that no longer fits the slider does not compile.
constexpr std::array<IdlePosition, 10> SliderIdleTimes = sliderIdleTimes();
} // namespace

// IdlePositions[i] is slider position i + 1.
const std::array<IdlePosition, 10> IdlePositions = SliderIdleTimes;

// The list's row index selects the entry, so this order must match the order in which the style
// list is filled.
const std::array<StyleEntry, 7> StyleEntries = {{
    {"Normal", "NORMAL", true, "pnlquorp", false},
    {"Original", "BW", false, "bwquorpfull", true},
    {"Classic Gradient", "GRADIENT", false, "gradientquorpfull", true},
    {"Mrs. Quorp", "GIRL", true, "pnlmrsquorp", false},
    {"Big Quorp", "BIG", true, "pnlquorp", false},
    {"Psychedelic!", "PSYCHEDELIC", false, "psyquorpfull", true},
    {"New Quorp!", "NEWQUORP", false, "newquorpfull", true},
}};

// Index i is slider position i + 1, so position 1 is "Never" and position 8 is "4 Hours".
const std::array<const char*, 8> WeatherIntervals = {
    "Never", "15 Minutes", "30 Minutes", "45 Minutes", "1 Hour", "2 Hours", "3 Hours", "4 Hours",
};

const std::array<const char*, 3> WeatherStyleItems = {"Chatty", "Aviation", "Terse"};
const std::array<const char*, 3> TemperatureItems = {"Off", "Fahrenheit", "Celsius"};
const std::array<const char*, 4> WindItems = {"Off", "MPH", "KPH", "Knots"};
const std::array<const char*, 4> PressureItems = {"Off", "inHg", "Millibars", "Hectopascals"};

const char* VolumeLabel(int position) {
    // Any position at or below 4, out-of-range ones included, gives "Quiet", and any position
    // above 7 gives "Loud".
    if (position <= 4) return "Quiet";
    if (position <= 7) return "Normal";
    return "Loud";
}

std::optional<int> IdlePositionOf(std::string_view idleTime) {
    for (std::size_t i = 0; i < IdlePositions.size(); ++i)
        if (idleTime == IdlePositions[i].text) return static_cast<int>(i) + 1;
    return std::nullopt;
}

std::string RateTextOf(int position) {
    const int rate = position - 10;
    // Position 13 gives rate 3 and the text " 3". Position 6 gives -4 and "-4": the minus sign
    // takes the place of the blank.
    return rate >= 0 ? " " + std::to_string(rate) : std::to_string(rate);
}

std::string PitchTextOf(int position) {
    return std::to_string(position - PitchMiddle);
}

std::optional<int> VolumePositionOf(std::string_view volume) {
    const settings::NumericReading reading(volume);
    // A reading outside VolumeMin..VolumeMax gives nothing, and so does one for which rounded()
    // yields no value.
    if (!reading.within(VolumeMin, VolumeMax)) return std::nullopt;
    const auto value = reading.rounded();
    if (!value) return std::nullopt;
    return static_cast<int>(*value);
}

int OpacityPositionOf(std::string_view transparency) {
    // Tenths of the number, then divided by 50 with halves going to the even neighbour.
    const auto tenths = settings::NumericReading(transparency).rounded(1);
    // An unreadable text puts the slider at its top, 51.
    if (!tenths) return OpacityMax;
    std::int64_t quotient = *tenths / 50;
    std::int64_t rest = *tenths % 50;
    // C++ division truncates toward zero, so a negative remainder is moved into 0..49 and the
    // quotient lowered, which makes this a floor division. For example, -70 tenths gives -1 rest
    // -20, which becomes -2 rest 30.
    if (rest < 0) {
        rest += 50;
        --quotient;
    }
    // Halves round to even. Tenths 125 give 2 rest 25, a tie with an even quotient, so the result
    // stays 2. Tenths 175 give 3 rest 25, which rounds up to 4. Tenths 130 give 2 rest 30, above
    // half, so the result is 3.
    if (rest * 2 > 50 || (rest * 2 == 50 && quotient % 2 != 0)) ++quotient;
    if (quotient < OpacityMin) return OpacityMin;
    if (quotient > OpacityMax) return OpacityMax;
    return static_cast<int>(quotient);
}

std::optional<int> WeatherIntervalPositionOf(std::string_view wIdle) {
    for (std::size_t i = 0; i < WeatherIntervals.size(); ++i)
        if (wIdle == WeatherIntervals[i]) return static_cast<int>(i) + 1;
    return std::nullopt;
}

std::string WeatherIntervalLabel(std::string_view wIdle) {
    // Only exact matches are special: "2 Hours" becomes "Every 2 Hours".
    if (wIdle == "Never") return "Never";
    if (wIdle == "1 Hour") return "Every Hour";
    return "Every " + std::string(wIdle);
}

std::string UpperCase(std::string_view text) {
    std::string upper(text);
    // Only ASCII a..z change, so the bytes of multi-byte UTF-8 characters are left as they are.
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

int WeatherStyleIndexOf(std::string_view wQuorpStyle) {
    // The comparison expects the stored upper-case text. Mixed-case "Chatty" falls through to 2,
    // "Terse".
    if (wQuorpStyle == "CHATTY") return 0;
    if (wQuorpStyle == "AVIATION") return 1;
    return 2;
}

std::string WeatherSiteAddress(std::string_view siteUrl, std::string_view zipCode) {
    // A zip code of only blanks counts as empty, but a non-empty one is appended as given,
    // untrimmed.
    if (text::TrimBlanks(zipCode).empty()) return std::string(siteUrl);
    return std::string(siteUrl) + "/weather/local/" + std::string(zipCode) + "?";
}

std::string TypedSettingText(std::string_view typed, std::size_t maxChars) {
    std::string text;
    std::size_t chars = 0;
    for (std::size_t i = 0; i < typed.size(); ++i) {
        const auto byte = static_cast<unsigned char>(typed[i]);
        // UTF-8 continuation bytes (10xxxxxx) do not start a character, so they are copied without
        // being counted, which keeps each code point whole.
        const bool continuation = (byte & 0xC0) == 0x80;
        if (!continuation) {
            // The limit is checked only where a new character would start, so the last counted
            // character keeps all of its continuation bytes.
            if (chars == maxChars) break;
            ++chars;
        }
        // Each control byte, newline, tab and DEL included, becomes one blank rather than being
        // dropped.
        text += (byte < 0x20 || byte == 0x7F) ? ' ' : typed[i];
    }
    // Trimming happens after the cut, so leading blanks count toward maxChars.
    return std::string(text::TrimBlanks(text));
}

} // namespace quorp::panel
