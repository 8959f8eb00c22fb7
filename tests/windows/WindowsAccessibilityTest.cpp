// What a screen reader reads and does, through QAccessible under Qt's offscreen platform: labels that show
// values read their values, lists are named by their captions, and check boxes ticked through the
// accessibility interface run the same rules as a click.
#include "birdrace/qt/BirdRaceWindow.h"
#include "net/qt/frmNetStat.h"
#include "panel/qt/frmQuorpPanel.h"
#include "phrases/qt/frmQuorpPhrases.h"
#include "settings/SettingsFile.h"
#include "speech/qt/MarkupEditorWindow.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FakeSessionAutostart.h"
#include "tests/support/TempFolder.h"
#include "tests/windows/WindowsState.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

namespace quorp {
namespace {

// The Name text as the accessibility layer reports it. It is empty when Qt has no interface for
// the object, so a missing interface fails the comparisons instead of dereferencing null.
QString readName(QObject* control) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(control);
    return face != nullptr ? face->text(QAccessible::Name) : QString();
}

// The same as readName, but for the Value text, which for a list is its selected entry.
QString readValue(QObject* control) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(control);
    return face != nullptr ? face->text(QAccessible::Value) : QString();
}

// Runs a named action through the control's action interface, as assistive software would. The
// ASSERTs return only from act, not from the calling test, which then goes on after the failure is
// recorded.
void act(QObject* control, const QString& action) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(control);
    ASSERT_NE(face, nullptr);
    ASSERT_NE(face->actionInterface(), nullptr);
    // A check box offers "toggle"; "press" (a click) is done all the same.
    if (action == QAccessibleActionInterface::toggleAction()) {
        ASSERT_TRUE(face->actionInterface()->actionNames().contains(action)) << action.toStdString();
    }
    face->actionInterface()->doAction(action);
}

// findChild searches every descendant by object name. A missing control records a failure and
// hands nullptr to the caller.
template <typename T> T* control(QWidget* window, const char* name) {
    T* found = window->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

class WindowsAccessibilityTest : public ::testing::Test, protected testing::WindowsState {
protected:
    // Runs once for the suite. It makes the one QApplication if none exists and switches
    // QAccessible on for the whole run.
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "windows_accessibility_test";
        static char* argv[] = {name, nullptr};
        if (QApplication::instance() == nullptr) new QApplication(argc, argv);
        QAccessible::setActive(true);
    }
    // Closes each parentless top-level window and schedules it for deletion. Posted DeferredDelete
    // events are then handled at once, because these tests never run an event loop that would do
    // it. Without that step, windows from one test would still exist during the next.
    void TearDown() override {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->parentWidget() == nullptr) {
                window->close();
                window->deleteLater();
            }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

// The book holds three random phrases and one greeting, so switching to Greetings must change the
// shown count. The accessible name must follow that change, not keep the old number.
TEST_F(WindowsAccessibilityTest, LabelsThatShowValuesReadThemAndFollowThem) {
    book.randomPhrases.texts = {"A", "B", "C"};
    book.greetings.texts = {"Hello!"};
    auto* editor =
        new phrases::frmQuorpPhrases({book, phraseState, quorpOn, phonemeCapture, folder.path(), clock,
                                      [](const std::string&) {}, [] {}, [](bool) {}, [] {}});
    editor->show();
    auto* count = control<QLabel>(editor, "lblphrasecount");
    ASSERT_FALSE(count->text().isEmpty());
    EXPECT_TRUE(readName(count).startsWith(QStringLiteral("Number of phrases")))
        << readName(count).toStdString();
    EXPECT_TRUE(readName(count).contains(count->text())) << readName(count).toStdString();
    const QString before = count->text();
    control<QComboBox>(editor, "cmbcat")->setCurrentIndex(0);
    control<QComboBox>(editor, "cmbcat")->setCurrentText(QStringLiteral("Greetings"));
    EXPECT_NE(count->text(), before);
    EXPECT_TRUE(readName(count).contains(count->text())) << readName(count).toStdString();

    // Two players are chosen through the menu action. Each cash label's accessible name must
    // contain both its shown amount and the word cash.
    auto* game = new birdrace::BirdRaceWindow({random, memory, [](const std::string&) {}});
    game->show();
    game->findChild<QAction*>(QStringLiteral("mnu2Players"))->trigger();
    for (const char* name : {"lblcash1", "lblcash2"}) {
        auto* cash = control<QLabel>(game, name);
        ASSERT_FALSE(cash->text().isEmpty()) << name;
        EXPECT_TRUE(readName(cash).contains(cash->text())) << name << ": " << readName(cash).toStdString();
        EXPECT_TRUE(readName(cash).contains(QStringLiteral("cash"))) << readName(cash).toStdString();
    }
    auto* status = new net::frmNetStat;
    status->setStatus(QStringLiteral("Connecting..."));
    // setStatus must rewrite the label's accessible name as the caption followed by the status
    // text.
    EXPECT_EQ(readName(status->lblnetstat), QStringLiteral("Network status: Connecting..."));
}

TEST_F(WindowsAccessibilityTest, ListsAreNamedByTheirCaptionsAndValuedByTheirEntries) {
    // The settings hold stored forms such as "AVIATION" and "INHG". The lists must read them back
    // as their display entries, "Aviation" and "inHg".
    mod.Settings.WQuorpStyle = "AVIATION";
    mod.Settings.Temperature = "CELSIUS";
    mod.Settings.Wind = "KNOTS";
    mod.Settings.Pressure = "INHG";
    mod.StartupRunning = true; // keep the settings in memory as they are
    // Every callback is a no-op or returns a fixed value, so building the panel touches nothing
    // outside the test.
    panel::ControlPanel::Parts parts{mod,
                                     random,
                                     [](const std::string&) {},
                                     [] {},
                                     [] {},
                                     [] { return true; },
                                     [] {},
                                     [] {},
                                     [] {},
                                     [] { return std::vector<std::string>{"English (America)"}; },
                                     [] { return false; },
                                     [](int) {},
                                     [](std::uint32_t) {},
                                     [](const std::string&) {},
                                     [](const std::string&) {},
                                     [] { return std::string(); },
                                     autostart,
                                     "/opt/quorp/quorp",
                                     "http://weather.example"};
    auto* window = new panel::frmQuorpPanel({std::move(parts), "5.1", {}});
    window->show();
    struct Case {
        const char* name;
        const char* caption;
        const char* value;
    };
    const Case cases[] = {{"cmbwstyle", "Style:", "Aviation"},
                          {"cmbtemp", "Temperature:", "Celsius"},
                          {"cmbwind", "Wind:", "Knots"},
                          {"cmbpressure", "Pressure:", "inHg"}};
    // For each list, Name must be the caption of its label, Value the entry the setting selected,
    // and the role a combo box.
    for (const Case& c : cases) {
        auto* list = control<QComboBox>(window, c.name);
        EXPECT_EQ(readName(list), QString::fromLatin1(c.caption)) << c.name;
        EXPECT_EQ(readValue(list), QString::fromLatin1(c.value)) << c.name;
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(list);
        EXPECT_EQ(face->role(), QAccessible::ComboBox) << c.name;
    }
}

TEST_F(WindowsAccessibilityTest, CheckBoxesTickedThroughTheAccessibilityInterfaceFollowTheRules) {
    // The whole check runs twice, once by toggle and once by press. Both routes must apply the
    // same rules as a mouse click.
    for (const QString& action :
         {QAccessibleActionInterface::toggleAction(), QAccessibleActionInterface::pressAction()}) {
        SCOPED_TRACE(action.toStdString());
        // A new window is made on each pass and deleted at its end, so the second pass starts from
        // unticked boxes.
        QPointer<speech::MarkupEditorWindow> window =
            new speech::MarkupEditorWindow({phonemeCapture, [](const std::string&) {}, {}});
        window->show();
        auto* phonemes = control<QCheckBox>(window, "chkphonemes");
        auto* spell = control<QCheckBox>(window, "chkspell");
        // Use Phonemes is ticked first, so ticking Spell Only has something to clear and disable.
        phonemes->setChecked(true);
        act(spell, action);
        // QTRY_VERIFY processes events and polls until the condition holds or time runs out, so a
        // change the action queues is waited for.
        QTRY_VERIFY(spell->isChecked());
        EXPECT_FALSE(phonemes->isChecked());
        EXPECT_FALSE(phonemes->isEnabled()) << "Spell Only leaves no room for Use Phonemes";
        act(spell, action);
        QTRY_VERIFY(!spell->isChecked());
        EXPECT_TRUE(phonemes->isEnabled());

        struct Custom {
            const char* box;
            const char* slider;
        };
        // Each custom box controls one slider: ticking it enables the slider and clearing it
        // disables it again.
        for (const Custom& c :
             {Custom{"chkvol", "sldvolume"}, Custom{"chkrate", "sldrate"}, Custom{"chkpitch", "sldpitch"}}) {
            auto* box = control<QCheckBox>(window, c.box);
            auto* slider = control<QSlider>(window, c.slider);
            act(box, action);
            QTRY_VERIFY(box->isChecked());
            EXPECT_TRUE(slider->isEnabled()) << c.box;
            act(box, action);
            QTRY_VERIFY(!box->isChecked());
            EXPECT_FALSE(slider->isEnabled()) << c.box << ": a cleared box turns its slider off";
        }
        delete window;
    }
}

} // namespace
} // namespace quorp
