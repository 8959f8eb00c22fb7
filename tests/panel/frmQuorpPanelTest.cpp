// The control panel's window under Qt's offscreen platform: real widgets, driven by keys and clicks, over a
// real settings file in a folder of the test's own. The character's speech, frames and engine are recorded.
#include "panel/qt/frmQuorpPanel.h"
#include "settings/SettingsFile.h"
#include "tests/support/FakeSessionAutostart.h"
#include "tests/support/RecordingSettingsEffects.h"
#include "tests/support/TempFolder.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>
#include <map>

namespace quorp::panel {
namespace {

using Texts = std::vector<std::string>;

// Each test gets a fresh temp folder for quorp.ini and a fresh window. Loading and saving go
// through the real settings code. Speech, frames, placement, voice, opacity, colour, weather and
// links are recorded into said, calls and opacity.
class PanelWindowTest : public ::testing::Test {
protected:
    // One QApplication serves every test of the suite and is never deleted. argc and argv are
    // static because QApplication keeps referring to them for as long as it lives.
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "panel_window_test";
        static char* argv[] = {name, nullptr};
        if (QApplication::instance() == nullptr) new QApplication(argc, argv);
    }
    void SetUp() override {
        mod.ProgramFolder = folder.path();
        // Random draws return nextRandom, so a test picks which random sentence is spoken by
        // setting it before the click.
        random.setSource([this] { return nextRandom; });
    }
    void TearDown() override {
        // panel is a QPointer, so it is null if the window already deleted itself. Posted deferred
        // deletions are then run, so no window outlives its test.
        if (panel) panel->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    frmQuorpPanel* open() {
        // The parts are filled by position, in the order ControlPanel::Parts declares its members,
        // so a lambda in another place would wire another call-out.
        ControlPanel::Parts parts{
            mod,
            random,
            [this](const std::string& text) { said.push_back(text); },
            [this] { said.push_back("<RandSay>"); },
            [this] {
                calls.push_back("LoadSettings");
                // The real loader reads the temp file and reports what it applies, such as the
                // opacity, to effects.
                settings::LoadSettings(ini(), mod.Settings, effects);
            },
            [this] {
                calls.push_back("SaveSettings");
                return settings::SaveSettings(ini(), mod.Settings);
            },
            [this] { calls.push_back("LoadFrames " + mod.Settings.Style); },
            [this] { calls.push_back("PlaceCharacter"); },
            [this] { calls.push_back("InitVoice " + mod.Settings.QuorpVoice); },
            [this] { return voices; },
            [this] { return mod.Settings.QuorpVoice.rfind("Microsoft", 0) == 0; },
            [this](int alpha) { opacity.push_back(alpha); },
            [this](std::uint32_t colour) { calls.push_back("BackColor " + std::to_string(colour)); },
            [this](const std::string& zip) { calls.push_back("Weather " + zip); },
            [this](const std::string& url) { calls.push_back("Open " + url); },
            [] { return std::string("ten o'clock"); },
            autostart,
            "/opt/quorp/quorp",
            "http://weather.example"};
        // The window takes the parts by move, with "5.1" and an empty last part; panel only
        // observes it and becomes null when the window is deleted.
        panel = new frmQuorpPanel({std::move(parts), "5.1", {}});
        // Shown so that visibility checks, focus and synthesized keys and clicks behave as on a
        // screen.
        panel->show();
        return panel;
    }
    std::filesystem::path ini() const { return folder.file("quorp.ini"); }
    template <typename T> T* control(const char* name) {
        T* found = panel->findChild<T*>(QString::fromLatin1(name));
        // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a
        // value. A missing name is reported as a failure and null is returned.
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Moves a slider to `value` with the keyboard, as a user would.
    void slide(const char* name, int value) {
        auto* s = control<QSlider>(name);
        // Focus comes first, so the key clicks reach the slider. Each key press fires the same
        // change handlers a user's would, once for every position passed, which is why tests check
        // said.back().
        s->setFocus();
        while (s->value() < value)
            QTest::keyClick(s, Qt::Key_Right);
        while (s->value() > value)
            QTest::keyClick(s, Qt::Key_Left);
    }
    // Picks a list's entry with the keyboard.
    void choose(const char* name, const QString& item) {
        auto* list = control<QComboBox>(name);
        // findText is exact; a missing entry fails and ends only this helper.
        const int index = list->findText(item);
        ASSERT_GE(index, 0) << item.toStdString();
        list->setFocus();
        // Home goes to the first entry and Down walks on one at a time. Every entry before the
        // target is chosen on the way, and its handler runs.
        QTest::keyClick(list, Qt::Key_Home);
        while (list->currentIndex() < index)
            QTest::keyClick(list, Qt::Key_Down);
    }
    void clickStyle(const QString& caption) {
        auto* list = control<QListWidget>("lstanimations");
        // Exactly one entry may carry the caption, or the helper fails before clicking.
        const auto items = list->findItems(caption, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1);
        // The item's rectangle is in viewport coordinates, so the click is sent to the viewport
        // rather than to the list widget.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(items[0]).center());
    }
    // Clicks a button; a check box or option button on its box, where the click lands whatever its width.
    void click(const char* name) {
        auto* b = control<QAbstractButton>(name);
        const bool box = qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b);
        QTest::mouseClick(b, Qt::LeftButton, {}, box ? QPoint(6, b->height() / 2) : b->rect().center());
    }

    testing::TempFolder folder;
    core::ProgramState mod;
    core::Random random;
    // Stays 0.5 unless a test changes it; the Apply test relies on this value.
    double nextRandom = 0.5;
    testing::RecordingSettingsEffects effects;
    testing::FakeSessionAutostart autostart;
    // Only "Microsoft Sam" starts with "Microsoft", so it is the one voice for which the pitch
    // slider is enabled.
    std::vector<std::string> voices{"English (America)", "German", "Microsoft Sam"};
    Texts said, calls;
    std::vector<int> opacity;
    QPointer<frmQuorpPanel> panel;
};

// Opens without a settings file and checks names, captions, ranges, tab and list entries. It also
// checks that every widget reachable with Tab has an accessible name.
TEST_F(PanelWindowTest, ControlsCarryTheirNamesCaptionsAndRanges) {
    open();
    EXPECT_EQ(panel->windowTitle(), "Quorp Control Panel");
    // Equal minimum and maximum sizes mean the window cannot be resized.
    EXPECT_EQ(panel->minimumSize(), panel->maximumSize()) << "fixed size";
    struct Case {
        const char* name;
        const char* caption; // accessible name, and the text where the control shows one
    };
    const Case cases[] = {
        {"lbltitle", "The Quorp XP"},
        {"chkquorpon", "Quorp On?"},
        {"chkontop", "Always on top?"},
        {"chkcaptions", "Captions On?"},
        {"chkinterrupt", "Interrupt?"},
        {"chktimeannounce", "Announce Time Every Hour?"},
        {"chkspkwin", "Speak Windows?"},
        {"chkInIdle", "Only speak when the system is in idle?"},
        {"chkstartup", "Start with the desktop session?"},
        {"chkQuietWhenBusy", "Keep quiet when I'm busy"},
        {"cmdvoicetest", "Test Voice"},
        {"chkanimation", "Animation On?"},
        {"chkeyeflag", "Eyes Follow Mouse?"},
        {"cmdbgcolor", "Background Color"},
        {"cmdTestAnim", "TEST"},
        {"optupperleft", "Upper left"},
        {"optupperright", "Upper right"},
        {"optlowerleft", "Lower left"},
        {"optlowerright", "Lower right"},
        {"optrandom", "Random Positions"},
        {"chkhumid", "Get Humidity?"},
        {"chkdew", "Get Dew Point?"},
        {"chkvisi", "Get Visibility?"},
        {"cmdweathertest", "Test Settings"},
        {"cmdOK", "Apply"},
        {"cmdCancel", "Cancel"},
        {"sldvolume", "Quorp Volume:"},
        {"sldidle", "Idle Time:"},
        {"sldrate", "Speech Rate:"},
        {"sldpitch", "Pitch:"},
        {"sldopacity", "Opacity:"},
        {"sldwidle", "Announce Weather:"},
        {"txtzipcode", "Zip Code:"},
        {"cmbvoice", "Voice:"},
        {"cmbwstyle", "Style:"},
        {"cmbtemp", "Temperature:"},
        {"cmbwind", "Wind:"},
        {"cmbpressure", "Pressure:"},
        {"lstanimations", "Animations:"},
        {"imgpreview", "Preview:"},
    };
    for (const Case& c : cases) {
        QWidget* widget = control<QWidget>(c.name);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->accessibleName(), c.caption) << c.name;
        // Only buttons that show a text have that text compared with the caption.
        if (auto* b = qobject_cast<QAbstractButton*>(widget); b && !b->text().isEmpty()) {
            EXPECT_EQ(b->text(), c.caption) << c.name;
        }
    }
    struct Range {
        const char* name;
        int minimum, maximum;
    };
    // Opacity 1 to 51 is transparency 5 to 255 in steps of five. Pitch 0 to 50 is -25 to 25, and
    // rate 0 to 20 is -10 to 10, by the text rules checked in the rules test.
    for (const Range& r : {Range{"sldvolume", 1, 10}, Range{"sldidle", 1, 10}, Range{"sldrate", 0, 20},
                           Range{"sldpitch", 0, 50}, Range{"sldopacity", 1, 51}, Range{"sldwidle", 1, 8}}) {
        EXPECT_EQ(control<QSlider>(r.name)->minimum(), r.minimum) << r.name;
        EXPECT_EQ(control<QSlider>(r.name)->maximum(), r.maximum) << r.name;
    }
    auto* tabs = control<QTabBar>("QuorpTab");
    ASSERT_EQ(tabs->count(), 5);
    const char* tabCaptions[] = {"Quorp Settings", "Quorp Voice", "Animation", "Screen Position", "Weather"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(tabs->tabText(i), tabCaptions[i]);
    QStringList styles;
    for (int i = 0; i < control<QListWidget>("lstanimations")->count(); ++i)
        styles << control<QListWidget>("lstanimations")->item(i)->text();
    // These seven captions, in this order, are the ones the style test clicks.
    EXPECT_EQ(styles, (QStringList{"Normal", "Original", "Classic Gradient", "Mrs. Quorp", "Big Quorp",
                                   "Psychedelic!", "New Quorp!"}));
    const auto items = [&](const char* name) {
        QStringList texts;
        for (int i = 0; i < control<QComboBox>(name)->count(); ++i)
            texts << control<QComboBox>(name)->itemText(i);
        return texts;
    };
    EXPECT_EQ(items("cmbwstyle"), (QStringList{"Chatty", "Aviation", "Terse"}));
    EXPECT_EQ(items("cmbtemp"), (QStringList{"Off", "Fahrenheit", "Celsius"}));
    EXPECT_EQ(items("cmbwind"), (QStringList{"Off", "MPH", "KPH", "Knots"}));
    EXPECT_EQ(items("cmbpressure"), (QStringList{"Off", "inHg", "Millibars", "Hectopascals"}));
    EXPECT_EQ(items("cmbvoice"), (QStringList{"English (America)", "German", "Microsoft Sam"}));
    for (QWidget* widget : panel->findChildren<QWidget*>())
        if ((widget->focusPolicy() & Qt::TabFocus) && widget->window() == panel.data()) {
            EXPECT_FALSE(widget->accessibleName().isEmpty())
                << widget->objectName().toStdString() << " " << widget->metaObject()->className() << " in "
                << widget->parentWidget()->objectName().toStdString();
        }
}

// The file leaves out QuorpStartup. Opening reads the file once, speaks once and removes the
// start-up entry. The controls show the file's values, except the pitch, which is judged by the
// voice in memory before the read.
TEST_F(PanelWindowTest, OpeningSaysSoFillsTheControlsAndSetsNothing) {
    folder.write("quorp.ini",
                 "[Quorp Settings]\nQuorpOn=OFF\nVolume=7\nIdleTime=2 Hours\nQuorpRate=FAST\n"
                 "Pitch=4\nQuietWhenBusy=OFF\n[Quorp Voice]\nQuorpVoice=Microsoft Sam\n[Quorp Style]\n"
                 "Transparency=128\n[Screen Position]\nQuorpPos=LOWERRIGHT\n[Weather]\n"
                 "ZipCode=12345\nWIdle=2 Hours\nPressure=MILLIBARS\nWind=KNOTS\n");
    mod.Settings.QuorpVoice = "German"; // in memory before the file is read again: the pitch follows it
    open();
    EXPECT_EQ(said, Texts{"Quorp Panel"}) << "no handler speaks while the controls are filled";
    EXPECT_EQ(calls, Texts{"LoadSettings"});
    EXPECT_FALSE(autostart.enabled);
    EXPECT_EQ(autostart.calls, Texts{"disable"}) << "QuorpStartup is OFF: the entry is removed";
    EXPECT_FALSE(control<QCheckBox>("chkquorpon")->isChecked());
    EXPECT_TRUE(control<QCheckBox>("chkspkwin")->isChecked());
    EXPECT_FALSE(control<QCheckBox>("chkQuietWhenBusy")->isChecked());
    EXPECT_EQ(control<QSlider>("sldvolume")->value(), 7);
    EXPECT_EQ(control<QLabel>("lblvolinc")->text(), "") << "the volume label waits for the slider";
    // "2 Hours" is the seventh entry of the idle slider.
    EXPECT_EQ(control<QSlider>("sldidle")->value(), 7);
    EXPECT_EQ(control<QLabel>("lblidleinc")->text(), "2 Hours");
    // FAST shows at position 13, the position whose text is " 3".
    EXPECT_EQ(control<QSlider>("sldrate")->value(), 13);
    EXPECT_FALSE(control<QSlider>("sldpitch")->isEnabled()) << "the voice in memory before the re-read";
    // The disabled pitch slider sits at 25, the middle, though the file says Pitch=4.
    EXPECT_EQ(control<QSlider>("sldpitch")->value(), 25);
    EXPECT_EQ(control<QSlider>("sldopacity")->value(), 26); // 128 / 5 = 25.6
    EXPECT_TRUE(control<QRadioButton>("optlowerright")->isChecked());
    EXPECT_EQ(control<QComboBox>("cmbvoice")->currentIndex(), -1) << "no voice selected";
    EXPECT_EQ(control<QListWidget>("lstanimations")->currentRow(), -1) << "no style selected";
    EXPECT_EQ(control<QLineEdit>("txtzipcode")->text(), "12345");
    EXPECT_EQ(control<QComboBox>("cmbwstyle")->currentText(), "Chatty");
    EXPECT_EQ(control<QComboBox>("cmbtemp")->currentText(), "Fahrenheit");
    EXPECT_EQ(control<QComboBox>("cmbwind")->currentText(), "Knots");
    EXPECT_EQ(control<QComboBox>("cmbpressure")->currentText(), "Millibars");
    // "2 Hours" is weather interval position 6; its label puts "Every" before it.
    EXPECT_EQ(control<QSlider>("sldwidle")->value(), 6);
    EXPECT_EQ(control<QLabel>("lblwidle")->text(), "Every 2 Hours");
    EXPECT_TRUE(control<QFrame>("fraSettings")->isVisible());
    // Only the first tab's frame is visible.
    for (const char* hidden : {"fraVoice", "frastyle", "fraquorppos", "fraweather"})
        EXPECT_FALSE(control<QFrame>(hidden)->isVisible()) << hidden;
    EXPECT_EQ(mod.Settings.QuorpRate, "FAST") << "opening changes no setting";
    EXPECT_EQ(mod.Settings.Transparency, "128");
}

TEST_F(PanelWindowTest, OddSettingsShowTheInitialChoices) {
    // The values a hand-edited file may hold; "2 Minutes" is valid but has no slider position.
    folder.write("quorp.ini", "[Quorp Settings]\nVolume=x9\nIdleTime=2 Minutes\nQuorpRate=99999999\n"
                              "Pitch=--\nBackColor=lilac\n[Quorp Style]\nStyle=HUGE\nTransparency=3\n"
                              "[Screen Position]\nQuorpPos=MIDDLE\n[Weather]\nWQuorpStyle=POETIC\n"
                              "Temperature=KELVIN\nWind=?\nPressure=\nWIdle=Sometimes\n");
    open();
    // The unreadable volume shows at the slider's minimum.
    EXPECT_EQ(control<QSlider>("sldvolume")->value(), 1);
    EXPECT_EQ(control<QSlider>("sldidle")->value(), 1);
    EXPECT_EQ(control<QLabel>("lblidleinc")->text(), "") << "a text the slider does not offer";
    EXPECT_EQ(mod.Settings.IdleTime, "2 Minutes") << "kept until the slider is moved";
    EXPECT_EQ(mod.Settings.IdleMinutes, 2);
    // The oversized rate shows at 10, the position whose text is " 0".
    EXPECT_EQ(control<QSlider>("sldrate")->value(), 10);
    EXPECT_EQ(control<QSlider>("sldopacity")->value(), 51) << "an opacity outside 5..255 reads as 255";
    for (const char* option : {"optupperleft", "optupperright", "optlowerleft", "optlowerright", "optrandom"})
        EXPECT_FALSE(control<QRadioButton>(option)->isChecked()) << option;
    // An unknown weather style is shown as the third entry while the setting keeps its text.
    EXPECT_EQ(control<QComboBox>("cmbwstyle")->currentText(), "Terse");
    EXPECT_EQ(mod.Settings.WQuorpStyle, "POETIC") << "shown as Terse, not changed";
    for (const char* list : {"cmbtemp", "cmbwind", "cmbpressure"})
        EXPECT_EQ(control<QComboBox>(list)->currentText(), "") << list;
    EXPECT_EQ(control<QSlider>("sldwidle")->value(), 1);
    // The label puts "Every" before whatever the setting holds, even a text the slider has no
    // position for.
    EXPECT_EQ(control<QLabel>("lblwidle")->text(), "Every Sometimes");
    // One step right from position 1 is position 2, whose text replaces the kept "2 Minutes".
    slide("sldidle", 2);
    EXPECT_EQ(mod.Settings.IdleTime, "5 Minutes");
    EXPECT_EQ(control<QLabel>("lblidleinc")->text(), "5 Minutes");
}

TEST_F(PanelWindowTest, SlidersSetTheirKeysAndSpeakSamples) {
    open();
    // Cleared so said holds only what the sliders speak.
    said.clear();
    slide("sldrate", 13);
    // Position 13 minus 10 is 3, stored with a leading blank as text and as the number 3 in
    // RateValue.
    EXPECT_EQ(mod.Settings.QuorpRate, " 3");
    EXPECT_EQ(mod.Settings.RateValue, 3);
    EXPECT_EQ(said.back(), "This is how fast I will talk.");
    slide("sldvolume", 3);
    EXPECT_EQ(mod.Settings.Volume, "3");
    // Volume 3 gives level 30.
    EXPECT_EQ(mod.Settings.VolumeLevel, 30);
    EXPECT_EQ(control<QLabel>("lblvolinc")->text(), "Quiet");
    EXPECT_EQ(said.back(), "This is my current volume.");
    struct Label {
        int position;
        const char* text;
    };
    // The cases place the borders between 4 and 5, Quiet to Normal, and between 7 and 8, Normal to
    // Loud.
    for (const Label& l :
         {Label{4, "Quiet"}, Label{5, "Normal"}, Label{7, "Normal"}, Label{8, "Loud"}, Label{10, "Loud"}}) {
        slide("sldvolume", l.position);
        EXPECT_EQ(control<QLabel>("lblvolinc")->text(), l.text) << l.position;
    }
    slide("sldidle", 6);
    EXPECT_EQ(mod.Settings.IdleTime, "1 Hour");
    EXPECT_EQ(mod.Settings.IdleMinutes, 60);
    // Position 1 is transparency 5, that is 1 × 5, and it is sent to the character through the
    // opacity call-out.
    slide("sldopacity", 1);
    EXPECT_EQ(mod.Settings.Transparency, "5");
    EXPECT_EQ(opacity.back(), 5) << "applied to the character at once";
    // Position 1 shows "Never" with no "Every"; the other positions put "Every" before the
    // interval.
    for (const Label& l : {Label{1, "Never"}, Label{2, "Every 15 Minutes"}, Label{5, "Every Hour"},
                           Label{6, "Every 2 Hours"}, Label{8, "Every 4 Hours"}}) {
        slide("sldwidle", l.position);
        EXPECT_EQ(control<QLabel>("lblwidle")->text(), l.text) << l.position;
    }
    // The setting holds the interval without "Every": position 8 stores "4 Hours".
    EXPECT_EQ(mod.Settings.WIdle, "4 Hours");
    // Apply saves the settings to the file.
    click("cmdOK");
    const std::string file = folder.read("quorp.ini");
    // The blank before the number is kept in quotes, so that the file reads back what was written.
    EXPECT_NE(file.find("\nQuorpRate=\" 3\"\n"), std::string::npos) << file;
    // The word FAST is gone from the file because the slider replaced it with the number.
    EXPECT_EQ(file.find("FAST"), std::string::npos);
}

// The file and memory agree on Microsoft Sam, so the pitch slider is enabled at -5 + 25 = 20.
TEST_F(PanelWindowTest, VoicePickAndPitch) {
    folder.write("quorp.ini", "[Quorp Settings]\nPitch=-5\n[Quorp Voice]\nQuorpVoice=Microsoft Sam\n");
    mod.Settings.QuorpVoice = "Microsoft Sam";
    mod.Settings.PitchValue = -5;
    open();
    EXPECT_TRUE(control<QSlider>("sldpitch")->isEnabled());
    EXPECT_EQ(control<QSlider>("sldpitch")->value(), 20);
    choose("cmbvoice", "German"); // Home gives English (America) first, then German
    EXPECT_EQ(mod.Settings.QuorpVoice, "German");
    EXPECT_EQ(calls.back(), "InitVoice German") << "heard at once: the engine is made afresh";
    // German is not a Microsoft voice, so the slider is disabled and shows the neutral 25.
    EXPECT_FALSE(control<QSlider>("sldpitch")->isEnabled());
    EXPECT_EQ(control<QSlider>("sldpitch")->value(), 25);
    EXPECT_EQ(mod.Settings.Pitch, "-5") << "the stored pitch stays";
    said.clear();
    click("cmdvoicetest");
    // The test sentence names the voice just chosen.
    EXPECT_EQ(said, Texts{"This is what I would sound like with the German voice."});
    choose("cmbvoice", "Microsoft Sam");
    EXPECT_TRUE(control<QSlider>("sldpitch")->isEnabled());
    // Going back to Microsoft Sam shows the stored -5 again, at position 20.
    EXPECT_EQ(control<QSlider>("sldpitch")->value(), 20);
    slide("sldpitch", 30);
    // Position 30 is 30 - 25 = 5, stored as text and as a number, and a sample sentence is spoken.
    EXPECT_EQ(mod.Settings.Pitch, "5");
    EXPECT_EQ(mod.Settings.PitchValue, 5);
    EXPECT_EQ(said.back(), "This is the pitch of my voice.");
}

TEST_F(PanelWindowTest, SwitchesTabsTitleAndQuorpOn) {
    open();
    said.clear();
    // Cleared so said holds only what tab changes and clicks speak.
    auto* tabs = control<QTabBar>("QuorpTab");
    const char* frames[] = {"fraSettings", "fraVoice", "frastyle", "fraquorppos", "fraweather"};
    const Texts spoken = {"Quorp Voice.", "Animation.", "Screen Position.", "Weather.", "Settings"};
    // i runs from 1 to 5, and i % 5 turns 5 into 0. The loop visits tabs 1 to 4 and ends on the
    // first, whose spoken name, "Settings", has no full stop.
    for (int i = 1; i <= 5; ++i) {
        tabs->setCurrentIndex(i % 5);
        for (int f = 0; f < 5; ++f)
            EXPECT_EQ(control<QFrame>(frames[f])->isVisible(), f == i % 5);
    }
    EXPECT_EQ(said, spoken);
    // Clicking the title speaks the time from the clock call-out.
    QTest::mouseClick(control<QLabel>("lbltitle"), Qt::LeftButton);
    EXPECT_EQ(said.back(), "It's ten o'clock");

    tabs->setCurrentIndex(0);
    struct Switch {
        const char* box;
        // A pointer to a Settings member lets one loop check each box against its own key.
        std::string settings::Settings::*key;
    };
    const Switch switches[] = {
        {"chkontop", &settings::Settings::QuorpOnTop},
        {"chkcaptions", &settings::Settings::CaptionOn},
        {"chktimeannounce", &settings::Settings::TimeAnnounce},
        {"chkspkwin", &settings::Settings::SpeakWindows},
        {"chkInIdle", &settings::Settings::IdleOn},
        {"chkQuietWhenBusy", &settings::Settings::QuietWhenBusy},
        {"chkinterrupt", &settings::Settings::Interrupt},
    };
    for (const Switch& s : switches) {
        // Each box's state is read before its click, since the boxes start in different states;
        // each click flips its key between ON and OFF.
        const bool was = control<QCheckBox>(s.box)->isChecked();
        click(s.box);
        EXPECT_EQ(mod.Settings.*s.key, was ? "OFF" : "ON") << s.box;
    }
    // After the loop, the shared MayInterrupt flag matches the Interrupt key.
    EXPECT_EQ(mod.MayInterrupt, mod.Settings.Interrupt == "ON");
    said.clear();
    nextRandom = 0.95; // 0.95 x 11 = 10.45: the tenth sentence
    click("chkquorpon");
    EXPECT_EQ(mod.Settings.QuorpOn, "OFF");
    nextRandom = 0.1; // 1.1: the first
    click("chkquorpon");
    EXPECT_EQ(mod.Settings.QuorpOn, "ON");
    // Switching off and on speak one sentence each, picked by the random draw set before each
    // click.
    EXPECT_EQ(said, (Texts{"Don't break my heart.", "I've been itching to talk to you."}));
}

TEST_F(PanelWindowTest, ApplyAcknowledgesAndWritesTheKeysInOrder) {
    open();
    calls.clear();
    said.clear();
    nextRandom = 0.5; // 5.5: "You have good taste."
    click("cmdOK");
    EXPECT_EQ(said, Texts{"You have good taste."});
    // Apply saves once and reads nothing.
    EXPECT_EQ(calls, Texts{"SaveSettings"});
    // The window is either deleted, so panel is null, or hidden; both pass.
    EXPECT_TRUE(panel.isNull() || !panel->isVisible());
    // The exact text fixes the section order, the key order within each section and the values
    // saved after an opening without a file.
    EXPECT_EQ(
        folder.read("quorp.ini"),
        "[Quorp Settings]\nQuorpOn=ON\nSpeakWindows=ON\nAnimationOn=ON\nFollowMouse=ON\nInterrupt=ON\n"
        "QuorpOnTop=ON\nTimeAnnounce=ON\nQuorpStartup=OFF\nVolume=5\nPitch=1\nIdleTime=1 Minute\n"
        "QuorpRate=NORMAL\nBackColor=WHITE\nIdleOn=OFF\nCaptionOn=OFF\nQuietWhenBusy=ON\n[Quorp Voice]\n"
        "QuorpVoice=Microsoft Sam\n[Quorp Style]\nStyle=NORMAL\nTransparency=255\n[Screen Position]\n"
        "QuorpPos=UPPERLEFT\n[Weather]\nWQuorpStyle=CHATTY\nZipCode=\nTemperature=FAHRENHEIT\nWind=MPH\n"
        "Pressure=INHG\nHumidity=ON\nDewPoint=ON\nVisibility=ON\nWIdle=Never\n");
}

// The start-up box and the opacity slider both take effect at once. Cancel reads the file again
// and restores the settings and opacity from it, but the entry written by the box stays until the
// next opening.
TEST_F(PanelWindowTest, CancelReadsTheFileAgainButKeepsTheStartupEntry) {
    folder.write("quorp.ini", "[Quorp Settings]\nQuorpStartup=OFF\n[Quorp Style]\nTransparency=200\n");
    open();
    // The box writes the entry at once, with the program path given in the parts.
    click("chkstartup");
    EXPECT_EQ(mod.Settings.QuorpStartup, "ON");
    EXPECT_TRUE(autostart.enabled);
    EXPECT_EQ(autostart.entry, "/opt/quorp/quorp");
    slide("sldopacity", 1);
    EXPECT_EQ(opacity.back(), 5);
    calls.clear();
    // Both logs are cleared, so only Cancel's work is seen: the read, the frames for the style
    // after the read and the voice made again.
    effects.calls.clear();
    click("cmdCancel");
    EXPECT_EQ(calls, (Texts{"LoadSettings", "LoadFrames NORMAL", "InitVoice Microsoft Sam"}));
    EXPECT_EQ(mod.Settings.QuorpStartup, "OFF");
    EXPECT_EQ(effects.opacities(), std::vector<int>{200}) << "the saved opacity comes back";
    EXPECT_TRUE(autostart.enabled) << "Cancel does not undo the entry";
    // Runs the first window's deferred deletion before open() makes the second window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    open();
    EXPECT_FALSE(autostart.enabled) << "the next opening removes it";
    EXPECT_FALSE(control<QCheckBox>("chkstartup")->isChecked());
}

TEST_F(PanelWindowTest, TheCloseBoxKeepsChangesInMemoryUnsaved) {
    open();
    // Position 15 stores " 5".
    slide("sldrate", 15);
    calls.clear();
    panel->close();
    EXPECT_EQ(calls, Texts{}) << "neither read nor written";
    EXPECT_EQ(mod.Settings.QuorpRate, " 5");
    // No file is written, and none existed, since the test wrote none.
    EXPECT_FALSE(std::filesystem::exists(ini()));
}

TEST_F(PanelWindowTest, StylesPreviewsAndBackgroundColour) {
    open();
    // Tab 2 is Animation.
    control<QTabBar>("QuorpTab")->setCurrentIndex(2);
    auto* bgcolor = control<QPushButton>("cmdbgcolor");
    auto* preview = control<QLabel>("imgpreview");
    EXPECT_FALSE(bgcolor->isEnabled()) << "until a style that takes a colour is picked";
    struct Case {
        const char* caption;
        const char* style;
        bool colour;
    };
    // The colour column is the button's enabled state expected after clicking that style.
    const Case cases[] = {{"Big Quorp", "BIG", true},
                          {"Original", "BW", false},
                          {"Normal", "NORMAL", true},
                          {"Mrs. Quorp", "GIRL", true},
                          {"Classic Gradient", "GRADIENT", false},
                          {"Psychedelic!", "PSYCHEDELIC", false},
                          {"New Quorp!", "NEWQUORP", false}};
    std::map<std::string, QImage> previews;
    for (const Case& c : cases) {
        calls.clear();
        said.clear();
        // Each click loads the style's frames, places the character and says a single blank.
        clickStyle(c.caption);
        EXPECT_EQ(mod.Settings.Style, c.style);
        EXPECT_EQ(bgcolor->isEnabled(), c.colour) << c.caption;
        EXPECT_EQ(calls, (Texts{std::string("LoadFrames ") + c.style, "PlaceCharacter"}));
        EXPECT_EQ(said, Texts{" "});
        // The pixmap is copied to an image so that the previews can be compared after the label
        // has moved on.
        previews[c.caption] = preview->pixmap().toImage();
        EXPECT_FALSE(previews[c.caption].isNull()) << c.caption;
    }
    // Big Quorp shows the same preview as Normal, and Mrs. Quorp a different one.
    EXPECT_EQ(previews["Big Quorp"], previews["Normal"]);
    EXPECT_NE(previews["Mrs. Quorp"], previews["Normal"]);
    // A full face with a mouth window is shown over its closed mouth: no mask colour is left in it.
    for (const char* caption : {"Original", "Classic Gradient", "Psychedelic!", "New Quorp!"}) {
        const QImage& image = previews[caption];
        int magenta = 0;
        // Masking with 0xFFFFFF drops the alpha byte, so 0xFF00FF matches pure magenta whatever
        // its alpha.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if ((image.pixel(x, y) & 0xFFFFFF) == 0xFF00FF) ++magenta;
        EXPECT_EQ(magenta, 0) << caption;
    }

    // A click below the entries picks none: the style stays, and the character is shown afresh anyway.
    calls.clear();
    said.clear();
    auto* list = control<QListWidget>("lstanimations");
    // The point is three pixels above the viewport's bottom edge, in viewport coordinates.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(10, list->viewport()->height() - 3));
    EXPECT_EQ(mod.Settings.Style, "NEWQUORP");
    EXPECT_EQ(calls, (Texts{"LoadFrames NEWQUORP", "PlaceCharacter"}));
    EXPECT_EQ(said, Texts{" "});

    // Normal takes a colour, so the button is enabled for the dialog.
    clickStyle("Normal");
    // The colour dialog, answered as a user would: black changes nothing, another colour is stored.
    struct Pick {
        QColor colour;
        const char* backColor;
    };
    // Red 255 is stored as 255 and blue 192 as 12582912, that is 192 × 65536: the number is red +
    // green × 256 + blue × 65536.
    for (const Pick& pick :
         {Pick{Qt::black, "WHITE"}, Pick{QColor(255, 0, 0), "255"}, Pick{QColor(0, 0, 192), "12582912"}}) {
        // click blocks in the modal dialog's own event loop, so the answer is queued first. The
        // zero-delay timer fires inside that loop, finds the dialog, sets the colour and accepts,
        // and then click returns.
        QTimer::singleShot(0, [pick] {
            auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
            // A failing ASSERT here leaves only the lambda, not the test.
            ASSERT_NE(dialog, nullptr);
            dialog->setCurrentColor(pick.colour);
            dialog->accept();
        });
        calls.clear();
        click("cmdbgcolor");
        EXPECT_EQ(mod.Settings.BackColor, pick.backColor);
    }
    // The number is stored as well, and it is what the BackColor call-out receives.
    EXPECT_EQ(mod.Settings.BackColorValue, 12582912u);
    // calls is cleared for each pick, so only the last pick's call remains.
    EXPECT_EQ(calls, Texts{"BackColor 12582912"});
    said.clear();
    // TEST runs the random-saying call-out.
    click("cmdTestAnim");
    EXPECT_EQ(said, Texts{"<RandSay>"});
}

TEST_F(PanelWindowTest, PositionAndWeather) {
    open();
    // Tab 3 is Screen Position.
    control<QTabBar>("QuorpTab")->setCurrentIndex(3);
    struct Option {
        const char* name;
        const char* value;
    };
    // Each option stores its upper-case value and becomes the checked option.
    for (const Option& o : {Option{"optlowerright", "LOWERRIGHT"}, Option{"optrandom", "RANDOM"},
                            Option{"optupperright", "UPPERRIGHT"}, Option{"optlowerleft", "LOWERLEFT"},
                            Option{"optupperleft", "UPPERLEFT"}}) {
        click(o.name);
        EXPECT_EQ(mod.Settings.QuorpPos, o.value);
        EXPECT_TRUE(control<QRadioButton>(o.name)->isChecked());
    }
    click("optupperleft"); // clicking the chosen one keeps it
    EXPECT_TRUE(control<QRadioButton>("optupperleft")->isChecked());

    // Tab 4 is Weather.
    control<QTabBar>("QuorpTab")->setCurrentIndex(4);
    struct Item {
        const char* list;
        const char* item;
        std::string settings::Settings::*key;
        const char* stored;
    };
    // The lists show captions but store upper-case words, so "inHg" is stored as "INHG" and "Off"
    // as "OFF".
    const Item items[] = {{"cmbpressure", "inHg", &settings::Settings::Pressure, "INHG"},
                          {"cmbpressure", "Hectopascals", &settings::Settings::Pressure, "HECTOPASCALS"},
                          {"cmbwind", "Knots", &settings::Settings::Wind, "KNOTS"},
                          {"cmbwind", "Off", &settings::Settings::Wind, "OFF"},
                          {"cmbtemp", "Celsius", &settings::Settings::Temperature, "CELSIUS"},
                          {"cmbwstyle", "Aviation", &settings::Settings::WQuorpStyle, "AVIATION"}};
    for (const Item& i : items) {
        choose(i.list, i.item);
        EXPECT_EQ(mod.Settings.*i.key, i.stored) << i.item;
    }
    // The three boxes start on, so one click each turns them off.
    for (const char* box : {"chkhumid", "chkdew", "chkvisi"})
        click(box);
    EXPECT_EQ(mod.Settings.Humidity + mod.Settings.DewPoint + mod.Settings.Visibility, "OFFOFFOFF");

    calls.clear();
    // With the zip code still empty, the weather picture opens the bare site.
    click("imgweather");
    auto* zip = control<QLineEdit>("txtzipcode");
    zip->setFocus();
    // keyClicks types one character at a time; the setting follows every edit, and the inner blank
    // is kept.
    QTest::keyClicks(zip, "K1A 0B1");
    EXPECT_EQ(mod.Settings.ZipCode, "K1A 0B1");
    click("imgweather");
    click("cmdweathertest");
    // The zip code goes into the address as typed, blank included, and Test Settings asks the
    // weather call-out for the same zip code.
    EXPECT_EQ(calls, (Texts{"Open http://weather.example",
                            "Open http://weather.example/weather/local/K1A 0B1?", "Weather K1A 0B1"}));
    // These are typed after the seven characters already there, so only three more fit: 7 + 3 =
    // 10.
    QTest::keyClicks(zip, "9999999999");
    EXPECT_EQ(zip->text().size(), 10) << "at most ten characters";
}

TEST_F(PanelWindowTest, TypedAndPastedTextReadsBackTheSame) {
    open();
    auto* zip = control<QLineEdit>("txtzipcode");
    struct Case {
        QString typed;
        const char* kept;
    };
    // Line breaks and tabs become blanks, the ends are trimmed and the rest is cut to ten
    // characters, so the first case keeps "1 [Securit". Quotes, equals signs and semicolons are
    // kept as they are.
    const Case cases[] = {
        {"1\n[Security]\nDisableExit=ON", "1 [Securit"},
        {"  12345  ", "12345"},
        {"\"quoted\"", "\"quoted\""},
        {"'7'", "'7'"},
        {QString::fromUtf8("Zürich\t1"), "Zürich 1"},
        {"a=b;c", "a=b;c"},
    };
    for (const Case& c : cases) {
        zip->setText(c.typed); // as a paste would put it there
        EXPECT_EQ(mod.Settings.ZipCode, c.kept);
        // Each value is saved and read back with the real settings code; a failed save stops the
        // test before a stale file could be read.
        ASSERT_TRUE(settings::SaveSettings(ini(), mod.Settings));
        settings::Settings read;
        testing::RecordingSettingsEffects ignored;
        settings::LoadSettings(ini(), read, ignored);
        EXPECT_EQ(read.ZipCode, c.kept) << c.typed.toStdString();
        const std::string file = folder.read("quorp.ini");
        // No line of the file holds the rest of the pasted text, since it was cut before saving.
        EXPECT_EQ(file.find("DisableExit"), std::string::npos) << "no key slipped into the file";
    }
}

} // namespace
} // namespace quorp::panel
