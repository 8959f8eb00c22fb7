#pragma once
#include "core/ProgramState.h"
#include "core/random/Random.h"
#include "panel/PanelRules.h"
#include "platform/SessionAutostart.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quorp::panel {

// The pitch slider's state for a voice: enabled at PitchValue + 25 for a voice that takes pitch markup,
// otherwise disabled at 25.
struct PitchState {
    bool enabled = false;
    int position = PitchMiddle;
};

// What the control panel does, without its window: the flags of its life, the settings each control
// changes, what the character says, and the start-up entry. Every handler but those of the idle slider
// and the zip code does nothing while the panel is filling its controls (PanelLoading).
class ControlPanel {
public:
    struct Parts {
        core::ProgramState& mod;
        core::Random& random;
        std::function<void(const std::string&)> speak; // the speaking pipeline's Speak
        std::function<void()> randSay;
        std::function<void()> loadSettings; // re-reads quorp.ini into mod.Settings, with its effects
        std::function<bool()> saveSettings; // writes mod.Settings to quorp.ini
        std::function<void()> loadFrames;   // rebuilds the character's frames for Settings.Style
        std::function<void()> placeCharacter;
        std::function<void()> initVoice;                           // re-creates the speech engine
        std::function<std::vector<std::string>()> installedVoices; // installed voices; may raise
        std::function<bool()> isMarkupVoice;                       // the configured voice takes pitch markup
        std::function<void(int)> applyOpacity;                     // ClearOpacity, then SetOpacity(alpha)
        std::function<void(std::uint32_t)> setBackColor;           // the frame set's background colour
        std::function<void(const std::string&)> weatherReport;     // the weather report with its window
        std::function<void(const std::string&)> openUrl;           // the desktop's browser
        std::function<std::string()> timeSpoken;                   // the spoken time text
        platform::SessionAutostart& autostart;
        std::string programPath; // the full path the start-up entry starts
        std::string weatherSite; // the weather site's address
    };
    explicit ControlPanel(Parts parts) : p_(std::move(parts)) {}

    // Opening, before the controls are filled: says so, sets PanelLoading, lists the voices, works out the
    // pitch slider from the settings in memory, and re-reads the settings file (unless start-up is
    // running), keeping the hidden ZANDO style when it was current.
    struct Opening {
        std::vector<std::string> voices;
        PitchState pitch;
    };
    Opening BeginOpening();
    // Start-up entry while opening: removed when QuorpStartup is not "ON"; the box is ticked when it is.
    bool StartupOnOpening();
    void EndOpening() { PanelLoading = false; }

    void TabClicked(int index);
    void TitleClicked();
    // "Apply": says an acknowledgement and writes the settings. The window closes afterwards.
    void Apply();
    void Cancel() { PanelCancelled = true; }
    // The window closes (by Apply, Cancel or its close box): after Cancel the settings are read again.
    void Closing();

    // "Quorp On?"
    void QuorpOnChanged(bool ticked);
    // A check box that only sets its key.
    void SwitchChanged(std::string settings::Settings::*key, bool ticked);
    void InterruptChanged(bool ticked);
    void StartupChanged(bool ticked);
    // The sliders; each returns what its label shows from now on (nothing: unchanged).
    std::optional<std::string> VolumeChanged(int position);
    std::optional<std::string> IdleChanged(int position);
    void RateChanged(int position);
    void PitchChanged(int position);
    // A voice picked from the list: the pitch slider's new state (nothing while loading).
    std::optional<PitchState> VoiceClicked(const std::string& voice);
    void TestVoice();

    // A style list entry (-1: none): the entry, when it is a known one.
    const StyleEntry* StyleClicked(int index);
    // The colour dialog's answer, as a colour number; 0 changes nothing.
    void BackColorChosen(std::uint32_t colour);
    void OpacityChanged(int position);
    void TestAnimation();
    void PositionChosen(const std::string& quorpPos);
    // A weather list's item picked: the key gets it in upper case.
    void WeatherItemChosen(std::string settings::Settings::*key, const std::string& item);
    std::optional<std::string> WeatherIntervalChanged(int position);
    // Also while loading. Returns the text the setting keeps.
    std::string ZipCodeChanged(const std::string& typed);
    void WeatherTest();
    void WeatherPictureClicked();

    const settings::Settings& settings() const { return p_.mod.Settings; }

    bool PanelLoading = false;
    bool PanelCancelled = false;

private:
    void speak(const std::string& text) {
        if (p_.speak) p_.speak(text);
    }
    Parts p_;
};

} // namespace quorp::panel
