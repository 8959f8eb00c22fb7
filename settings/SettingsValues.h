#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace quorp::settings {

// The numbers derived from the settings texts, for the settings loader and for whoever changes a text.
// Where a text gives no usable number, the number of the key's default text is used instead.

// The IdleTime texts and the minutes each stands for, shortest first. The control panel's slider offers
// them all but "2 Minutes".
struct IdleTimeText {
    const char* text;
    int minutes;
};
inline constexpr std::array<IdleTimeText, 11> IdleTimeTexts{{
    {"1 Minute", 1},
    {"2 Minutes", 2},
    {"5 Minutes", 5},
    {"10 Minutes", 10},
    {"20 Minutes", 20},
    {"30 Minutes", 30},
    {"1 Hour", 60},
    {"2 Hours", 120},
    {"3 Hours", 180},
    {"4 Hours", 240},
    {"5 Hours", 300},
}};

// IdleTime: one of IdleTimeTexts as its minutes; any other text gives 1.
int IdleMinutesOf(std::string_view idleTime);

// Volume: its number times 10, rounded halves to even; 50 when that does not fit 16 bits signed.
std::int16_t VolumeLevelOf(std::string_view volume);

// Pitch: its number, rounded halves to even; 1 when that does not fit 32 bits signed.
std::int32_t PitchValueOf(std::string_view pitch);

// QuorpRate: "NORMAL" 0, "SLOW" -3, "FAST" 3, otherwise its number rounded halves to even; 0 (as for
// "NORMAL") when that does not fit 16 bits signed.
std::int16_t RateValueOf(std::string_view rate);

// The colour number (red + 256 x green + 65536 x blue) of a colour word such as "WHITE" or "Black"
// (exact case), or nothing for any other text.
std::optional<std::uint32_t> ColourWordValue(std::string_view word);

// BackColor: a colour word, or a text that is nothing but a decimal number (rounded halves to even) from 0
// to 16777215; anything else, including numbers outside the colour range, gives white (16777215).
std::uint32_t BackColorValueOf(std::string_view backColor);

// Transparency: the opacity 5..255 its number gives (rounded halves to even), or nothing when the exact
// number lies outside 5..255 ("4.9" and "255.5" are outside).
std::optional<int> OpacityOf(std::string_view transparency);

} // namespace quorp::settings
