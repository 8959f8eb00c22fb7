// The launcher's two windows under Qt's offscreen platform, in both editions.
#include "setup/qt/frmSetupMain.h"
#include "setup/qt/frmSetupUninstall.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace quorp::setup {
namespace {

// Runs every test once per edition. GetParam() picks the edition passed to each window and to
// textsFor, so the expected label and licence texts follow the edition. The captions and button
// texts checked here are the same in both editions.
class SetupWindowsTest : public ::testing::TestWithParam<Edition> {
protected:
    // QApplication keeps references to argc and argv, so both are static and outlive it. It is
    // created only when no application exists yet and is never deleted, so every test in the
    // process shares one.
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "setup_windows_test";
        static char* argv[] = {name, nullptr};
        if (QApplication::instance() == nullptr) new QApplication(argc, argv);
    }
    // Looks a child up by object name. A miss is reported with the name, but the test goes on, so
    // callers that use the pointer assert on it first.
    template <typename T> static T* control(QWidget& window, const char* name) {
        T* found = window.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Checks what both windows share. The caption is also the accessible name, and there are no
    // minimise or maximise buttons. Equal minimum and maximum sizes keep the border fixed, and the
    // background must be the colour given below.
    static void expectSetupWindow(QWidget& window, const std::string& caption) {
        EXPECT_EQ(window.windowTitle().toStdString(), caption);
        EXPECT_EQ(window.accessibleName().toStdString(), caption);
        const Qt::WindowFlags flags = window.windowFlags();
        EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
        EXPECT_EQ(window.minimumSize(), window.maximumSize()) << "a fixed border";
        EXPECT_EQ(window.palette().color(QPalette::Window), QColor(0, 0, 0x80));
        const QPoint centre = QGuiApplication::primaryScreen()->availableGeometry().center();
        // Centred, give or take the window manager's frame, which is not known before the window is shown.
        EXPECT_LE((window.frameGeometry().center() - centre).manhattanLength(), 20);
    }
    // ASSERT in a void helper returns only from the helper, so a missing button skips the text
    // checks without ending the test.
    static void expectButton(QWidget& window, const char* name, const std::string& caption,
                             const char* accessible) {
        auto* button = control<QPushButton>(window, name);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text().toStdString(), caption);
        EXPECT_EQ(button->accessibleName().toStdString(), accessible);
    }
};

TEST_P(SetupWindowsTest, TheLicenceWindowShowsTheEditionsTextsAndAnswers) {
    const SetupTexts& texts = textsFor(GetParam());
    frmSetupMain window(GetParam());
    window.show();
    EXPECT_EQ(window.objectName(), "frmSetupMain");
    expectSetupWindow(window, "The Quorp XP! Setup");

    auto* title = control<QLabel>(window, "lbltitle");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text().toStdString(), texts.title);
    EXPECT_EQ(title->accessibleName().toStdString(), texts.title);
    EXPECT_EQ(title->palette().color(QPalette::WindowText), QColor(Qt::white));
    EXPECT_TRUE(title->font().bold() && title->font().italic());
    auto* licence = control<QPlainTextEdit>(window, "txteula");
    ASSERT_NE(licence, nullptr);
    EXPECT_TRUE(licence->isReadOnly());
    EXPECT_EQ(licence->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(licence->toPlainText().toStdString(), texts.licence);
    expectButton(window, "cmdcancel", "I DISAGREE!", "I DISAGREE!");
    expectButton(window, "cmdagree", "I AGREE!", "I AGREE!");

    // Both spies are attached before the click, so each signal is counted from here on.
    QSignalSpy agreed(&window, &frmSetupMain::agreed);
    QSignalSpy disagreed(&window, &frmSetupMain::disagreed);
    control<QPushButton>(window, "cmdagree")->click();
    EXPECT_EQ(agreed.count(), 1);
    window.close(); // the answer is given: closing adds nothing
    EXPECT_EQ(disagreed.count(), 0);

    // A fresh window closed without any answer must emit disagreed exactly once.
    frmSetupMain closed(GetParam());
    QSignalSpy closedDisagreed(&closed, &frmSetupMain::disagreed);
    closed.show();
    closed.close();
    EXPECT_EQ(closedDisagreed.count(), 1) << "closing the licence ends the launcher";
}

TEST_P(SetupWindowsTest, TheRemovalWindowShowsTheEditionsTextsAndAnswers) {
    const SetupTexts& texts = textsFor(GetParam());
    frmSetupUninstall window(GetParam());
    window.show();
    EXPECT_EQ(window.objectName(), "frmSetupUninstall");
    expectSetupWindow(window, "The Quorp XP! - Uninstall Program");

    auto* label = control<QLabel>(window, "lblunin");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text().toStdString(), texts.uninstallLabel);
    EXPECT_EQ(label->accessibleName().toStdString(), texts.uninstallLabel);
    EXPECT_TRUE(label->font().bold());
    expectButton(window, "cmdCancel", "&Cancel", "Cancel");
    expectButton(window, "cmdnext", "&Next ->", "Next ->");

    // Same pattern as the licence window: a click on Next emits next, and the close that follows
    // must not add a cancel.
    QSignalSpy next(&window, &frmSetupUninstall::next);
    QSignalSpy cancelled(&window, &frmSetupUninstall::cancelled);
    control<QPushButton>(window, "cmdnext")->click();
    window.close();
    EXPECT_EQ(next.count(), 1);
    EXPECT_EQ(cancelled.count(), 0);

    // Closing without pressing a button counts as cancelling.
    frmSetupUninstall closed(GetParam());
    QSignalSpy closedCancelled(&closed, &frmSetupUninstall::cancelled);
    closed.show();
    closed.close();
    EXPECT_EQ(closedCancelled.count(), 1);
}

// The name generator turns each edition into an XP or Vista suffix on the test names; any value
// other than XP is named Vista.
INSTANTIATE_TEST_SUITE_P(Editions, SetupWindowsTest, ::testing::Values(Edition::XP, Edition::Vista),
                         [](const ::testing::TestParamInfo<Edition>& param) {
                             return std::string(param.param == Edition::XP ? "XP" : "Vista");
                         });

} // namespace
} // namespace quorp::setup
