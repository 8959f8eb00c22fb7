#pragma once
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quorp::panel {

// The control panel's fixed texts, lists and scales: what each control shows and what it stores.

inline constexpr const char* PanelTitle = "Quorp Control Panel";
inline constexpr const char* HeaderTitle = "The Quorp XP";
inline constexpr const char* CreditsText = "by Zando Pilkwater, Mabel Quist and Orrin Tubb";
// The start-up box's caption: the desktop session, where the program runs.
inline constexpr const char* StartupCaption = "Start with the desktop session?";

struct Tab {
    const char* caption;
    const char* frame;  // the frame shown for the tab
    const char* spoken; // what the character says when the tab is chosen
};
inline constexpr std::array<Tab, 5> Tabs = {{
    {"Quorp Settings", "fraSettings", "Settings"},
    {"Quorp Voice", "fraVoice", "Quorp Voice."},
    {"Animation", "frastyle", "Animation."},
    {"Screen Position", "fraquorppos", "Screen Position."},
    {"Weather", "fraweather", "Weather."},
}};

// Said by "Apply" (one of them, drawn at random).
extern const std::array<const char*, 10> Acknowledgements;
// Said when "Quorp On?" is ticked or cleared (one of them, drawn at random).
extern const std::array<const char*, 10> QuorpOnTicked;
extern const std::array<const char*, 10> QuorpOnCleared;

inline constexpr const char* OpeningSentence = "Quorp Panel";
inline constexpr const char* VolumeSentence = "This is my current volume.";
inline constexpr const char* RateSentence = "This is how fast I will talk.";
inline constexpr const char* PitchSentence = "This is the pitch of my voice.";
// "Test Voice": TestVoicePrefix + the voice's name + TestVoiceSuffix.
inline constexpr const char* TestVoicePrefix = "This is what I would sound like with the ";
inline constexpr const char* TestVoiceSuffix = " voice.";

// Slider ranges.
inline constexpr int VolumeMin = 1, VolumeMax = 10;
inline constexpr int IdleMin = 1, IdleMax = 10;
inline constexpr int RateMin = 0, RateMax = 20, RateInitial = 10;
inline constexpr int PitchMin = 0, PitchMax = 50, PitchMiddle = 25;
inline constexpr int OpacityMin = 1, OpacityMax = 51;
inline constexpr int WIdleMin = 1, WIdleMax = 8;

// "Quiet" for 1..4, "Normal" for 5..7, "Loud" for 8..10.
const char* VolumeLabel(int position);

// The idle-time slider's positions 1..10 and the minutes each stands for.
struct IdlePosition {
    const char* text;
    int minutes;
};
extern const std::array<IdlePosition, 10> IdlePositions;
// The slider position (1..10) of an IdleTime text; nothing for a text the slider does not offer
// ("2 Minutes" among them).
std::optional<int> IdlePositionOf(std::string_view idleTime);

// QuorpRate as the rate slider writes it: position - 10, with one leading blank when zero or positive
// (" 3", " 0", "-4").
std::string RateTextOf(int position);
// Pitch as the pitch slider writes it: position - 25, bare ("3", "-25").
std::string PitchTextOf(int position);

// The volume slider's position for a Volume text: its number when that is a whole 1..10.
std::optional<int> VolumePositionOf(std::string_view volume);
// The opacity slider's position for a Transparency text: its number / 5, rounded halves to even.
int OpacityPositionOf(std::string_view transparency);

// The style list, in its order.
struct StyleEntry {
    const char* caption;
    const char* style;     // the Style setting
    bool takesBackColor;   // "Background Color" enabled
    const char* preview;   // the art catalogue's picture
    bool previewOverMouth; // the picture is a full face with a mouth window: shown over mouth 1
};
extern const std::array<StyleEntry, 7> StyleEntries;

// The weather interval slider's positions 1..8.
extern const std::array<const char*, 8> WeatherIntervals;
std::optional<int> WeatherIntervalPositionOf(std::string_view wIdle);
// "Never", "Every Hour" for "1 Hour", otherwise "Every " + the text (also for a text not in the table).
std::string WeatherIntervalLabel(std::string_view wIdle);

// The weather lists: the items, stored in upper case.
extern const std::array<const char*, 3> WeatherStyleItems;
extern const std::array<const char*, 3> TemperatureItems;
extern const std::array<const char*, 4> WindItems;
extern const std::array<const char*, 4> PressureItems;
std::string UpperCase(std::string_view text); // ASCII letters only
// The index of the item whose upper case is `value`; nothing when none is.
template <std::size_t N>
std::optional<int> ItemIndexOf(const std::array<const char*, N>& items, std::string_view value) {
    for (std::size_t i = 0; i < N; ++i)
        if (UpperCase(items[i]) == value) return static_cast<int>(i);
    return std::nullopt;
}
// The weather style list's entry: "Chatty", "Aviation", and "Terse" for any other value.
int WeatherStyleIndexOf(std::string_view wQuorpStyle);

inline constexpr const char* WeatherNote = "NOTE:  A DIRECT CONNECTION TO THE INTERNET IS REQUIRED!";
inline constexpr std::size_t ZipCodeMaxChars = 10;
// The weather site's page for a zip code: its home page when the code, trimmed, is empty, else its local
// weather page.
std::string WeatherSiteAddress(std::string_view siteUrl, std::string_view zipCode);

// A typed text as a setting keeps it, so that the settings file reads it back unchanged: line breaks,
// tabs and other control characters become blanks, the text is cut to `maxChars` characters (UTF-8 code
// points) and trimmed of blanks.
std::string TypedSettingText(std::string_view typed, std::size_t maxChars);

} // namespace quorp::panel
