// The control panel's rules without its window: scales and texts, and the opening's and handlers' effects
// on the shared state, with recording call-outs and a fake start-up entry.
#include "panel/ControlPanel.h"
#include "settings/SettingsValues.h"
#include "tests/support/FakeSessionAutostart.h"

#include <gtest/gtest.h>

namespace quorp::panel {
namespace {

using Texts = std::vector<std::string>;

// Each of the ten slider entries is checked three ways: its caption, its minutes against the
// settings file's own conversion of that caption, and the reverse lookup. This keeps the slider
// and the loader from drifting apart. "2 Minutes" has no entry, which is the gap the test's name
// refers to.
TEST(PanelRulesTest, TheIdleSliderOffersTheSettingsIdleTimesButTwoMinutes) {
    const std::vector<std::string> offered = {"1 Minute",   "5 Minutes", "10 Minutes", "20 Minutes",
                                              "30 Minutes", "1 Hour",    "2 Hours",    "3 Hours",
                                              "4 Hours",    "5 Hours"};
    // ASSERT stops the test before the loop can index past a shorter table.
    ASSERT_EQ(IdlePositions.size(), offered.size());
    for (std::size_t i = 0; i < offered.size(); ++i) {
        const IdlePosition& idle = IdlePositions[i];
        EXPECT_EQ(idle.text, offered[i]) << i;
        // The minutes the slider sets are those the settings file gives the same text when it is loaded.
        EXPECT_EQ(idle.minutes, settings::IdleMinutesOf(idle.text)) << idle.text;
        // Positions count from one: entry 0, "1 Minute", is slider position 1, and entry 9, "5
        // Hours", is 10.
        EXPECT_EQ(IdlePositionOf(idle.text), static_cast<int>(i) + 1) << idle.text;
    }
}

TEST(PanelRulesTest, ScalesAndTexts) {
    struct Rate {
        int position;
        const char* text;
    };
    // Rate text is the position minus 10, with a blank taking the sign's place for zero and up: 13
    // gives " 3", 20 gives " 10" and 9 gives "-1".
    for (const Rate& r : {Rate{0, "-10"}, Rate{9, "-1"}, Rate{10, " 0"}, Rate{13, " 3"}, Rate{20, " 10"}})
        EXPECT_EQ(RateTextOf(r.position), r.text) << r.position;
    // Pitch text is the position minus 25, with no leading blank: 0 gives "-25" and 30 gives "5".
    EXPECT_EQ(PitchTextOf(0), "-25");
    EXPECT_EQ(PitchTextOf(30), "5");

    struct Opacity {
        const char* transparency;
        int position;
    };
    // The position is the transparency divided by 5, rounded to the nearest whole number with
    // halves going to the even one. So 128 / 5 = 25.6 gives 26, 12.5 / 5 = 2.5 gives 2, 17.5 / 5 =
    // 3.5 gives 4 and 7 / 5 = 1.4 gives 1.
    for (const Opacity& o : {Opacity{"255", 51}, Opacity{"5", 1}, Opacity{"12", 2}, Opacity{"13", 3},
                             Opacity{"12.5", 2}, Opacity{"17.5", 4}, Opacity{"128", 26}, Opacity{"7", 1}})
        EXPECT_EQ(OpacityPositionOf(o.transparency), o.position) << o.transparency;

    struct Volume {
        const char* text;
        std::optional<int> position;
    };
    // Only the whole numbers 1 to 10 map to a position; zero, eleven, a negative and a non-number
    // all give none.
    for (const Volume& v :
         {Volume{"7", 7}, Volume{"10", 10}, Volume{"0", std::nullopt}, Volume{"11", std::nullopt},
          Volume{"x", std::nullopt}, Volume{"-3", std::nullopt}})
        EXPECT_EQ(VolumePositionOf(v.text), v.position) << v.text;

    EXPECT_EQ(IdlePositionOf("1 Minute"), 1);
    EXPECT_EQ(IdlePositionOf("5 Hours"), 10);
    // The idle lookup is exact and case-sensitive: a valid idle text with no slider entry and a
    // lower-case caption both give no position.
    EXPECT_EQ(IdlePositionOf("2 Minutes"), std::nullopt);
    EXPECT_EQ(IdlePositionOf("1 minute"), std::nullopt);

    // Lists are matched against the upper-case form the settings hold, not against the captions
    // shown, so "INHG" is found and "inHg" is not.
    EXPECT_EQ(ItemIndexOf(PressureItems, "INHG"), 1);
    EXPECT_EQ(ItemIndexOf(PressureItems, "inHg"), std::nullopt) << "the setting is in capitals";
    EXPECT_EQ(WeatherStyleIndexOf("AVIATION"), 1);
    // A lower-case style is not matched as CHATTY; it gets index 2.
    EXPECT_EQ(WeatherStyleIndexOf("chatty"), 2);

    struct Site {
        const char* zip;
        const char* address;
    };
    // An empty or all-blank zip code gives the bare site; any other zip code is appended as
    // "/weather/local/<zip>?".
    for (const Site& s : {Site{"", "http://w.example"}, Site{"   ", "http://w.example"},
                          Site{"90210", "http://w.example/weather/local/90210?"}})
        EXPECT_EQ(WeatherSiteAddress("http://w.example", s.zip), s.address) << s.zip;

    struct Typed {
        const char* typed;
        const char* kept;
    };
    // With a limit of 10, each line-break character becomes a blank, so "\r\n" gives two, and the
    // ends are trimmed. The limit counts characters, not UTF-8 bytes: ten accented letters, twenty
    // bytes, are all kept and the eleventh character is dropped.
    for (const Typed& t :
         {Typed{"abc\r\ndef", "abc  def"}, Typed{" 123 ", "123"}, Typed{"12345678901", "1234567890"},
          Typed{"ÄÖÜäöüßéèê1", "ÄÖÜäöüßéèê"}, Typed{"\n\n", ""}})
        EXPECT_EQ(TypedSettingText(t.typed, 10), t.kept) << t.typed;
}

class ControlPanelTest : public ::testing::Test {
protected:
    // Builds a panel whose call-outs record into said and calls; the empty braces give call-outs
    // these tests do not reach.
    ControlPanel make() {
        return ControlPanel({mod,
                             random,
                             [this](const std::string& t) { said.push_back(t); },
                             {},
                             [this] {
                                 calls.push_back("LoadSettings");
                                 // The read replaces every setting with fileSettings, so what a
                                 // test set in memory before opening is gone after it unless the
                                 // opening puts it back.
                                 mod.Settings = fileSettings;
                             },
                             {},
                             [this] { calls.push_back("LoadFrames " + mod.Settings.Style); },
                             {},
                             {},
                             [this]() -> std::vector<std::string> {
                                 // noEngine is read when the listing is called, not when make
                                 // runs. Setting it makes the listing throw, so a test sees how
                                 // the opening copes with a failing listing.
                                 if (noEngine) throw std::runtime_error("no engine");
                                 return {"Voice A"};
                             },
                             [this] { return mod.Settings.QuorpVoice.rfind("Microsoft", 0) == 0; },
                             {},
                             {},
                             {},
                             {},
                             {},
                             autostart,
                             "/usr/bin/quorp",
                             "http://w.example"});
    }
    core::ProgramState mod;
    core::Random random;
    settings::Settings fileSettings;
    testing::FakeSessionAutostart autostart;
    bool noEngine = false;
    // said holds each spoken text; calls holds each settings read and frame load, in order.
    Texts said, calls;
};

// A BIG style ends as NORMAL after the read with no frames loaded. ZANDO survives the read and has
// its frames loaded again. While startup runs, nothing is read and the style is left as it was.
TEST_F(ControlPanelTest, OpeningKeepsTheHiddenStyleAndSkipsTheReadDuringStartup) {
    struct Case {
        const char* styleBefore;
        bool startupRunning;
        Texts calls;
        const char* styleAfter;
    };
    const Case cases[] = {
        {"BIG", false, {"LoadSettings"}, "NORMAL"},
        {"ZANDO", false, {"LoadSettings", "LoadFrames ZANDO"}, "ZANDO"},
        {"BIG", true, {}, "BIG"},
    };
    for (const Case& c : cases) {
        // mod carries over between cases, but each case first sets both fields its outcome depends
        // on.
        calls.clear();
        mod.Settings.Style = c.styleBefore;
        mod.StartupRunning = c.startupRunning;
        ControlPanel panel = make();
        panel.BeginOpening();
        // PanelLoading is set after every opening, including the one that skips the read.
        EXPECT_TRUE(panel.PanelLoading);
        EXPECT_EQ(calls, c.calls) << c.styleBefore << c.startupRunning;
        EXPECT_EQ(mod.Settings.Style, c.styleAfter);
    }
}

// The pitch is judged from the settings in memory when opening starts: "Microsoft Mary" enables
// the slider, and -3 maps to position 22, that is -3 + 25.
TEST_F(ControlPanelTest, OpeningWithoutAnEngineListsNoVoices) {
    noEngine = true;
    mod.Settings.QuorpVoice = "Microsoft Mary";
    mod.Settings.PitchValue = -3;
    ControlPanel panel = make();
    const ControlPanel::Opening opening = panel.BeginOpening();
    // The throwing listing leaves an empty voice list instead of failing the opening, and the
    // opening still announces itself.
    EXPECT_TRUE(opening.voices.empty());
    EXPECT_TRUE(opening.pitch.enabled);
    EXPECT_EQ(opening.pitch.position, 22);
    EXPECT_EQ(said, Texts{"Quorp Panel"});
}

// Opening leaves PanelLoading set. Until the loading ends, every handler but the idle slider and
// the zip code returns nothing and changes no setting, speech or start-up entry.
TEST_F(ControlPanelTest, HandlersWaitForTheLoadingToEndExceptIdleAndZipCode) {
    ControlPanel panel = make();
    panel.BeginOpening();
    // Cleared because the opening itself says "Quorp Panel".
    said.clear();
    const settings::Settings before = mod.Settings;
    panel.QuorpOnChanged(false);
    panel.StartupChanged(true);
    EXPECT_EQ(panel.VolumeChanged(9), std::nullopt);
    panel.RateChanged(0);
    panel.PitchChanged(0);
    EXPECT_EQ(panel.VoiceClicked("Voice A"), std::nullopt);
    EXPECT_EQ(panel.StyleClicked(4), nullptr);
    panel.PositionChosen("RANDOM");
    EXPECT_EQ(panel.WeatherIntervalChanged(3), std::nullopt);
    // The whole settings value is compared, so any key a handler touched would show.
    EXPECT_EQ(mod.Settings, before);
    EXPECT_TRUE(said.empty());
    EXPECT_TRUE(autostart.calls.empty());
    // Position 3 is the third slider entry, "10 Minutes", and the minutes follow the text.
    EXPECT_EQ(panel.IdleChanged(3), "10 Minutes");
    EXPECT_EQ(mod.Settings.IdleMinutes, 10);
    EXPECT_EQ(panel.ZipCodeChanged("K1A0B1"), "K1A0B1");
    EXPECT_EQ(mod.Settings.ZipCode, "K1A0B1");
}

// The entry is written at once with the program path given in the parts, and the setting follows
// it. A write that fails raises nothing, and the disable removes the entry.
TEST_F(ControlPanelTest, StartupBoxWritesAndRemovesTheEntryAtOnce) {
    ControlPanel panel = make();
    panel.StartupChanged(true);
    EXPECT_EQ(autostart.entry, "/usr/bin/quorp");
    EXPECT_EQ(mod.Settings.QuorpStartup, "ON");
    autostart.failWrites = true; // an entry that cannot be written is not reported
    panel.StartupChanged(true);
    panel.StartupChanged(false);
    EXPECT_FALSE(autostart.enabled);
    EXPECT_EQ(mod.Settings.QuorpStartup, "OFF");
    // Each attempt is recorded whether it worked or not, hence two enables before the disable.
    EXPECT_EQ(autostart.calls, (Texts{"enable /usr/bin/quorp", "enable /usr/bin/quorp", "disable"}));
}

} // namespace
} // namespace quorp::panel
