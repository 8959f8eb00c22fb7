// The speech markup editor on its real widgets under Qt's offscreen platform, with recording call-outs in
// place of the speaking pipeline and the phrase editor.
#include "speech/qt/MarkupEditorWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorp::speech {
namespace {

using Texts = std::vector<std::string>;

// Each test gets a new fixture, so the recorded texts and the capture flag start empty and false
// for every test; the window itself is shared state only through the three call-outs handed over
// in open().
class MarkupEditorTest : public ::testing::Test {
protected:
    // One QApplication serves the whole suite and stays alive for the process; argc and argv are
    // static because QApplication keeps referring to them, and the null check avoids building a
    // second instance when another suite already made one.
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "markup_editor_test";
        static char* argv[] = {name, nullptr};
        if (QApplication::instance() == nullptr) new QApplication(argc, argv);
    }

    // The window gets the capture flag first; the tests expect the window to raise and lower it.
    // The second call-out stands in for speaking and records each text with the flag's value at
    // that moment. The third stands in for the phrase editor and records what OK inserts. The
    // window is never deleted here: tests hold it in a QPointer and expect it to be destroyed
    // after it closes.
    MarkupEditorWindow* open() {
        auto* window =
            new MarkupEditorWindow({phonemeCapture,
                                    [this](const std::string& text) {
                                        said.push_back(text);
                                        captureWhenSaid.push_back(phonemeCapture);
                                    },
                                    [this](const QString& text) { inserted.push_back(text.toStdString()); }});
        window->show();
        return window;
    }
    // Controls are found by object name; a missing one is reported as a non-fatal failure naming
    // it, and null is returned.
    template <typename T> static T* control(QWidget* window, const char* name) {
        T* found = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // QAbstractButton covers both push buttons and check boxes; click() toggles a check box and
    // runs its handlers before returning.
    static void click(QWidget* window, const char* name) { control<QAbstractButton>(window, name)->click(); }
    static bool ticked(QWidget* window, const char* name) {
        return control<QCheckBox>(window, name)->isChecked();
    }
    static bool enabled(QWidget* window, const char* name) {
        return control<QWidget>(window, name)->isEnabled();
    }
    // Presses OK and answers the message box that may come, returning its title and text ("" when none).
    static std::string pressOk(QWidget* window) {
        // Shared so the timer's lambda and this function read and write the same result.
        auto seen = std::make_shared<std::string>();
        // The poll runs inside the message box's modal loop, which click() below enters; every 5
        // ms it looks at the active modal widget. If no box appears it finds nothing and the
        // result stays empty.
        auto* poll = new QTimer;
        poll->setInterval(5);
        QObject::connect(poll, &QTimer::timeout, [poll, seen] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr) return;
            *seen = box->windowTitle().toStdString() + " " + box->text().toStdString() +
                    (box->icon() == QMessageBox::Information ? " (information)" : "");
            // Pressing the box's OK ends its modal loop, so the click on cmdOk can return.
            box->button(QMessageBox::Ok)->click();
        });
        poll->start();
        click(window, "cmdOk");
        // Deleting the timer drops the connection before the result is read.
        delete poll;
        return *seen;
    }

    // Tests expect Convert to raise this and Test, Cancel or closing to lower it.
    bool phonemeCapture = false;
    Texts said, inserted;
    // Parallel to said: one entry per spoken text.
    std::vector<bool> captureWhenSaid;
};

TEST_F(MarkupEditorTest, ControlsStartFromTheirFirstValues) {
    QPointer<MarkupEditorWindow> window = open();
    EXPECT_EQ(window->windowTitle(), "Advanced (XML)");
    EXPECT_EQ(control<QLabel>(window, "lblnotes")->text(),
              "NOTES: Advanced XML tags are only compatible with Microsoft Voices.  Incorrect phoneme edits "
              "will make the quorp \"sick\".  Click on the sick quorp and try again.");
    struct Case {
        const char* name;
        const char* caption;
    };
    // Every button and check box shows its caption and uses the same caption as its accessible
    // name.
    for (const Case& c :
         {Case{"cmdphonemes", "Convert to Phonemes"}, Case{"chkphonemes", "Use Phonemes"},
          Case{"chkemph", "Use Emphasis"}, Case{"chkspell", "Spell Only"}, Case{"chkvol", "Custom Volume"},
          Case{"chkrate", "Custom Speech Rate"}, Case{"chkpitch", "Custom Pitch"},
          Case{"cmdtest", "Test (Preview)"}, Case{"cmdOk", "OK"}, Case{"cmdCancel", "Cancel"}}) {
        auto* button = control<QAbstractButton>(window, c.name);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), c.caption);
        EXPECT_EQ(button->accessibleName(), c.caption);
        if (qobject_cast<QCheckBox*>(button)) {
            EXPECT_FALSE(button->isChecked()) << c.name;
        }
    }
    EXPECT_EQ(control<QLineEdit>(window, "txteng")->accessibleName(), "Caption Text (English Text)");
    EXPECT_EQ(control<QPlainTextEdit>(window, "txtphonemes")->accessibleName(), "Phonemes:");
    struct SliderCase {
        const char* name;
        int maximum, value;
    };
    // Volume and rate run 0..10 and start at 5; pitch runs 0..50 and starts at 25. All three start
    // enabled even though their boxes start unticked.
    for (const SliderCase& c :
         {SliderCase{"sldvolume", 10, 5}, SliderCase{"sldrate", 10, 5}, SliderCase{"sldpitch", 50, 25}}) {
        auto* slider = control<QSlider>(window, c.name);
        EXPECT_EQ(slider->minimum(), 0) << c.name;
        EXPECT_EQ(slider->maximum(), c.maximum) << c.name;
        EXPECT_EQ(slider->value(), c.value) << c.name;
        EXPECT_TRUE(slider->isEnabled()) << c.name;
    }
    EXPECT_EQ(window->TestPhrase(), "");
    window->close();
}

TEST_F(MarkupEditorTest, BoxesEnableTheirSlidersAndSpellOnlyTakesThePhonemesAway) {
    QPointer<MarkupEditorWindow> window = open();
    struct Case {
        const char* box;
        const char* slider;
    };
    // Because a slider starts enabled while its box is unticked, the first tick leaves it enabled,
    // the untick disables it and the next tick enables it again.
    for (const Case& c :
         {Case{"chkvol", "sldvolume"}, Case{"chkrate", "sldrate"}, Case{"chkpitch", "sldpitch"}}) {
        click(window, c.box);
        EXPECT_TRUE(enabled(window, c.slider)) << c.box;
        click(window, c.box);
        EXPECT_FALSE(enabled(window, c.slider)) << c.box;
        click(window, c.box);
        EXPECT_TRUE(enabled(window, c.slider)) << c.box;
    }

    control<QLineEdit>(window, "txteng")->setText("hello");
    control<QPlainTextEdit>(window, "txtphonemes")->setPlainText("h ah l ow");
    // Ticking Spell Only unticks and disables Use Phonemes, so the phrase built next has no
    // pronunciation element even with phoneme text present. Unticking Spell Only enables the box
    // again but leaves it unticked.
    click(window, "chkphonemes");
    click(window, "chkspell");
    EXPECT_FALSE(ticked(window, "chkphonemes"));
    EXPECT_FALSE(enabled(window, "chkphonemes"));
    click(window, "cmdtest");
    EXPECT_EQ(window->TestPhrase().find("<pron"), std::string::npos) << window->TestPhrase();
    click(window, "chkspell");
    EXPECT_TRUE(enabled(window, "chkphonemes"));
    EXPECT_FALSE(ticked(window, "chkphonemes"));
    window->close();
}

TEST_F(MarkupEditorTest, TestBuildsThePhraseFromTheControlsAndSpeaksIt) {
    QPointer<MarkupEditorWindow> window = open();
    control<QLineEdit>(window, "txteng")->setText("  Good morning  ");
    click(window, "chkemph");
    click(window, "chkspell");
    for (const char* box : {"chkvol", "chkrate", "chkpitch"})
        click(window, box);
    // With these values, volume 7 becomes level 70 (times ten), rate 7 becomes absspeed 2 (minus
    // five) and pitch 30 becomes absmiddle 5 (minus twenty-five).
    control<QSlider>(window, "sldvolume")->setValue(7);
    control<QSlider>(window, "sldrate")->setValue(7);
    control<QSlider>(window, "sldpitch")->setValue(30);
    // The flag is raised before Test, yet the said call-out records false, so Test lowers it
    // before speaking.
    phonemeCapture = true;
    click(window, "cmdtest");
    // The elements nest as emphasis, spell, volume, rate, pitch, outermost first, around the text
    // with its outer spaces trimmed.
    const std::string built = "<emph><spell><volume level=\"70\"><rate absspeed=\"2\"><pitch absmiddle=\"5\">"
                              "Good morning</pitch></rate></volume></spell></emph>";
    EXPECT_EQ(window->TestPhrase(), built);
    EXPECT_EQ(said, Texts{built});
    EXPECT_EQ(captureWhenSaid, std::vector<bool>{false});

    // A slider counts only while its box is ticked.
    click(window, "chkvol");
    click(window, "cmdtest");
    EXPECT_EQ(window->TestPhrase().find("volume"), std::string::npos);

    // OK inserts what the last test built, even when the controls changed since, and closes.
    click(window, "cmdtest");
    const std::string tested = window->TestPhrase();
    control<QLineEdit>(window, "txteng")->setText("Something else");
    // An empty result means OK raised no message box once a phrase had been tested.
    EXPECT_EQ(pressOk(window), "");
    EXPECT_EQ(inserted, Texts{tested});
    // Lets the window's pending destruction run before the QPointer is checked.
    QApplication::processEvents();
    EXPECT_TRUE(window.isNull());
}

TEST_F(MarkupEditorTest, OkWithNothingTestedSaysSoAndStaysOpen) {
    QPointer<MarkupEditorWindow> window = open();
    const std::string message =
        "Information! You must test your phrase before adding it to the phrase editor. (information)";
    // OK before any Test shows an information box, inserts nothing and leaves the window open.
    EXPECT_EQ(pressOk(window), message);
    // A test of blanks alone with nothing ticked builds an empty phrase.
    control<QLineEdit>(window, "txteng")->setText("    ");
    click(window, "cmdtest");
    // An empty built phrase counts as untested, so OK answers with the same message.
    EXPECT_EQ(window->TestPhrase(), "");
    EXPECT_EQ(pressOk(window), message);
    EXPECT_TRUE(inserted.empty());
    ASSERT_FALSE(window.isNull());
    EXPECT_TRUE(window->isVisible());
    click(window, "cmdCancel");
    QApplication::processEvents();
    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(inserted.empty());
}

// Convert speaks the raw English text with capture raised. showPhonemes stands in for phonemes
// arriving from the engine. Test then lowers the flag and speaks the text inside a pronunciation
// element that holds the symbols as shown, trailing space included.
TEST_F(MarkupEditorTest, ConvertCapturesPhonemesUntilTheNextTestOrTheClosing) {
    QPointer<MarkupEditorWindow> window = open();
    control<QLineEdit>(window, "txteng")->setText("hello");
    click(window, "cmdphonemes");
    EXPECT_TRUE(phonemeCapture);
    EXPECT_EQ(said, Texts{"hello"});
    EXPECT_EQ(captureWhenSaid, std::vector<bool>{true});
    window->showPhonemes("h ah l ow ");
    EXPECT_EQ(control<QPlainTextEdit>(window, "txtphonemes")->toPlainText(), "h ah l ow ");
    click(window, "chkphonemes");
    click(window, "cmdtest");
    EXPECT_FALSE(phonemeCapture);
    EXPECT_EQ(said.back(), "<pron sym=\"h ah l ow \">hello</pron>");

    // The first round still uses the window from above and closes it with Cancel. The second round
    // opens a new window, because the first one is gone, and closes it with the close box. Both
    // ways must lower the flag.
    for (const bool viaCancel : {true, false}) {
        if (window.isNull()) window = open();
        click(window, "cmdphonemes");
        ASSERT_TRUE(phonemeCapture);
        if (viaCancel)
            click(window, "cmdCancel");
        else
            window->close();
        EXPECT_FALSE(phonemeCapture) << (viaCancel ? "Cancel" : "close box");
        QApplication::processEvents();
    }
}

} // namespace
} // namespace quorp::speech
