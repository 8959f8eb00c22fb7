/*
 * Turns settings texts into the numbers the program uses. When a text gives no usable number, the
 * functions fall back to the matching field of a default-constructed Settings. Word matches are
 * exact, including case, and are tried before any numeric reading.
 */
#include "settings/SettingsValues.h"

#include "settings/NumericReading.h"
#include "settings/Settings.h"

#include <array>
#include <utility>

namespace quorp::settings {

int IdleMinutesOf(std::string_view idleTime) {
    // Matching is exact, so "5 minutes" or "5 Minutes " gives 1.
    for (const auto& [text, minutes] : IdleTimeTexts)
        if (text == idleTime) return minutes;
    return 1;
}

std::int16_t VolumeLevelOf(std::string_view volume) {
    return roundedAs<std::int16_t>(NumericReading(volume), 1).value_or(Settings{}.VolumeLevel);
}

std::int32_t PitchValueOf(std::string_view pitch) {
    return roundedAs<std::int32_t>(NumericReading(pitch)).value_or(Settings{}.PitchValue);
}

std::int16_t RateValueOf(std::string_view rate) {
    // "slow" is not the word SLOW. It goes to the numeric reading and, if that gives no number,
    // falls back to the default 0.
    if (rate == "NORMAL") return 0;
    if (rate == "SLOW") return -3;
    if (rate == "FAST") return 3;
    return roundedAs<std::int16_t>(NumericReading(rate)).value_or(Settings{}.RateValue);
}

std::optional<std::uint32_t> ColourWordValue(std::string_view word) {
    static constexpr std::array<std::pair<std::string_view, std::uint32_t>, 10> table{{
        {"Black", 0},
        {"WHITE", 16777215},
        {"GREY", 12632256},
        {"BROWN", 16576},
        {"RED", 255},
        {"ORANGE", 8438015},
        {"YELLOW", 65535},
        {"GREEN", 65280},
        {"BLUE", 12582912},
        {"PURPLE", 12583104},
    }};
    for (const auto& [text, colour] : table)
        if (text == word) return colour;
    return std::nullopt;
}

std::uint32_t BackColorValueOf(std::string_view backColor) {
    // "white" matches no word and is not a number, so it gives the default, white.
    if (const auto colour = ColourWordValue(backColor)) return *colour;
    const NumericReading reading(backColor);
    // Only a text that is wholly a number names a colour: "abc" or "12 red" are not colours, and neither
    // is a number beyond 24 bits, which the colour channels could not hold.
    if (reading.length() != 0 && reading.length() == backColor.size())
        if (const auto number = reading.rounded(); number && *number >= 0 && *number <= 0xFFFFFF)
            return std::uint32_t(*number);
    return Settings{}.BackColorValue;
}

std::optional<int> OpacityOf(std::string_view transparency) {
    const NumericReading reading(transparency);
    // The range is tested before rounding, so every opacity returned lies within 5..255.
    if (!reading.within(5, 255)) return std::nullopt;
    return int(*reading.rounded());
}

} // namespace quorp::settings
