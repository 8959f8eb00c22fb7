/*
 * Handles control panel events against the shared p_.mod.Settings. Each change handler writes the
 * setting's text form, and for some a numeric form as well, and many speak a sentence.
 * PanelLoading, set by BeginOpening, makes most handlers do nothing; IdleChanged and
 * ZipCodeChanged do not check it. Apply saves and clears PanelCancelled. Closing reloads settings,
 * frames and voice only while PanelCancelled is set. Startup changes reach autostart at once.
 */
#include "panel/ControlPanel.h"

#include "settings/SettingsValues.h"

namespace quorp::panel {

namespace {
constexpr const char* HiddenStyle = "ZANDO";

// One of ten: the integer part of r x 11, drawn again while it is 0.
std::size_t drawOneOfTen(core::Random& random) {
    for (;;) {
        // Returns an index 0..9; for example, a draw of 0.95 gives 10, so index 9. Anything above
        // 10 is also drawn again.
        const int n = static_cast<int>(random.next() * 11.0);
        if (n >= 1 && n <= 10) return static_cast<std::size_t>(n - 1);
    }
}
} // namespace

ControlPanel::Opening ControlPanel::BeginOpening() {
    speak(OpeningSentence);
    PanelLoading = true;
    Opening opening;
    try {
        if (p_.installedVoices) opening.voices = p_.installedVoices();
    } catch (...) {
        // No engine: the list stays empty.
    }
    if (p_.isMarkupVoice && p_.isMarkupVoice())
        opening.pitch = {true, p_.mod.Settings.PitchValue + PitchMiddle};
    PanelCancelled = false;
    if (!p_.mod.StartupRunning) {
        // loadSettings replaces Style, so a HiddenStyle in use is noted before it and restored
        // afterwards, with the frames reloaded to match.
        const bool hiddenStyle = p_.mod.Settings.Style == HiddenStyle;
        if (p_.loadSettings) p_.loadSettings();
        if (hiddenStyle) {
            p_.mod.Settings.Style = HiddenStyle;
            if (p_.loadFrames) p_.loadFrames();
        }
    }
    return opening;
}

bool ControlPanel::StartupOnOpening() {
    // When the setting is off, autostart is disabled, so the system entry agrees with it.
    if (settings::Settings::isOn(p_.mod.Settings.QuorpStartup)) return true;
    p_.autostart.disable();
    return false;
}

void ControlPanel::TabClicked(int index) {
    // Out-of-range indices are ignored rather than read past the end of Tabs.
    if (PanelLoading || index < 0 || index >= static_cast<int>(Tabs.size())) return;
    speak(Tabs[static_cast<std::size_t>(index)].spoken);
}

void ControlPanel::TitleClicked() {
    if (PanelLoading) return;
    // Without timeSpoken the sentence is just "It's ".
    speak("It's " + (p_.timeSpoken ? p_.timeSpoken() : std::string()));
}

void ControlPanel::Apply() {
    // Cleared so Closing does not undo what Apply has just saved.
    PanelCancelled = false;
    speak(Acknowledgements[drawOneOfTen(p_.random)]);
    if (p_.saveSettings) p_.saveSettings();
}

void ControlPanel::Closing() {
    if (!PanelCancelled) return;
    if (p_.loadSettings) p_.loadSettings();
    if (p_.loadFrames) p_.loadFrames();
    if (p_.initVoice) p_.initVoice();
}

void ControlPanel::QuorpOnChanged(bool ticked) {
    if (PanelLoading) return;
    p_.mod.Settings.QuorpOn = ticked ? "ON" : "OFF";
    const auto& sentences = ticked ? QuorpOnTicked : QuorpOnCleared;
    speak(sentences[drawOneOfTen(p_.random)]);
}

void ControlPanel::SwitchChanged(std::string settings::Settings::*key, bool ticked) {
    if (PanelLoading) return;
    p_.mod.Settings.*key = ticked ? "ON" : "OFF";
}

void ControlPanel::InterruptChanged(bool ticked) {
    if (PanelLoading) return;
    p_.mod.Settings.Interrupt = ticked ? "ON" : "OFF";
    // MayInterrupt changes at once, not only when the settings are saved.
    p_.mod.MayInterrupt = ticked;
}

void ControlPanel::StartupChanged(bool ticked) {
    if (PanelLoading) return;
    p_.mod.Settings.QuorpStartup = ticked ? "ON" : "OFF";
    // At once, and not undone by Cancel. Failures are not reported.
    if (ticked)
        p_.autostart.enable(p_.programPath);
    else
        p_.autostart.disable();
}

std::optional<std::string> ControlPanel::VolumeChanged(int position) {
    if (PanelLoading) return std::nullopt;
    settings::Settings& s = p_.mod.Settings;
    s.Volume = std::to_string(position);
    // The text keeps the slider position and the level is ten times it: position 7 gives "7" and
    // 70.
    s.VolumeLevel = static_cast<std::int16_t>(position * 10);
    speak(VolumeSentence);
    return VolumeLabel(position);
}

std::optional<std::string> ControlPanel::IdleChanged(int position) {
    if (position < IdleMin || position > IdleMax) return std::nullopt;
    // Position n uses entry n - 1, so position 1 is the first entry.
    const IdlePosition& idle = IdlePositions[static_cast<std::size_t>(position - 1)];
    p_.mod.Settings.IdleTime = idle.text;
    p_.mod.Settings.IdleMinutes = idle.minutes;
    return idle.text;
}

void ControlPanel::RateChanged(int position) {
    if (PanelLoading) return;
    p_.mod.Settings.QuorpRate = RateTextOf(position);
    // Position 12 gives a RateValue of 2.
    p_.mod.Settings.RateValue = static_cast<std::int16_t>(position - 10);
    speak(RateSentence);
}

void ControlPanel::PitchChanged(int position) {
    if (PanelLoading) return;
    p_.mod.Settings.Pitch = PitchTextOf(position);
    p_.mod.Settings.PitchValue = position - PitchMiddle;
    speak(PitchSentence);
}

std::optional<PitchState> ControlPanel::VoiceClicked(const std::string& voice) {
    if (PanelLoading) return std::nullopt;
    p_.mod.Settings.QuorpVoice = voice;
    PitchState pitch;
    if (p_.isMarkupVoice && p_.isMarkupVoice()) pitch = {true, p_.mod.Settings.PitchValue + PitchMiddle};
    if (p_.initVoice) p_.initVoice();
    return pitch;
}

void ControlPanel::TestVoice() {
    if (PanelLoading) return;
    speak(TestVoicePrefix + p_.mod.Settings.QuorpVoice + TestVoiceSuffix);
}

const StyleEntry* ControlPanel::StyleClicked(int index) {
    if (PanelLoading) return nullptr;
    const StyleEntry* entry = nullptr;
    // An out-of-range index leaves Style unchanged, but the frames are still reloaded and the
    // character placed, and nullptr is returned.
    if (index >= 0 && index < static_cast<int>(StyleEntries.size())) {
        entry = &StyleEntries[static_cast<std::size_t>(index)];
        p_.mod.Settings.Style = entry->style;
    }
    if (p_.loadFrames) p_.loadFrames();
    if (p_.placeCharacter) p_.placeCharacter();
    speak(" ");
    return entry;
}

void ControlPanel::BackColorChosen(std::uint32_t colour) {
    // A colour of 0 is ignored and changes nothing.
    if (PanelLoading || colour == 0) return;
    p_.mod.Settings.BackColorValue = colour;
    if (p_.setBackColor) p_.setBackColor(colour);
    // Stored as decimal text, after the colour has been applied.
    p_.mod.Settings.BackColor = std::to_string(colour);
}

void ControlPanel::OpacityChanged(int position) {
    if (PanelLoading) return;
    // Five alpha steps per position: position 20 stores "100".
    const int alpha = position * 5;
    p_.mod.Settings.Transparency = std::to_string(alpha);
    if (p_.applyOpacity) p_.applyOpacity(alpha);
}

void ControlPanel::TestAnimation() {
    if (PanelLoading) return;
    if (p_.randSay) p_.randSay();
}

void ControlPanel::PositionChosen(const std::string& quorpPos) {
    if (PanelLoading) return;
    p_.mod.Settings.QuorpPos = quorpPos;
}

void ControlPanel::WeatherItemChosen(std::string settings::Settings::*key, const std::string& item) {
    if (PanelLoading) return;
    // The chosen item is stored upper-cased.
    p_.mod.Settings.*key = UpperCase(item);
}

std::optional<std::string> ControlPanel::WeatherIntervalChanged(int position) {
    if (PanelLoading || position < WIdleMin || position > WIdleMax) return std::nullopt;
    // Position n takes WeatherIntervals[n - 1]; the returned label is built from the stored value.
    p_.mod.Settings.WIdle = WeatherIntervals[static_cast<std::size_t>(position - 1)];
    return WeatherIntervalLabel(p_.mod.Settings.WIdle);
}

std::string ControlPanel::ZipCodeChanged(const std::string& typed) {
    // The stored text comes from TypedSettingText with ZipCodeMaxChars, so it can differ from what
    // was typed; it is returned for the box to show.
    p_.mod.Settings.ZipCode = TypedSettingText(typed, ZipCodeMaxChars);
    return p_.mod.Settings.ZipCode;
}

void ControlPanel::WeatherTest() {
    if (PanelLoading) return;
    if (p_.weatherReport) p_.weatherReport(p_.mod.Settings.ZipCode);
}

void ControlPanel::WeatherPictureClicked() {
    if (PanelLoading) return;
    // The address is built from the site and the stored zip code at the time of the click.
    if (p_.openUrl) p_.openUrl(WeatherSiteAddress(p_.weatherSite, p_.mod.Settings.ZipCode));
}

} // namespace quorp::panel
