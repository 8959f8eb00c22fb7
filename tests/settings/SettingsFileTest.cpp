/*
 * Tests LoadSettings and SaveSettings, which move a Settings value between an INI file on disk and
 * memory. A fixture gives each test its own temporary folder and file path, plus a
 * RecordingSettingsEffects that logs, as strings, the effects a load applies: interrupting, back
 * colour, opacity and four security switches. Table cases fix how each stored key becomes a text
 * field and a derived number, including cut lengths and fallbacks. Other tests cover defaults,
 * keeping foreign lines byte for byte on save, encodings, the size limit, paths that are not
 * readable files, and saves that fail partway.
 */
#include "settings/SettingsFile.h"
#include "tests/support/OrdinaryUser.h"
#include "tests/support/RecordingSettingsEffects.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace quorp::settings {
namespace {

// Test names from the cases' own names.
struct NameOf {
    template <typename Info> std::string operator()(const Info& testInfo) const {
        return testInfo.param.name;
    }
};

namespace fs = std::filesystem;
using namespace std::string_literals;

class SettingsFileTest : public ::testing::Test {
protected:
    // Binary mode keeps line ends and high bytes exactly as given, so tests control every byte the
    // loader sees.
    void writeIni(const std::string& content) const { std::ofstream(ini_, std::ios::binary) << content; }
    std::string readIni() const {
        std::ifstream in(ini_, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // The effect log is cleared first, so effects_.calls holds only this load's effects.
    Settings load() {
        Settings settings;
        effects_.calls.clear();
        LoadSettings(ini_, settings, effects_);
        return settings;
    }

    // temp_ must stay declared before folder_ and ini_, because members are built in declaration
    // order and their initializers call temp_. Reordering would use an unconstructed TempFolder.
    quorp::testing::TempFolder temp_;
    const fs::path folder_ = temp_.path();
    const fs::path ini_ = temp_.file("quorp.ini");
    quorp::testing::RecordingSettingsEffects effects_;
};

// The effects of a load with default values, in the order loading applies them. These are
// interrupting on, white as 16777215, opacity cleared then set to 255, and all four security parts
// enabled.
const std::vector<std::string> kDefaultEffects = {
    "MayInterrupt on", "BackColor 16777215", "ClearOpacity", "SetOpacity 255",
    "Exit on",         "PhraseEdit on",      "Panel on",     "Games on"};

// What the first save writes when there is no file yet: sections and keys in writing order.
const std::string kFreshFile = "[Quorp Settings]\n"
                               "QuorpOn=ON\n"
                               "SpeakWindows=ON\n"
                               "AnimationOn=ON\n"
                               "FollowMouse=ON\n"
                               "Interrupt=ON\n"
                               "QuorpOnTop=ON\n"
                               "TimeAnnounce=ON\n"
                               "QuorpStartup=OFF\n"
                               "Volume=5\n"
                               "Pitch=1\n"
                               "IdleTime=1 Minute\n"
                               "QuorpRate=NORMAL\n"
                               "BackColor=WHITE\n"
                               "IdleOn=OFF\n"
                               "CaptionOn=OFF\n"
                               "QuietWhenBusy=ON\n"
                               "[Quorp Voice]\n"
                               "QuorpVoice=Microsoft Sam\n"
                               "[Quorp Style]\n"
                               "Style=NORMAL\n"
                               "Transparency=255\n"
                               "[Screen Position]\n"
                               "QuorpPos=UPPERLEFT\n"
                               "[Weather]\n"
                               "WQuorpStyle=CHATTY\n"
                               "ZipCode=\n"
                               "Temperature=FAHRENHEIT\n"
                               "Wind=MPH\n"
                               "Pressure=INHG\n"
                               "Humidity=ON\n"
                               "DewPoint=ON\n"
                               "Visibility=ON\n"
                               "WIdle=Never\n";

// Fields preset to other values are all overwritten, so loading does not merge with what the
// caller passed. The defaults' numbers follow from their texts: Volume "5" times ten is 50, NORMAL
// rate is 0, WHITE is 16777215. A missing file is not created.
TEST_F(SettingsFileTest, NoFileGivesEveryDefaultAndCreatesNothing) {
    Settings settings;
    settings.QuorpOn = "OFF";
    settings.VolumeLevel = 7;
    settings.BackColorValue = 0;
    LoadSettings(ini_, settings, effects_);
    EXPECT_EQ(settings, Settings{});
    EXPECT_EQ(settings.VolumeLevel, 50);
    EXPECT_EQ(settings.RateValue, 0);
    EXPECT_EQ(settings.BackColorValue, 16777215u);
    EXPECT_EQ(effects_.calls, kDefaultEffects);
    EXPECT_FALSE(fs::exists(ini_));
}

// The fresh file lists keys in writing order rather than field order. Loading it back must
// reproduce the defaults.
TEST_F(SettingsFileTest, FirstSaveWritesSectionsAndKeysInWritingOrder) {
    ASSERT_TRUE(SaveSettings(ini_, Settings{}));
    EXPECT_EQ(readIni(), kFreshFile);
    EXPECT_EQ(load(), Settings{});
}

// One stored key and what loading makes of it.
struct KeyCase {
    std::string name;
    std::string section, key, stored;
    // A pointer to the Settings text member this case checks.
    std::string Settings::*field;
    std::string text;                                     // the text field after loading
    // Left empty when the key has no derived number; then only the text is compared.
    std::function<std::int64_t(const Settings&)> derived; // optional derived number
    std::int64_t number = 0;
};

std::int64_t volumeLevel(const Settings& s) {
    return s.VolumeLevel;
}
std::int64_t pitchValue(const Settings& s) {
    return s.PitchValue;
}
std::int64_t idleMinutes(const Settings& s) {
    return s.IdleMinutes;
}
std::int64_t rateValue(const Settings& s) {
    return s.RateValue;
}
std::int64_t backColorValue(const Settings& s) {
    return s.BackColorValue;
}
// The cases expect isOn to be false for "on", "ONE", the cut "ONL" and "", and true only for the
// exact default spelling.
std::int64_t quorpOnIsOn(const Settings& s) {
    return Settings::isOn(s.QuorpOn);
}

void PrintTo(const KeyCase& c, std::ostream* out) {
    *out << c.name;
}

// Inheriting the fixture gives each parameter its own temporary folder and a clean effect log.
class SettingsKeyTest : public SettingsFileTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(SettingsKeyTest, LoadsTextAndDerivedNumber) {
    const KeyCase& c = GetParam();
    // The file holds only the one key, so every other field loads its default. Loading unquotes a
    // value, cuts it to the key's length, then trims. For example, a stored "\" 75\"" becomes "
    // 75", is cut to " 7", and is trimmed to "7".
    writeIni("[" + c.section + "]\n" + c.key + "=" + c.stored + "\n");
    const Settings settings = load();
    EXPECT_EQ(settings.*c.field, c.text);
    if (c.derived) {
        EXPECT_EQ(c.derived(settings), c.number);
    }
}

const std::string S = "Quorp Settings";
const std::string W = "Weather";
// 300 characters, longer than the 255 a voice name keeps.
const std::string QuorpVoice300(300, 'v');

// Volume is scaled by ten without clamping, so "-5" gives -50. ".5" has no leading digit and gives
// 0. IdleTime takes listed spellings, with "5 Hours" giving 300 minutes; unlisted or lower-case
// text falls back to 1. BackColor words are case-sensitive; a number counts only if it is the
// whole text and lies in 0..16777215, otherwise 16777215. Rate numbers must fit int16 or give 0.
// The exact old value "ON" is replaced by FAHRENHEIT, MPH or INHG.
INSTANTIATE_TEST_SUITE_P(
    Keys, SettingsKeyTest,
    ::testing::Values(
        KeyCase{"OnOffStaysAsStored", S, "QuorpOn", "OFF", &Settings::QuorpOn, "OFF", quorpOnIsOn, 0},
        KeyCase{"SmallLettersCountAsOff", S, "QuorpOn", "on", &Settings::QuorpOn, "on", quorpOnIsOn, 0},
        KeyCase{"NamesWithoutRegardToCase", "QUORP settings", "quorpon", "OFF", &Settings::QuorpOn, "OFF",
                quorpOnIsOn, 0},
        KeyCase{"SwitchCutToThree", S, "QuorpOn", "ONE", &Settings::QuorpOn, "ONE", quorpOnIsOn, 0},
        KeyCase{"SwitchCutThenOn", S, "QuorpOn", "ONLY", &Settings::QuorpOn, "ONL", quorpOnIsOn, 0},
        KeyCase{"EmptyValueIsNotTheDefault", S, "QuorpOn", "", &Settings::QuorpOn, "", quorpOnIsOn, 0},
        KeyCase{"IdleTimeUnofferedButListed", S, "IdleTime", "2 Minutes", &Settings::IdleTime, "2 Minutes",
                idleMinutes, 2},
        KeyCase{"IdleTimeNotListed", S, "IdleTime", "7 Minutes", &Settings::IdleTime, "7 Minutes",
                idleMinutes, 1},
        KeyCase{"IdleTimeHours", S, "IdleTime", "5 Hours", &Settings::IdleTime, "5 Hours", idleMinutes, 300},
        KeyCase{"IdleTimeCaseMatters", S, "IdleTime", "1 hour", &Settings::IdleTime, "1 hour", idleMinutes,
                1},
        KeyCase{"IdleTimeCutToTen", S, "IdleTime", "30 Minutes please", &Settings::IdleTime, "30 Minutes",
                idleMinutes, 30},
        KeyCase{"BackColorBlack", S, "BackColor", "Black", &Settings::BackColor, "Black", backColorValue, 0},
        KeyCase{"BackColorNumberUsedDirectly", S, "BackColor", "255", &Settings::BackColor, "255",
                backColorValue, 255},
        KeyCase{"BackColorOrange", S, "BackColor", "ORANGE", &Settings::BackColor, "ORANGE", backColorValue,
                8438015},
        KeyCase{"BackColorWordsAreCaseSensitive", S, "BackColor", "black", &Settings::BackColor, "black",
                backColorValue, 16777215},
        KeyCase{"BackColorUnknownWordKeepsText", S, "BackColor", "banana", &Settings::BackColor, "banana",
                backColorValue, 16777215},
        KeyCase{"BackColorTooBigForAColour", S, "BackColor", "16777216", &Settings::BackColor, "16777216",
                backColorValue, 16777215},
        KeyCase{"BackColorBeyond32Bits", S, "BackColor", "99999999999", &Settings::BackColor, "99999999999",
                backColorValue, 16777215},
        KeyCase{"BackColorNegative", S, "BackColor", "-1", &Settings::BackColor, "-1", backColorValue,
                16777215},
        KeyCase{"BackColorNumberWithWords", S, "BackColor", "12 red", &Settings::BackColor, "12 red",
                backColorValue, 16777215},
        KeyCase{"VolumeTimesTen", S, "Volume", "7", &Settings::Volume, "7", volumeLevel, 70},
        KeyCase{"VolumeTen", S, "Volume", "10", &Settings::Volume, "10", volumeLevel, 100},
        KeyCase{"VolumeCutToTwo", S, "Volume", "100", &Settings::Volume, "10", volumeLevel, 100},
        KeyCase{"VolumeCutBeforeTrim", S, "Volume", "\" 75\"", &Settings::Volume, "7", volumeLevel, 70},
        KeyCase{"VolumeHalf", S, "Volume", ".5", &Settings::Volume, ".5", volumeLevel, 0},
        KeyCase{"VolumeNegative", S, "Volume", "-5", &Settings::Volume, "-5", volumeLevel, -50},
        KeyCase{"VolumeNotANumber", S, "Volume", "abc", &Settings::Volume, "ab", volumeLevel, 0},
        KeyCase{"PitchSigned", S, "Pitch", "-25", &Settings::Pitch, "-25", pitchValue, -25},
        KeyCase{"PitchHalfToEven", S, "Pitch", "2.5", &Settings::Pitch, "2.5", pitchValue, 2},
        KeyCase{"PitchCutToThree", S, "Pitch", "1234", &Settings::Pitch, "123", pitchValue, 123},
        KeyCase{"RateSlow", S, "QuorpRate", "SLOW", &Settings::QuorpRate, "SLOW", rateValue, -3},
        KeyCase{"RateFast", S, "QuorpRate", "FAST", &Settings::QuorpRate, "FAST", rateValue, 3},
        KeyCase{"RateNumber", S, "QuorpRate", "7", &Settings::QuorpRate, "7", rateValue, 7},
        KeyCase{"RateAsThePanelWritesIt", S, "QuorpRate", "\" -10\"", &Settings::QuorpRate, "-10", rateValue,
                -10},
        KeyCase{"RateWordsAreCaseSensitive", S, "QuorpRate", "slow", &Settings::QuorpRate, "slow", rateValue,
                0},
        KeyCase{"RateSmallest16Bit", S, "QuorpRate", "-32768", &Settings::QuorpRate, "-32768", rateValue,
                -32768},
        KeyCase{"RateBeyond16BitKeepsText", S, "QuorpRate", "99999", &Settings::QuorpRate, "99999", rateValue,
                0},
        KeyCase{"RateBelow16Bit", S, "QuorpRate", "-32769", &Settings::QuorpRate, "-32769", rateValue, 0},
        KeyCase{"VoiceCutTo255", "Quorp Voice", "QuorpVoice", QuorpVoice300, &Settings::QuorpVoice,
                std::string(255, 'v'), nullptr},
        KeyCase{"VoiceKeepsInnerBlanks", "Quorp Voice", "QuorpVoice", "eSpeak  English ",
                &Settings::QuorpVoice, "eSpeak  English", nullptr},
        KeyCase{"StyleCutTo19", "Quorp Style", "Style", "PSYCHEDELIC-PSYCHEDELIC", &Settings::Style,
                "PSYCHEDELIC-PSYCHED", nullptr},
        KeyCase{"ZipCodeCutToTen", W, "ZipCode", "12345678901", &Settings::ZipCode, "1234567890", nullptr},
        KeyCase{"ZipCodeOnlyBlanks", W, "ZipCode", "\"   \"", &Settings::ZipCode, "", nullptr},
        KeyCase{"TemperatureOn", W, "Temperature", "ON", &Settings::Temperature, "FAHRENHEIT", nullptr},
        KeyCase{"TemperatureOnOnlyExactly", W, "Temperature", "on", &Settings::Temperature, "on", nullptr},
        KeyCase{"TemperatureCelsius", W, "Temperature", "CELSIUS", &Settings::Temperature, "CELSIUS",
                nullptr},
        KeyCase{"WindOn", W, "Wind", "ON", &Settings::Wind, "MPH", nullptr},
        KeyCase{"WindCutToFive", W, "Wind", "KNOTSS", &Settings::Wind, "KNOTS", nullptr},
        KeyCase{"PressureOn", W, "Pressure", "ON", &Settings::Pressure, "INHG", nullptr},
        KeyCase{"PressureLongestWord", W, "Pressure", "HECTOPASCALS", &Settings::Pressure, "HECTOPASCALS",
                nullptr},
        KeyCase{"WeatherStyleCutToNine", W, "WQuorpStyle", "AVIATIONS!", &Settings::WQuorpStyle, "AVIATIONS",
                nullptr},
        KeyCase{"WeatherInterval", W, "WIdle", "45 Minutes", &Settings::WIdle, "45 Minutes", nullptr},
        KeyCase{"Position", "Screen Position", "QuorpPos", "LOWERRIGHT!", &Settings::QuorpPos, "LOWERRIGHT",
                nullptr}),
    NameOf{});

struct TransparencyCase {
    std::string stored, text;
    int opacity;
};

void PrintTo(const TransparencyCase& c, std::ostream* out) {
    *out << '"' << c.stored << '"';
}

class TransparencyTest : public SettingsFileTest, public ::testing::WithParamInterface<TransparencyCase> {};

// Opacity is applied from a rounded reading of the text, while the text itself is kept or replaced
// by "255".
TEST_P(TransparencyTest, AppliesOpacityAndReplacesValuesOutOfRange) {
    const TransparencyCase& c = GetParam();
    writeIni("[Quorp Style]\nTransparency=" + c.stored + "\n");
    const Settings settings = load();
    EXPECT_EQ(settings.Transparency, c.text);
    const std::vector<std::string> expected = {"ClearOpacity", "SetOpacity " + std::to_string(c.opacity)};
    // The third and fourth recorded effects are the opacity pair, going by kDefaultEffects' order.
    EXPECT_EQ(std::vector<std::string>(effects_.calls.begin() + 2, effects_.calls.begin() + 4), expected);
    // A replaced value must also be what is saved, so a reload shows the same text.
    ASSERT_TRUE(SaveSettings(ini_, settings));
    EXPECT_EQ(load().Transparency, c.text);
}

// Values below 5 or above 255, non-numbers, empty text and negatives become "255". "4.9" counts as
// out of range because the exact value is below 5. "5.5" keeps its text, but 5.5 rounds half to
// even to opacity 6. "2550" is cut to three characters, "255".
INSTANTIATE_TEST_SUITE_P(
    Values, TransparencyTest,
    ::testing::Values(TransparencyCase{"3", "255", 255}, TransparencyCase{"300", "255", 255},
                      TransparencyCase{"4.9", "255", 255}, TransparencyCase{"abc", "255", 255},
                      TransparencyCase{"", "255", 255}, TransparencyCase{"-50", "255", 255},
                      TransparencyCase{"5", "5", 5}, TransparencyCase{"128", "128", 128},
                      TransparencyCase{"5.5", "5.5", 6}, TransparencyCase{"255", "255", 255},
                      TransparencyCase{"2550", "255", 255}));

// Effects come in a fixed order whatever the sections' order in the file: Security comes first in
// the file but its switches come last. RED gives 255.
TEST_F(SettingsFileTest, EffectsFollowTheReadingOrder) {
    writeIni("[Security]\nDisablePanel=ON\n"
             "[Quorp Style]\nTransparency=100\n"
             "[Quorp Settings]\nBackColor=RED\nInterrupt=OFF\n");
    load();
    EXPECT_EQ(effects_.calls,
              (std::vector<std::string>{"MayInterrupt off", "BackColor 255", "ClearOpacity", "SetOpacity 100",
                                        "Exit on", "PhraseEdit on", "Panel off", "Games on"}));
}

struct SecurityCase {
    std::string key, stored;
    std::vector<std::string> disabled;
};

void PrintTo(const SecurityCase& c, std::ostream* out) {
    *out << c.key << '=' << c.stored;
}

class SecurityTest : public SettingsFileTest, public ::testing::WithParamInterface<SecurityCase> {};

TEST_P(SecurityTest, SwitchesPartsOffOnlyForOn) {
    const SecurityCase& c = GetParam();
    // The section name is written in lower case, so matching it must ignore case.
    writeIni("[security]\n" + c.key + "=" + c.stored + "\n");
    load();
    // All four parts are checked, so a key must disable only its own part.
    for (const std::string part : {"Exit", "PhraseEdit", "Panel", "Games"}) {
        const bool disabled = std::find(c.disabled.begin(), c.disabled.end(), part) != c.disabled.end();
        EXPECT_EQ(effects_.securitySwitch(part), !disabled) << part;
    }
}

// A single-quoted 'ON' counts once unquoted, lower-case "on" does not count, and values are cut to
// two characters before trimming. So "ONX" disables, but "\" ON\"" becomes "O" and does not.
INSTANTIATE_TEST_SUITE_P(Keys, SecurityTest,
                         ::testing::Values(SecurityCase{"DisableExit", "ON", {"Exit"}},
                                           SecurityCase{"DisablePhraseEdit", "ON", {"PhraseEdit"}},
                                           SecurityCase{"DisablePanel", "ON", {"Panel"}},
                                           SecurityCase{"DisableGames", "ON", {"Games"}},
                                           SecurityCase{"disablegames", "'ON'", {"Games"}},
                                           SecurityCase{"DisableGames", "on", {}},
                                           SecurityCase{"DisableGames", "OFF", {}},
                                           // Cut to two characters before trimming.
                                           SecurityCase{"DisableExit", "ONX", {"Exit"}},
                                           SecurityCase{"DisableExit", "\" ON\"", {}}));

TEST_F(SettingsFileTest, SaveWritesBackWhatWasReadAndKeepsEveryOtherLine) {
    // Every key present, in another order, with other spellings, comments, unknown keys and the Security
    // section; CRLF line ends.
    const std::string original =
        "; Quorp's settings, edited by hand\r\n"
        "[Security]\r\n"
        "DisableExit = ON\r\n"
        "[quorp settings]\r\n"
        "volume = 7\r\n"
        "QuorpOn=OFF\r\n"
        "SpeakWindows=ON\r\nAnimationOn=ON\r\nFollowMouse=ON\r\nInterrupt=ON\r\n"
        "QuorpOnTop=ON\r\nTimeAnnounce=ON\r\nQuorpStartup=OFF\r\nPitch=-3\r\n"
        "IdleTime=\"2 Hours\"\r\nQuorpRate= 4\r\nBackColor=GREY\r\nIdleOn=ON\r\n"
        "CaptionOn=OFF\r\n"
        "QuietWhenBusy=OFF\r\n"
        "UnknownKey=kept\r\n"
        "\r\n"
        "[Quorp Voice]\r\nQuorpVoice=Microsoft Mary\r\n"
        "[Quorp Style]\r\nStyle=BIG\r\nTransparency=200\r\n"
        "[Screen Position]\r\nQuorpPos=RANDOM\r\n"
        "[Weather]\r\nWQuorpStyle=TERSE\r\nZipCode=10115\r\nTemperature=CELSIUS\r\n"
        "Wind=KPH\r\nPressure=OFF\r\nHumidity=ON\r\nDewPoint=OFF\r\nVisibility=ON\r\n"
        "WIdle=1 Hour\r\n"
        "[Other Program]\r\nQuorpOn=foreign";
    // The file has CRLF ends, no final line end, odd spacing, a quoted "2 Hours", unknown keys and
    // another program's section that also uses QuorpOn. An unchanged save must give back every
    // byte.
    writeIni(original);
    Settings settings = load();
    EXPECT_EQ(effects_.securitySwitch("Exit"), false);
    ASSERT_TRUE(SaveSettings(ini_, settings));
    EXPECT_EQ(readIni(), original);

    settings.Volume = "8";
    settings.VolumeLevel = 80;
    ASSERT_TRUE(SaveSettings(ini_, settings));
    std::string expected = original;
    // 10 is the length of "volume = 7": only the digit changes, and the key's lower-case spelling
    // and blanks stay.
    expected.replace(expected.find("volume = 7"), 10, "volume = 8");
    EXPECT_EQ(readIni(), expected);
    EXPECT_EQ(load(), settings);
}

TEST_F(SettingsFileTest, ValuesComeOutAsUtf8FromEitherEncodingAndSavingWritesUtf8) {
    // The same file in UTF-8, in Windows-1252, and in UTF-8 with a byte order mark before its first section.
    const std::string utf8 = "[Quorp Voice]\nQuorpVoice=Norwegian_Bokm\xC3\xA5l\n; caf\xC3\xA9\n"
                             "[Weather]\nWIdle=\xE2\x82\xAC\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\n";
    const std::string cp1252 = "[Quorp Voice]\nQuorpVoice=Norwegian_Bokm\xE5l\n; caf\xE9\n"
                               "[Weather]\nWIdle=\x80\xE9\xE9\xE9\xE9\xE9\n";
    // The three inputs differ in encoding and in a leading byte order mark, but must load to the
    // same UTF-8 values.
    for (const std::string& content : {utf8, cp1252, "\xEF\xBB\xBF" + utf8}) {
        writeIni(content);
        Settings settings = load();
        EXPECT_EQ(settings.QuorpVoice, "Norwegian_Bokm\xC3\xA5l");
        EXPECT_EQ(settings.WIdle, "\xE2\x82\xAC\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9");
        // Values are cut at whole characters: QuorpPos keeps at most 10 of them.
        writeIni(content + "[Screen Position]\nQuorpPos=\"" + std::string(9, 'x') +
                 (content == cp1252 ? "\xE9" : "\xC3\xA9") + "z\"\n");
        settings = load();
        EXPECT_EQ(settings.QuorpPos, std::string(9, 'x') + "\xC3\xA9");
        settings.Volume = "8";
        settings.VolumeLevel = 80;
        ASSERT_TRUE(SaveSettings(ini_, settings));
        const std::string saved = readIni();
        // No byte order mark is written, the comment line is rewritten in UTF-8, and no
        // single-byte-encoded character remains.
        EXPECT_TRUE(saved.starts_with("[Quorp Voice]\n")) << saved;
        EXPECT_NE(saved.find("; caf\xC3\xA9\n"), std::string::npos) << saved;
        EXPECT_EQ(saved.find("\xE9\n"), std::string::npos) << saved;
        EXPECT_EQ(load(), settings);
    }
}

TEST_F(SettingsFileTest, ChangedSettingsSurviveSaveAndLoad) {
    Settings settings;
    settings.QuorpOn = "OFF";
    settings.Volume = "9";
    settings.VolumeLevel = 90;
    settings.Pitch = "-25";
    settings.PitchValue = -25;
    settings.IdleTime = "3 Hours";
    settings.IdleMinutes = 180;
    settings.QuorpRate = "-10";
    settings.RateValue = -10;
    settings.BackColor = "8438015";
    settings.BackColorValue = 8438015;
    // Quotes inside the value must survive, since saving wraps it so that reading strips only the
    // added pair.
    settings.QuorpVoice = "'Quoted Voice'";
    settings.Style = "ZANDO";
    settings.Transparency = "45";
    settings.QuorpPos = "LOWERLEFT";
    settings.ZipCode = "75001";
    settings.WIdle = "4 Hours";
    // A Security section already in the file must be kept by the save and still take effect on the
    // next load.
    writeIni("[Security]\nDisableGames=ON\n");
    ASSERT_TRUE(SaveSettings(ini_, settings));
    EXPECT_EQ(load(), settings);
    EXPECT_EQ(effects_.securitySwitch("Games"), false);
}

TEST_F(SettingsFileTest, SaveTrimsTheListedKeysOnly) {
    Settings settings;
    settings.QuorpOn = " OFF ";
    settings.Volume = " 7 ";
    settings.Pitch = "  -2";
    settings.CaptionOn = "ON ";
    settings.QuietWhenBusy = " OFF";
    // TimeAnnounce is written quoted to keep its blank, and reading strips the quotes and trims,
    // so it loads as "ON".
    settings.TimeAnnounce = " ON"; // not in the trimmed list: written as it is
    ASSERT_TRUE(SaveSettings(ini_, settings));
    const std::string written = readIni();
    for (const std::string line : {"\nQuorpOn=OFF\n", "\nVolume=7\n", "\nPitch=-2\n", "\nCaptionOn=ON\n",
                                   "\nQuietWhenBusy=OFF\n", "\nTimeAnnounce=\" ON\"\n"})
        EXPECT_NE(written.find(line), std::string::npos) << line;
    EXPECT_EQ(load().TimeAnnounce, "ON");
}

TEST_F(SettingsFileTest, OldStyleValuesAreSavedInTheirNewForm) {
    writeIni("[Weather]\nTemperature=ON\nWind=ON\nPressure=ON\n[Quorp Style]\nTransparency=300\n");
    // Missing keys are added after the existing keys of their section, and missing sections follow
    // in writing order. The old values ON and 300 are saved as their replacements.
    ASSERT_TRUE(SaveSettings(ini_, load()));
    EXPECT_EQ(readIni(),
              "[Weather]\nTemperature=FAHRENHEIT\nWind=MPH\nPressure=INHG\n"
              "WQuorpStyle=CHATTY\nZipCode=\nHumidity=ON\nDewPoint=ON\nVisibility=ON\nWIdle=Never\n"
              "[Quorp Style]\nTransparency=255\nStyle=NORMAL\n"
              "[Quorp Settings]\nQuorpOn=ON\nSpeakWindows=ON\nAnimationOn=ON\nFollowMouse=ON\n"
              "Interrupt=ON\nQuorpOnTop=ON\nTimeAnnounce=ON\nQuorpStartup=OFF\nVolume=5\nPitch=1\n"
              "IdleTime=1 Minute\nQuorpRate=NORMAL\nBackColor=WHITE\nIdleOn=OFF\nCaptionOn=OFF\n"
              "QuietWhenBusy=ON\n[Quorp Voice]\nQuorpVoice=Microsoft Sam\n"
              "[Screen Position]\nQuorpPos=UPPERLEFT\n");
}

TEST_F(SettingsFileTest, GarbageGivesDefaultsAroundWhatCanBeRead) {
    std::string garbage;
    // A fixed seed makes the garbage the same on every run, so a failure can be repeated.
    std::srand(7);
    for (int i = 0; i < 64 * 1024; ++i)
        garbage += char(std::rand() % 256);
    // Removing '[' keeps any section header from appearing at random.
    garbage.erase(std::remove(garbage.begin(), garbage.end(), '['), garbage.end());

    writeIni(garbage);
    EXPECT_EQ(load(), Settings{});
    EXPECT_EQ(effects_.calls, kDefaultEffects);

    // The Volume value ends at the NUL byte, and the two bytes of Pitch are not valid UTF-8. Each
    // of them becomes a two-byte UTF-8 sequence, and the non-numeric Pitch gives 0.
    writeIni(garbage + "\n[Quorp Settings]\nVolume=9\0junk\nPitch=\xff\xfe\n"s + garbage);
    const Settings settings = load();
    EXPECT_EQ(settings.Volume, "9");
    EXPECT_EQ(settings.VolumeLevel, 90);
    EXPECT_EQ(settings.Pitch, "\xC3\xBF\xC3\xBE"); // not UTF-8, so read as Windows-1252
    EXPECT_EQ(settings.PitchValue, 0);
}

TEST_F(SettingsFileTest, HugeFileIsReadOnlyUpToTheLimitAndNotRewritten) {
    std::string content = "[Quorp Settings]\nQuorpOn=OFF\n; ";
    // Nine characters short of the limit, so the first nine bytes of "\nVolume=10\n" are inside
    // it, while the line's final "0" and its line end lie past it. The cut line is dropped, Volume
    // stays "5", and the later Security section is never read.
    content.append(kMaxSettingsFileBytes - content.size() - 9, 'x');
    content += "\nVolume=10\n"; // straddles the limit: this line is dropped, not read as "Volume=1"
    content += "[Security]\nDisableExit=ON\n";
    writeIni(content);

    const Settings settings = load();
    EXPECT_EQ(settings.QuorpOn, "OFF");
    EXPECT_EQ(settings.Volume, "5");
    EXPECT_EQ(effects_.securitySwitch("Exit"), true);

    // A file read only in part is not rewritten: the save fails and the file keeps every byte.
    EXPECT_FALSE(SaveSettings(ini_, settings));
    EXPECT_EQ(readIni(), content);

    writeIni(std::string(kMaxSettingsFileBytes + 100, 'z')); // no line end at all
    EXPECT_EQ(load(), Settings{});
}

// Something at the file's place that cannot be read as a file, and how to check that it is still there.
struct UnreadableCase {
    std::string name;
    std::function<void(const fs::path&)> make;
    std::function<bool(const fs::path&)> unchanged;
    bool asRootToo = true; // false: root would read it, so an ordinary user tries
};

void PrintTo(const UnreadableCase& c, std::ostream* out) {
    *out << c.name;
}

class UnreadableTest : public SettingsFileTest, public ::testing::WithParamInterface<UnreadableCase> {};

TEST_P(UnreadableTest, GivesDefaultsAndIsNotReplaced) {
    const UnreadableCase& c = GetParam();
    // make puts something other than a readable file at the settings path.
    c.make(ini_);
    if (c.asRootToo) {
        EXPECT_EQ(load(), Settings{});
        EXPECT_EQ(effects_.calls, kDefaultEffects);
        // Loading gives defaults, and saving fails rather than putting a file in the way.
        EXPECT_FALSE(SaveSettings(ini_, Settings{}));
    } else {
        // Root reads every file: an ordinary user, who may write into the folder, tries instead.
        fs::permissions(folder_, fs::perms::all);
        // The lambda returns 0 only when all three checks hold, and that result is compared with
        // 0.
        EXPECT_EQ(quorp::testing::RunAsOrdinaryUser([&] {
                      return load() == Settings{} && effects_.calls == kDefaultEffects &&
                                     !SaveSettings(ini_, Settings{})
                                 ? 0
                                 : 1;
                  }),
                  0);
    }
    EXPECT_TRUE(c.unchanged(ini_));
}

const std::string kLockedContent = "[Quorp Settings]\nQuorpOn=OFF\n[Security]\nDisableExit=ON\n";

INSTANTIATE_TEST_SUITE_P(
    Places, UnreadableTest,
    ::testing::Values(
        UnreadableCase{"Folder", [](const fs::path& p) { fs::create_directory(p); },
                       [](const fs::path& p) { return fs::is_directory(p); }},
        // Opening a pipe for reading would wait for a writer that never comes.
        UnreadableCase{"Pipe", [](const fs::path& p) { ::mkfifo(p.c_str(), 0600); },
                       [](const fs::path& p) { return fs::is_fifo(p); }},
        // A link that leads nowhere is not the program's to replace by a file.
        UnreadableCase{
            "DanglingLink", [](const fs::path& p) { fs::create_symlink(p.string() + ".nowhere", p); },
            [](const fs::path& p) { return fs::is_symlink(p) && !fs::exists(p.string() + ".nowhere"); }},
        UnreadableCase{"NoReadPermission",
                       [](const fs::path& p) {
                           // Writes real content first, so the check afterwards can show it was
                           // not replaced.
                           std::ofstream(p, std::ios::binary) << kLockedContent;
                           fs::permissions(p, fs::perms::none);
                       },
                       [](const fs::path& p) {
                           // Read permission is restored only to compare the content.
                           fs::permissions(p, fs::perms::owner_read);
                           std::ifstream in(p, std::ios::binary);
                           return std::string(std::istreambuf_iterator<char>(in), {}) == kLockedContent;
                       },
                       false}),
    NameOf{});

// Limits the size of files this process may write, as a full disk would.
class FileSizeLimit {
public:
    // RLIMIT_FSIZE caps the size of files this process writes. SIGXFSZ is ignored so that crossing
    // the cap fails the write with an error instead of ending the process.
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Restores the size limit and then the signal handler, so later tests write freely.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }

private:
    rlimit saved_{};
    void (*previous_)(int) = nullptr;
};

TEST_F(SettingsFileTest, FailedSaveLeavesTheOldFileWhole) {
    const std::string old = "[Quorp Settings]\nQuorpOn=OFF\n";
    Settings changed;
    // A 200-character voice makes the saved file longer than the 64-byte cap.
    changed.QuorpVoice = std::string(200, 'n');

    writeIni(old);
    {
        // The scope ends the cap before readIni and the later saves.
        const FileSizeLimit limit(64); // the write breaks off midway
        EXPECT_FALSE(SaveSettings(ini_, changed));
    }
    EXPECT_EQ(readIni(), old);
    // The folder still holds only quorp.ini, so no partial or extra file remains after the failed
    // save.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1) << "no leftovers";

    // Root ignores folder permissions, so this part only runs for other users.
    if (::geteuid() != 0) {
        // Without write permission on the folder the save must fail, and the old file must stay
        // whole.
        fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_FALSE(SaveSettings(ini_, changed));
        fs::permissions(folder_, fs::perms::owner_all);
        EXPECT_EQ(readIni(), old);
    }

    // A path whose folder does not exist makes the save fail. The final save then shows that a
    // save at the usual path still works and loads back.
    EXPECT_FALSE(SaveSettings(folder_ / "missing" / "quorp.ini", changed));
    EXPECT_TRUE(SaveSettings(ini_, changed));
    EXPECT_EQ(load(), changed);
}

} // namespace
} // namespace quorp::settings
