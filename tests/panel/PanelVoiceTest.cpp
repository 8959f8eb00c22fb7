// The control panel's voice list over the real espeak-ng engine (silent without a sound server): it lists
// every installed voice, and a voice picked there is the one the next sentence is spoken with.
#include "panel/qt/frmQuorpPanel.h"
#include "platform/qt/QtEventPump.h"
#include "speech/VoiceEngine.h"
#include "speech/espeak/EspeakSpeechEngine.h"
#include "tests/support/FakeSessionAutostart.h"
#include "tests/support/TempFolder.h"

#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace quorp::panel {
namespace {

struct Words final : platform::SpeechEvents {
    int words = 0, ends = 0;
    void onStartStream() override {}
    void onWord(int, int) override { ++words; }
    void onPhoneme(int) override {}
    void onViseme(int) override {}
    void onEndStream() override { ++ends; }
};

TEST(PanelVoiceTest, ListsEveryInstalledVoiceAndSpeaksWithThePickedOne) {
    static int argc = 1;
    static char name[] = "panel_voice_test";
    static char* argv[] = {name, nullptr};
    // Hearing the voice is the end-to-end tests' business: a sound server would only add its stalls here.
    qputenv("PULSE_SERVER", "unix:/nonexistent/quorp-tests-have-no-sound");
    if (QApplication::instance() == nullptr) new QApplication(argc, argv);

    testing::TempFolder folder;
    core::ProgramState mod;
    mod.ProgramFolder = folder.path();
    mod.StartupRunning = true; // no settings file to read
    core::Random random;
    platform::EspeakSpeechEngineFactory engines;
    platform::QtEventPump pump;
    Words events;
    speech::VoiceEngine voice(engines, pump, mod.Settings, events);
    voice.InitVoice();
    ASSERT_TRUE(voice.hasEngine());
    testing::FakeSessionAutostart autostart;
    std::vector<std::string> selected; // the voice each sentence was started with
    // Speak as the speaking pipeline does it: the configured voice, then the text.
    const auto speak = [&](const std::string& text) {
        try {
            voice.SelectConfiguredVoice();
            selected.push_back(mod.Settings.QuorpVoice);
        } catch (const platform::SpeechError&) {
            selected.push_back("<none>");
        }
        voice.ApplyRateVolume();
        voice.StopSpeech();
        voice.SpeakAsync(text, platform::SpeakAsync | platform::SpeakIsNotXml);
    };
    ControlPanel::Parts parts{mod,
                              random,
                              speak,
                              {},
                              {},
                              {},
                              {},
                              {},
                              [&] { voice.InitVoice(); },
                              [&] { return voice.InstalledVoices(); },
                              [&] { return voice.IsMicrosoftVoice(); },
                              {},
                              {},
                              {},
                              {},
                              {},
                              autostart,
                              "/usr/bin/quorp",
                              ""};
    QPointer<frmQuorpPanel> panel = new frmQuorpPanel({std::move(parts), "5.1", {}});
    panel->show();

    auto* list = panel->findChild<QComboBox*>("cmbvoice");
    ASSERT_NE(list, nullptr);
    std::vector<std::string> installed;
    for (const platform::VoiceToken& token : engines.create()->getVoices("", ""))
        installed.push_back(token.name);
    std::vector<std::string> listed;
    for (int i = 0; i < list->count(); ++i)
        listed.push_back(list->itemText(i).toStdString());
    EXPECT_EQ(listed, installed);
    EXPECT_GT(listed.size(), 100u) << "espeak-ng's languages";

    // Pick a voice other than the one the engine starts with, with the keyboard, and test it.
    const int german = list->findText(QStringLiteral("German"));
    ASSERT_GE(german, 0);
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Home);
    while (list->currentIndex() < german)
        QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(mod.Settings.QuorpVoice, "German");
    ASSERT_TRUE(voice.hasEngine()) << "the engine was made afresh";
    events.words = 0;
    panel->findChild<QPushButton*>("cmdvoicetest")->click();
    voice.WaitUntilSpoken(10);
    EXPECT_EQ(selected.back(), "German");
    EXPECT_GT(events.words, 5) << "the sentence was spoken";

    // Every entry of the list is a voice the engine selects by its name.
    for (const std::string& entry : listed) {
        mod.Settings.QuorpVoice = entry;
        EXPECT_NO_THROW(voice.SelectConfiguredVoice()) << entry;
    }
    panel->close();
}

} // namespace
} // namespace quorp::panel
