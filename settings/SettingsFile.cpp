#include "settings/SettingsFile.h"

#include "platform/posix/AtomicFile.h"
#include "platform/posix/SafeFile.h"
#include "settings/ProfileFile.h"
#include "settings/SettingsValues.h"
#include "text/IncomingText.h"
#include "text/TextEdits.h"

#include <exception>
#include <system_error>

namespace quorp::settings {

namespace {

namespace fs = std::filesystem;

// Reading stops at this size, so that a huge or endless file cannot hold up start-up or exhaust memory.
// Saving refuses to rewrite a file beyond it: rewriting only the part read would lose the rest.
constexpr std::size_t kMaxFileBytes = kMaxSettingsFileBytes;

constexpr std::string_view kSettingsSection = "Quorp Settings";
constexpr std::string_view kVoiceSection = "Quorp Voice";
constexpr std::string_view kStyleSection = "Quorp Style";
constexpr std::string_view kPositionSection = "Screen Position";
constexpr std::string_view kWeatherSection = "Weather";
constexpr std::string_view kSecuritySection = "Security";

// The file's bytes, at most kMaxFileBytes + 1 of them. Only a regular file is read (openForReading): a
// pipe would wait for a writer, and a device may never end.
std::optional<std::string> readBytes(const platform::OpenedFile& file) {
    if (!file) return std::nullopt;
    return platform::readToEnd(file.file.get(), kMaxFileBytes + 1);
}

ProfileFile readForLoading(const fs::path& iniFile) {
    try {
        auto bytes = readBytes(platform::openForReading(iniFile));
        if (!bytes) return {};
        if (bytes->size() > kMaxFileBytes) {
            // Keep only the whole lines within the limit: a line cut short could read as another value.
            bytes->resize(kMaxFileBytes);
            const std::size_t lastEnd = bytes->find_last_of("\r\n");
            bytes->resize(lastEnd == std::string::npos ? 0 : lastEnd + 1);
        }
        return ProfileFile(text::DecodeIncomingText(*bytes));
    } catch (const std::exception&) {
        return {}; // out of memory or the like: defaults
    }
}

// The current file for rewriting: empty when there is none yet, nothing when something is there that cannot
// be read whole (then it must not be replaced by a file that lacks its other sections), such as a pipe or a
// link that leads nowhere.
std::optional<ProfileFile> readForSaving(const fs::path& iniFile) {
    const platform::OpenedFile file = platform::openForReading(iniFile);
    if (file.refusal == platform::FileRefusal::Missing) return ProfileFile();
    const auto bytes = readBytes(file);
    if (!bytes || bytes->size() > kMaxFileBytes) return std::nullopt;
    // A file in the old single-byte encoding is rewritten as UTF-8, all of it.
    return ProfileFile(text::DecodeIncomingText(*bytes));
}

} // namespace

void LoadSettings(const std::filesystem::path& iniFile, Settings& settings, SettingsEffects& effects) {
    const ProfileFile file = readForLoading(iniFile);
    const Settings defaults;

    // Every key: the stored text or the default, cut to at most `max` characters, then trimmed of blanks.
    const auto read = [&file](std::string_view section, std::string_view key, const std::string& fallback,
                              std::size_t max) {
        std::string value = file.read(section, key, fallback);
        value.resize(text::BytesOfCharacters(value, max));
        return std::string(text::TrimBlanks(value));
    };

    settings.QuorpOn = read(kSettingsSection, "QuorpOn", defaults.QuorpOn, 3);
    settings.AnimationOn = read(kSettingsSection, "AnimationOn", defaults.AnimationOn, 3);
    settings.FollowMouse = read(kSettingsSection, "FollowMouse", defaults.FollowMouse, 3);
    settings.Interrupt = read(kSettingsSection, "Interrupt", defaults.Interrupt, 3);
    effects.setMayInterrupt(Settings::isOn(settings.Interrupt));
    settings.TimeAnnounce = read(kSettingsSection, "TimeAnnounce", defaults.TimeAnnounce, 3);
    settings.QuorpOnTop = read(kSettingsSection, "QuorpOnTop", defaults.QuorpOnTop, 3);
    settings.SpeakWindows = read(kSettingsSection, "SpeakWindows", defaults.SpeakWindows, 3);
    settings.QuorpStartup = read(kSettingsSection, "QuorpStartup", defaults.QuorpStartup, 3);
    settings.IdleOn = read(kSettingsSection, "IdleOn", defaults.IdleOn, 3);
    settings.CaptionOn = read(kSettingsSection, "CaptionOn", defaults.CaptionOn, 3);
    settings.Volume = read(kSettingsSection, "Volume", defaults.Volume, 2);
    settings.VolumeLevel = VolumeLevelOf(settings.Volume);
    settings.Pitch = read(kSettingsSection, "Pitch", defaults.Pitch, 3);
    settings.PitchValue = PitchValueOf(settings.Pitch);
    settings.IdleTime = read(kSettingsSection, "IdleTime", defaults.IdleTime, 10);
    settings.IdleMinutes = IdleMinutesOf(settings.IdleTime);
    // A QuorpRate or BackColor that gives no usable number keeps its text as stored, so that a save writes
    // back what was there; only the number falls back to the default's (rate 0, white).
    settings.QuorpRate = read(kSettingsSection, "QuorpRate", defaults.QuorpRate, 6);
    settings.RateValue = RateValueOf(settings.QuorpRate);
    settings.BackColor = read(kSettingsSection, "BackColor", defaults.BackColor, 19);
    settings.BackColorValue = BackColorValueOf(settings.BackColor);
    effects.setBackColor(settings.BackColorValue);
    settings.QuietWhenBusy = read(kSettingsSection, "QuietWhenBusy", defaults.QuietWhenBusy, 3);

    settings.QuorpVoice = read(kVoiceSection, "QuorpVoice", defaults.QuorpVoice, 255);

    settings.Style = read(kStyleSection, "Style", defaults.Style, 19);
    settings.Transparency = read(kStyleSection, "Transparency", defaults.Transparency, 3);
    const auto opacity = OpacityOf(settings.Transparency);
    if (!opacity) settings.Transparency = "255";
    effects.clearOpacity();
    effects.setOpacity(opacity.value_or(255));

    settings.ZipCode = read(kWeatherSection, "ZipCode", defaults.ZipCode, 10);
    settings.Temperature = read(kWeatherSection, "Temperature", defaults.Temperature, 10);
    if (settings.Temperature == "ON") settings.Temperature = "FAHRENHEIT";
    settings.WQuorpStyle = read(kWeatherSection, "WQuorpStyle", defaults.WQuorpStyle, 9);
    settings.Wind = read(kWeatherSection, "Wind", defaults.Wind, 5);
    if (settings.Wind == "ON") settings.Wind = "MPH";
    settings.Pressure = read(kWeatherSection, "Pressure", defaults.Pressure, 12);
    if (settings.Pressure == "ON") settings.Pressure = "INHG";
    settings.Humidity = read(kWeatherSection, "Humidity", defaults.Humidity, 3);
    settings.DewPoint = read(kWeatherSection, "DewPoint", defaults.DewPoint, 3);
    settings.Visibility = read(kWeatherSection, "Visibility", defaults.Visibility, 3);
    settings.WIdle = read(kWeatherSection, "WIdle", defaults.WIdle, 19);

    settings.QuorpPos = read(kPositionSection, "QuorpPos", defaults.QuorpPos, 10);

    // The Security keys only switch parts of the program off; they are not kept.
    const std::string off = "OFF";
    SecuritySwitches switches;
    switches.exit = !Settings::isOn(read(kSecuritySection, "DisableExit", off, 2));
    switches.phraseEdit = !Settings::isOn(read(kSecuritySection, "DisablePhraseEdit", off, 2));
    switches.panel = !Settings::isOn(read(kSecuritySection, "DisablePanel", off, 2));
    switches.games = !Settings::isOn(read(kSecuritySection, "DisableGames", off, 2));
    effects.setSecuritySwitches(switches);
}

bool SaveSettings(const std::filesystem::path& iniFile, const Settings& settings) {
    try {
        auto file = readForSaving(iniFile);
        if (!file) return false;

        // The switches, Volume and Pitch are written trimmed of blanks; the other texts as they are.
        file->write(kSettingsSection, "QuorpOn", text::TrimBlanks(settings.QuorpOn));
        file->write(kSettingsSection, "SpeakWindows", text::TrimBlanks(settings.SpeakWindows));
        file->write(kSettingsSection, "AnimationOn", text::TrimBlanks(settings.AnimationOn));
        file->write(kSettingsSection, "FollowMouse", text::TrimBlanks(settings.FollowMouse));
        file->write(kSettingsSection, "Interrupt", text::TrimBlanks(settings.Interrupt));
        file->write(kSettingsSection, "QuorpOnTop", text::TrimBlanks(settings.QuorpOnTop));
        file->write(kSettingsSection, "TimeAnnounce", settings.TimeAnnounce);
        file->write(kSettingsSection, "QuorpStartup", text::TrimBlanks(settings.QuorpStartup));
        file->write(kSettingsSection, "Volume", text::TrimBlanks(settings.Volume));
        file->write(kSettingsSection, "Pitch", text::TrimBlanks(settings.Pitch));
        file->write(kSettingsSection, "IdleTime", settings.IdleTime);
        file->write(kSettingsSection, "QuorpRate", settings.QuorpRate);
        file->write(kSettingsSection, "BackColor", settings.BackColor);
        file->write(kSettingsSection, "IdleOn", text::TrimBlanks(settings.IdleOn));
        file->write(kSettingsSection, "CaptionOn", text::TrimBlanks(settings.CaptionOn));
        file->write(kSettingsSection, "QuietWhenBusy", text::TrimBlanks(settings.QuietWhenBusy));

        file->write(kVoiceSection, "QuorpVoice", settings.QuorpVoice);

        file->write(kStyleSection, "Style", settings.Style);
        file->write(kStyleSection, "Transparency", settings.Transparency);

        file->write(kPositionSection, "QuorpPos", settings.QuorpPos);

        file->write(kWeatherSection, "WQuorpStyle", settings.WQuorpStyle);
        file->write(kWeatherSection, "ZipCode", settings.ZipCode);
        file->write(kWeatherSection, "Temperature", settings.Temperature);
        file->write(kWeatherSection, "Wind", settings.Wind);
        file->write(kWeatherSection, "Pressure", settings.Pressure);
        file->write(kWeatherSection, "Humidity", settings.Humidity);
        file->write(kWeatherSection, "DewPoint", settings.DewPoint);
        file->write(kWeatherSection, "Visibility", settings.Visibility);
        file->write(kWeatherSection, "WIdle", settings.WIdle);

        return platform::writeFileAtomically(iniFile, file->content());
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace quorp::settings
