/*
 * Tests the Say it window against a fake fetcher, driving it through its named controls as a user
 * would. Each test builds the window through open(), which hands it the MayInterrupt flag, a
 * speech callback, a callback for opened addresses and the fake fetcher. The speech callback
 * records each text together with MayInterrupt as it stands at that moment, so the tests can see
 * how the window sets the flag around reading. Controls are looked up by object name, so a renamed
 * control fails here first. The window is held in a QPointer, which lets the tests see that Close
 * really deletes it.
 */
#include "reader/qt/frmQuorpSpeak.h"
#include "tests/support/FakeNetFetcher.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace quorp::reader {
namespace {

class SayItWindowTest : public ::testing::Test {
protected:
    // argc and argv are static because QApplication keeps referring to them for as long as it
    // lives; one application is made only if none exists yet, so every test in the binary shares
    // it.
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "say_it_window_test";
        static char* argv[] = {name, nullptr};
        if (QApplication::instance() == nullptr) new QApplication(argc, argv);
    }
    // The window may already be gone when a test clicked Close; processing events afterwards lets
    // the close and any deferred deletion finish before the next test starts.
    void TearDown() override {
        if (window) window->close();
        QApplication::processEvents();
    }

    // MayInterrupt is given to the window, which changes it; the tests expect it false while a
    // text is being read and back to its old value once the window has closed.
    frmQuorpSpeak* open() {
        window = new frmQuorpSpeak(
            {MayInterrupt, [this](const std::string& text) { said.emplace_back(text, MayInterrupt); },
             [this](const std::string& url) { opened.push_back(url); }, net});
        window->show();
        return window;
    }
    // EXPECT rather than ASSERT, so a missing control is reported by name and the test goes on;
    // the caller then gets null.
    template <typename T> T* control(const char* name) {
        T* found = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QPlainTextEdit* txtspeak() { return control<QPlainTextEdit>("txtspeak"); }
    QLineEdit* txturl() { return control<QLineEdit>("txturl"); }
    void click(const char* name) { QTest::mouseClick(control<QPushButton>(name), Qt::LeftButton); }

    bool MayInterrupt = true;
    std::vector<std::pair<std::string, bool>> said; // each text with MayInterrupt as it was then
    std::vector<std::string> opened;
    net::FakeNetFetcher net;
    // Becomes null once the window is deleted, which TearDown and the Close check rely on.
    QPointer<frmQuorpSpeak> window;
};

// Equal minimum and maximum sizes mean a fixed-size window; the last check expects the whole
// starting text to be selected, so typing replaces it.
TEST_F(SayItWindowTest, EveryControlHasItsNameCaptionAndDefault) {
    open();
    EXPECT_EQ(window->windowTitle(), "Say it!");
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(window->isModal());
    EXPECT_EQ(control<QGroupBox>("frmbrwse")->title(), "Quorp Browser (Text browser)");
    EXPECT_EQ(control<QLabel>("lblurl")->text(), "URL:");
    const std::vector<std::pair<const char*, const char*>> buttons = {
        {"cmdret", "GO!"},     {"cmdbrwse", "Browse"}, {"cmdspeak", "Read"}, {"cmdstop", "Stop"},
        {"cmdPaste", "Paste"}, {"cmdclear", "Clear"},  {"cmdclose", "Close"}};
    for (const auto& [name, caption] : buttons) {
        EXPECT_EQ(control<QPushButton>(name)->text(), caption);
        EXPECT_EQ(control<QPushButton>(name)->accessibleName(), caption);
    }
    const std::vector<std::pair<const char*, const char*>> boxes = {{"chkstrhtml", "Parse HTML?"},
                                                                    {"chkremtitle", "Parse Title?"},
                                                                    {"chkremcss", "Parse CSS?"},
                                                                    {"chkremforms", "Parse Forms?"},
                                                                    {"chkremjava", "Parse JavaScript?"}};
    int left = -1;
    for (const auto& [name, caption] : boxes) {
        auto* box = control<QCheckBox>(name);
        EXPECT_EQ(box->text(), caption);
        EXPECT_EQ(box->accessibleName(), caption);
        EXPECT_TRUE(box->isChecked()) << name;
        // Each box must lie further right than the one before, so the five appear in the listed
        // order.
        EXPECT_GT(box->x(), left) << name; // left to right in this order
        left = box->x();
    }
    EXPECT_EQ(txtspeak()->toPlainText(), "Type or paste text here.\n");
    EXPECT_EQ(txtspeak()->textCursor().selectedText().size(), txtspeak()->toPlainText().size());
}

TEST_F(SayItWindowTest, ReadStopAndClearHoldBackOtherSpeechUntilTheWindowCloses) {
    // Run once with each starting value, to show that Close restores whatever MayInterrupt was,
    // not always true.
    for (const bool setting : {true, false}) {
        MayInterrupt = setting;
        said.clear();
        open();
        txtspeak()->setPlainText("Hello there");
        click("cmdspeak");
        EXPECT_FALSE(MayInterrupt);
        click("cmdstop");
        EXPECT_TRUE(MayInterrupt);
        click("cmdspeak");
        click("cmdclear");
        EXPECT_EQ(txtspeak()->toPlainText(), "");
        // Read speaks the box with MayInterrupt false; Stop speaks an empty text and Clear speaks
        // a single blank, both with it true again.
        EXPECT_EQ(said, (std::vector<std::pair<std::string, bool>>{
                            {"Hello there", false}, {"", true}, {"Hello there", false}, {" ", true}}));
        click("cmdclose");
        QApplication::processEvents();
        EXPECT_TRUE(window.isNull());
        EXPECT_EQ(MayInterrupt, setting);
    }
}

TEST_F(SayItWindowTest, EnterReadsWithoutALineBreakAndOtherKeysType) {
    open();
    txtspeak()->setPlainText("Hello");
    txtspeak()->moveCursor(QTextCursor::End);
    // Return with no modifier, Shift or Ctrl must all read rather than insert a line break, so the
    // text stays "Hello".
    for (const Qt::KeyboardModifiers keys :
         {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ShiftModifier),
          Qt::KeyboardModifiers(Qt::ControlModifier)}) {
        QTest::keyClick(txtspeak(), Qt::Key_Return, keys);
        EXPECT_EQ(txtspeak()->toPlainText(), "Hello");
    }
    QTest::keyClick(txtspeak(), Qt::Key_Enter, Qt::KeypadModifier);
    // Three Returns and the keypad Enter make four readings.
    EXPECT_EQ(said.size(), 4u);
    EXPECT_EQ(said.back().first, "Hello");
    txtspeak()->moveCursor(QTextCursor::End);
    QTest::keyClicks(txtspeak(), "!");
    EXPECT_EQ(txtspeak()->toPlainText(), "Hello!");
}

TEST_F(SayItWindowTest, PasteAppendsTheClipboardsUnicodeText) {
    open();
    txtspeak()->setPlainText("Voil\u00E0: ");
    // The clipboard holds non-Latin-1-safe Unicode; pasting twice checks that Paste appends at the
    // end rather than replacing the text.
    QGuiApplication::clipboard()->setText(QStringLiteral("\u00C7a va "));
    click("cmdPaste");
    click("cmdPaste");
    EXPECT_EQ(txtspeak()->toPlainText(), QStringLiteral("Voil\u00E0: \u00C7a va \u00C7a va "));
    // The literal is split because a hex escape would otherwise swallow the following "a" as
    // another hex digit; ClipboardText gives the clipboard as UTF-8, where U+00C7 is C3 87.
    EXPECT_EQ(ClipboardText(), "\xC3\x87"
                               "a va ");
    click("cmdspeak");
    EXPECT_EQ(said.back().first, "Voil\xC3\xA0: \xC3\x87"
                                 "a va \xC3\x87"
                                 "a va ");
}

// A very long paste (a word of 1 MiB, 15 MiB of text on one line) would freeze the window laying it out: the
// Paste button, the box's own paste (Ctrl+V, the context menu) and a drop keep what a page would keep, and
// say what they left out.
TEST_F(SayItWindowTest, LongPastesAreCutAsPagesAre) {
    open();
    // One word of 2^20 bytes with no blank in it.
    const QString word = QString(1 << 20, QLatin1Char('w'));
    // 14 bytes repeated 2^20 times: about 14 MiB on a single line, but with blanks.
    const QString line = QStringLiteral("one long line ").repeated(1 << 20);
    struct Case {
        const char* what;
        QString clipboard;
        std::function<void()> paste;
    } cases[] = {
        {"button, a word", word, [this] { click("cmdPaste"); }},
        {"the box's paste, one line", line, [this] { txtspeak()->paste(); }},
    };
    for (const Case& c : cases) {
        txtspeak()->setPlainText(QStringLiteral("Before "));
        txtspeak()->moveCursor(QTextCursor::End);
        QGuiApplication::clipboard()->setText(c.clipboard);
        c.paste();
        const std::string shown = txtspeak()->toPlainText().toStdString();
        EXPECT_TRUE(shown.starts_with("Before ")) << c.what;
        EXPECT_NE(shown.find("[The pasted text was cut here: "), std::string::npos) << c.what;
        EXPECT_LE(shown.size(), MaxShownBytes + MaxShownBytes / MaxRunBytes + 200) << c.what;
        // Longest line, counted in bytes between line feeds, must stay within the line limit plus
        // one run.
        std::size_t lineLength = 0, longestLine = 0;
        for (const char ch : shown) {
            lineLength = ch == '\n' ? 0 : lineLength + 1;
            longestLine = std::max(longestLine, lineLength);
        }
        EXPECT_LE(longestLine, MaxLineBytes + MaxRunBytes + 7) << c.what;
    }
}

TEST_F(SayItWindowTest, GoFillsTheTextBoxAndReadsIt) {
    open();
    net.server.reply = "HTTP/1.0 200 OK\r\n\r\n<title>T</title><p>Hello<br>world</p><script>x</script>";
    txturl()->setText("  http://example.com/news ");
    click("cmdret");
    EXPECT_EQ(txturl()->text(), "example.com/news");
    EXPECT_EQ(net.requests.at(0).path, "/news/");
    // Title and script are removed and the rest is read with MayInterrupt false.
    EXPECT_EQ(txtspeak()->toPlainText(), "Hello\nworld");
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0], std::make_pair(std::string("Hello\nworld"), false));

    // A click in the URL box takes the whole address; Browse opens what GO! fetched; Enter there is GO!.
    QTest::mouseClick(txturl(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(txturl()->selectedText(), "example.com/news");
    click("cmdbrwse");
    EXPECT_EQ(opened, std::vector<std::string>{"http://example.com/news"});
    // With HTML and JavaScript unticked, tags and the script stay in the text while the title is
    // still removed.
    control<QCheckBox>("chkstrhtml")->setChecked(false);
    control<QCheckBox>("chkremjava")->setChecked(false);
    QTest::keyClick(txturl(), Qt::Key_Return);
    EXPECT_EQ(net.requests.size(), 2u);
    EXPECT_EQ(txtspeak()->toPlainText(), "<p>Hello\nworld</p><script>x</script>");

    // The fake no longer answers: the failure message fills the box, nothing more is read and no
    // status window is left loaded.
    net.server.answers = false;
    click("cmdret");
    EXPECT_EQ(txtspeak()->toPlainText(), "There was a problem connecting to the site!");
    EXPECT_EQ(said.size(), 2u);
    EXPECT_FALSE(net.windowLoaded);
}

} // namespace
} // namespace quorp::reader
