/*
 * Checks the progress window shown while phrases load: its captions, picture and fixed, centred
 * frame with no control box, and PhraseCounterProgress, which creates the window on show, writes
 * counts into its label through setCount and destroys it on close. LoadPhrases is run with a real
 * progress to show that no window of that name outlives the load.
 */
#include "phrases/qt/frmPhraseCounter.h"
#include "phrases/qt/PhraseCounterProgress.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QScreen>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace quorp::phrases {
namespace {

namespace fs = std::filesystem;

class PhraseCounterTest : public ::testing::Test {
protected:
    // QApplication keeps argc and argv, so they are static to outlive it; it is made once per
    // process and shared by every test.
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "frmPhraseCounterTest";
        static char* argv[] = {name, nullptr};
        if (QApplication::instance() == nullptr) app_ = new QApplication(argc, argv);
    }

    // Finds windows by object name, to show that none is left after close.
    static QWidgetList phraseCounters() {
        QWidgetList found;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->objectName() == "frmPhraseCounter") found.append(widget);
        return found;
    }

    static inline QApplication* app_ = nullptr;
};

TEST_F(PhraseCounterTest, WindowHasItsCaptionControlsAndFixedFrame) {
    frmPhraseCounter form;
    EXPECT_EQ(form.objectName(), "frmPhraseCounter");
    EXPECT_EQ(form.windowTitle(), "Loading Phrases...");
    EXPECT_EQ(form.findChild<QLabel*>("lblphrasesloaded")->text(), "Phrases Loaded:");
    EXPECT_EQ(form.findChild<QLabel*>("lblphrasesloaded")->accessibleName(), "Phrases Loaded:");
    EXPECT_EQ(form.findChild<QLabel*>("lblcount")->text(), "0");
    const QLabel* picture = form.findChild<QLabel*>("imgquorp");
    ASSERT_NE(picture, nullptr);
    EXPECT_FALSE(picture->pixmap().isNull());

    const Qt::WindowFlags flags = form.windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
    EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowSystemMenuHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowCloseButtonHint));
    // Equal minimum and maximum sizes make the frame fixed.
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
    // The window is centred on the primary screen's available area, allowing two pixels for
    // rounding.
    const QPoint offCentre =
        form.geometry().center() - QApplication::primaryScreen()->availableGeometry().center();
    EXPECT_LE(offCentre.manhattanLength(), 2);
}

TEST_F(PhraseCounterTest, WindowLivesFromShowToCloseAndShowsTheCount) {
    // A zero interval lets every setCount reach the label at once; before show there is no window.
    PhraseCounterProgress progress(std::chrono::milliseconds(0));
    EXPECT_EQ(progress.window(), nullptr);
    progress.show();
    ASSERT_NE(progress.window(), nullptr);
    EXPECT_TRUE(progress.window()->isVisible());
    EXPECT_EQ(progress.window()->lblcount->text(), "0");
    progress.setCount(1234);
    EXPECT_EQ(progress.window()->lblcount->text(), "1234");
    EXPECT_FALSE(progress.window()->close()); // no control box: only the end of the load removes it
    EXPECT_TRUE(progress.window()->isVisible());
    progress.close();
    EXPECT_EQ(progress.window(), nullptr);
    EXPECT_TRUE(phraseCounters().isEmpty());
}

TEST_F(PhraseCounterTest, ThrottledCounterStillStartsAtZero) {
    // With an hour between updates, counts after the first shown are held back, yet each new
    // window still opens at 0.
    PhraseCounterProgress progress(std::chrono::hours(1));
    progress.show();
    progress.setCount(1);
    progress.setCount(2);
    EXPECT_EQ(progress.window()->lblcount->text(), "0");
    progress.close();
    progress.show();
    EXPECT_EQ(progress.window()->lblcount->text(), "0");
    progress.close();
}

TEST_F(PhraseCounterTest, LoadingLeavesNoWindowBehind) {
    const quorp::testing::TempFolder folder;
    folder.write("phrases.phraseFile", "PHRASES\r\nPAUSE\r\none\r\ntwo\r\n");
    PhraseCounterProgress progress;
    PhraseBook book;
    LoadPhrases(folder.file("phrases.phraseFile"), book, progress);
    EXPECT_EQ(book.randomPhrases.count(), 2);
    EXPECT_EQ(progress.window(), nullptr);
    EXPECT_TRUE(phraseCounters().isEmpty());
}

} // namespace
} // namespace quorp::phrases
