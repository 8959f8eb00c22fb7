// The oracle's window under Qt's offscreen platform, with a recording SpeakForOracle.
#include "oracle/qt/OracleWindow.h"
#include "tests/support/TopLevelWindows.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace quorp::oracle {
namespace {

class OracleWindowTest : public ::testing::Test {
protected:
    // One QApplication for the process, made only if none exists; argc and argv are static because
    // Qt requires them to stay valid for the application's whole life.
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "frmpsychic_test";
        static char* argv[] = {name, nullptr};
        if (QApplication::instance() == nullptr) app_ = new QApplication(argc, argv);
    }
    // Deletes every top-level window after each test, so none is left for the next test's lookups
    // or grabs.
    void TearDown() override { ::quorp::testing::deleteTopLevelWindows(); }

    OracleWindow* open() {
        // The say function records the text and then runs onSay, so a test can act while an answer
        // is being said.
        auto* window = new OracleWindow({oracle, [this](const std::string& text) {
                                             said.push_back(text);
                                             if (onSay) onSay();
                                         }});
        window->show();
        return window;
    }
    template <typename T> static T* control(QWidget* window, const char* name) {
        // Looks a child up by objectName; a missing one fails the test but still returns null,
        // which the caller then dereferences.
        T* found = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    static bool wholeTextSelected(QPlainTextEdit* box) {
        const QTextCursor cursor = box->textCursor();
        // True only when the selection runs from position 0 to the full text length.
        return cursor.selectionStart() == 0 && cursor.selectionEnd() == box->toPlainText().size();
    }

    static inline QApplication* app_ = nullptr;
    core::Random random{42};
    // Members initialize in declaration order, so random exists before oracle is built from it.
    PsychicOracle oracle{random};
    std::vector<std::string> said;
    std::function<void()> onSay;
};

TEST_F(OracleWindowTest, ControlsCarryTheirNamesCaptionsAndTheBackground) {
    // QPointer turns null once the window is deleted, which is how the test sees CLOSE destroy it.
    QPointer<OracleWindow> window = open();
    EXPECT_EQ(window->windowTitle(), "The Psychic Quorp!");
    EXPECT_EQ(window->minimumSize(), window->maximumSize()) << "fixed size";
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    auto* lblask = control<QLabel>(window, "lblask");
    EXPECT_EQ(lblask->text(), "CLICK HERE TO SUBMIT YOUR QUESTION TO THE ALL POWERFUL PSYCHIC QUORP!");
    EXPECT_EQ(lblask->accessibleName(), lblask->text());
    EXPECT_TRUE(lblask->font().bold());
    auto* cmdclose = control<QPushButton>(window, "cmdclose");
    EXPECT_EQ(cmdclose->text(), "CLOSE");
    EXPECT_EQ(cmdclose->accessibleName(), "CLOSE");
    auto* txtask = control<QPlainTextEdit>(window, "txtask");
    EXPECT_EQ(txtask->toPlainText(), "Will I have a nice day?\n");
    EXPECT_TRUE(wholeTextSelected(txtask)) << "typing replaces the sample question";

    // The picture behind the controls is drawn: the window is not one flat colour.
    const QImage shot = window->grab().toImage();
    // Two points of the grabbed image must differ for the background picture to count as drawn.
    EXPECT_NE(shot.pixel(20, shot.height() - 20), shot.pixel(shot.width() / 2, shot.height() - 80));

    QTest::mouseClick(cmdclose, Qt::LeftButton);
    // Deletion may come in a later event pass; QTRY_VERIFY keeps processing events until the
    // pointer is null or time runs out.
    QTRY_VERIFY(window.isNull());
}

TEST_F(OracleWindowTest, EnterSubmitsWithoutALineBreakAndLeavesTheQuestionSelected) {
    OracleWindow* window = open();
    auto* txtask = control<QPlainTextEdit>(window, "txtask");
    txtask->setFocus();
    // Return submits the sample question, whose final line feed picks FortuneAnswers; no further
    // line break is added to the box.
    QTest::keyClick(txtask, Qt::Key_Return);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0], FortuneAnswers[static_cast<std::size_t>(oracle.LastAnswerNumber - 1)]);
    EXPECT_EQ(txtask->toPlainText(), "Will I have a nice day?\n");
    EXPECT_TRUE(wholeTextSelected(txtask));

    // Typing replaces the selected question; Enter again gives another answer number.
    const int first = oracle.LastAnswerNumber;
    QTest::keyClicks(txtask, "You are wrong!");
    EXPECT_EQ(txtask->toPlainText(), "You are wrong!");
    // The keypad Enter submits too, and the final "!" picks ShoutingAnswers.
    QTest::keyClick(txtask, Qt::Key_Enter);
    ASSERT_EQ(said.size(), 2u);
    EXPECT_NE(oracle.LastAnswerNumber, first);
    EXPECT_EQ(said[1], ShoutingAnswers[static_cast<std::size_t>(oracle.LastAnswerNumber - 1)]);
    EXPECT_EQ(txtask->toPlainText(), "You are wrong!");
}

TEST_F(OracleWindowTest, ClickOnTheLabelSubmitsAndABlankQuestionIsPromptedAndEmptied) {
    OracleWindow* window = open();
    auto* txtask = control<QPlainTextEdit>(window, "txtask");
    auto* lblask = control<QLabel>(window, "lblask");
    txtask->setPlainText("I know everything.");
    // A click on the label submits; the final "." picks StatementAnswers.
    QTest::mouseClick(lblask, Qt::LeftButton);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0], StatementAnswers[static_cast<std::size_t>(oracle.LastAnswerNumber - 1)]);
    EXPECT_TRUE(wholeTextSelected(txtask));

    const int last = oracle.LastAnswerNumber;
    txtask->setPlainText("   ");
    // The box is emptied after the prompt has been said.
    onSay = [&] { EXPECT_EQ(txtask->toPlainText(), "   "); };
    QTest::mouseClick(lblask, Qt::LeftButton);
    ASSERT_EQ(said.size(), 2u);
    EXPECT_EQ(said[1], EmptyQuestionPrompt);
    EXPECT_EQ(txtask->toPlainText(), "");
    EXPECT_EQ(oracle.LastAnswerNumber, last);
}

TEST_F(OracleWindowTest, ClosingTheWindowWhileTheAnswerIsSaidIsSafe) {
    QPointer<OracleWindow> window = open();
    auto* lblask = control<QLabel>(window, "lblask");
    control<QPlainTextEdit>(window, "txtask")->setPlainText("   ");
    // The window is closed from inside the say callback, during the label's click handling; the
    // test expects the window destroyed and exactly one thing said.
    onSay = [&] { window->close(); };
    QTest::mouseClick(lblask, Qt::LeftButton);
    QTRY_VERIFY(window.isNull());
    EXPECT_EQ(said.size(), 1u);
}

} // namespace
} // namespace quorp::oracle
