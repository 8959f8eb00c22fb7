// Every window of the program opened on a 1280x800 screen under Qt's offscreen platform, at the scale
// factor of QUORP_TEST_SCALE (the test runs once at 1 and once at 2): its frame lies inside the screen's
// available area, and no two visible controls side by side overlap (a control inside another is no overlap).
#include "about/qt/frmQuorpAbout.h"
#include "birdrace/qt/BirdRaceWindow.h"
#include "net/qt/frmNetStat.h"
#include "oracle/qt/OracleWindow.h"
#include "panel/qt/frmQuorpPanel.h"
#include "phrases/qt/frmPhraseCounter.h"
#include "phrases/qt/frmQuorpPhrases.h"
#include "platform/qt/WindowFit.h"
#include "reader/qt/frmQuorpSpeak.h"
#include "settings/SettingsFile.h"
#include "speech/qt/MarkupEditorWindow.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FakeNetFetcher.h"
#include "tests/support/FakeSessionAutostart.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TopLevelWindows.h"
#include "tests/windows/WindowsState.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTemporaryFile>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace quorp {
namespace {

// The controls of `parent` side by side (visible, not windows of their own) whose rectangles overlap, and
// so on inside each of them.
void findOverlaps(const QWidget* parent, const QString& where, QStringList& found) {
    // Only direct children that are widgets, not windows of their own, and visible count.
    // isVisible is false under a hidden ancestor, so a page of a tab not currently shown is left
    // out.
    QList<const QWidget*> shown;
    for (const QObject* child : parent->children())
        if (const auto* widget = qobject_cast<const QWidget*>(child);
            widget != nullptr && !widget->isWindow() && widget->isVisible())
            shown << widget;
    // A control is named by its objectName, or by its class name when it has none.
    const auto name = [](const QWidget* w) {
        return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                         : w->objectName();
    };
    // Each unordered pair is compared once, because j starts after i. The rectangles share the
    // parent's coordinates, so they compare directly. A 10-wide control at x 0 and another at x 10
    // only touch and are not reported.
    for (qsizetype i = 0; i < shown.size(); ++i)
        for (qsizetype j = i + 1; j < shown.size(); ++j)
            if (shown[i]->geometry().intersects(shown[j]->geometry()))
                found << QStringLiteral("%1: %2 %3 and %4 %5")
                             .arg(where, name(shown[i]))
                             .arg(QDebug::toString(shown[i]->geometry()), name(shown[j]))
                             .arg(QDebug::toString(shown[j]->geometry()));
    // Recursion builds a path such as window/child/grandchild, so a nested overlap says where it
    // is.
    for (const QWidget* widget : shown)
        findOverlaps(widget, where + QLatin1Char('/') + name(widget), found);
}

class WindowsOnScreenTest : public ::testing::Test, protected testing::WindowsState {
protected:
    // The platform and the scale factor are read when QApplication starts, so the environment is
    // set before it is made. None of this happens if an earlier suite in the process already made
    // one. config is static because a QTemporaryFile removes its file when destroyed, and the
    // plugin reads the file after this function returns.
    static void SetUpTestSuite() {
        // One screen of 1280x800 device pixels, with window frames; the scale factor of this run. With
        // QUORP_TEST_ON_DISPLAY set, the display's own screen instead (a desktop on Xvfb, to look at).
        static QTemporaryFile config;
        if (QApplication::instance() == nullptr) {
            config.open();
            // The offscreen plugin's screen: one 1280x800 screen at the origin, 96 dpi, device
            // pixel ratio 1. Frame margins are on, so frameGeometry includes a frame.
            config.write(R"({"windowFrameMargins": true, "screens": [{"name": "screen", "x": 0, "y": 0,
                "width": 1280, "height": 800, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
            config.close();
            if (!qEnvironmentVariableIsSet("QUORP_TEST_ON_DISPLAY"))
                qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config.fileName()));
            // The scale is 1 when QUORP_TEST_SCALE is unset or empty. At 2, the same 1280x800
            // device pixels give a 640x400 logical screen that every window must fit.
            qputenv("QT_SCALE_FACTOR",
                    qgetenv("QUORP_TEST_SCALE").isEmpty() ? "1" : qgetenv("QUORP_TEST_SCALE"));
            static int argc = 1;
            static char name[] = "windows_on_screen_test";
            static char* argv[] = {name, nullptr};
            new QApplication(argc, argv);
            // This is what MessageBoxesAreWideEnoughForTheirTitles checks.
            ui::installMessageBoxTitleFit(qApp);
        }
    }
    void TearDown() override { testing::deleteTopLevelWindows(); }

    static QRect available() { return QGuiApplication::primaryScreen()->availableGeometry(); }

    // The window fits and nothing in it overlaps.
    static void expectOnScreen(QWidget* window, const QString& what) {
        // Waits for the window to be exposed first, since only then is its frame geometry final. A
        // failed ASSERT here returns from expectOnScreen only.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window)) << what.toStdString();
        const QRect frame = window->frameGeometry();
        // The whole frame, margins included, must lie inside the available area. A window whose
        // client area fits but whose frame sticks out still fails.
        EXPECT_TRUE(available().contains(frame))
            << what.toStdString() << " " << QDebug::toString(frame).toStdString() << " on "
            << QDebug::toString(available()).toStdString();
        QStringList overlaps;
        findOverlaps(window, what, overlaps);
        EXPECT_TRUE(overlaps.isEmpty()) << overlaps.join(QLatin1Char('\n')).toStdString();
    }

    // The settings callback reloads quorp.ini from the temporary folder into mod.Settings, using
    // effects that change nothing. The voice list and the clock text are fixed so that every run
    // lays out the same content.
    panel::frmQuorpPanel* openPanel() {
        panel::ControlPanel::Parts parts{
            mod,
            random,
            [](const std::string&) {},
            [] {},
            [this] { settings::LoadSettings(folder.file("quorp.ini"), mod.Settings, effects); },
            [] { return true; },
            [] {},
            [] {},
            [] {},
            [] {
                return std::vector<std::string>{"English (America)", "Microsoft Sam"};
            },
            [] { return false; },
            [](int) {},
            [](std::uint32_t) {},
            [](const std::string&) {},
            [](const std::string&) {},
            [] { return std::string("ten o'clock"); },
            autostart,
            "/opt/quorp/quorp",
            "http://weather.example"};
        return new panel::frmQuorpPanel({std::move(parts), "5.1", {}});
    }
    // This is shared with the markup-editor test, which opens the markup editor from this window.
    phrases::frmQuorpPhrases* openPhrases() {
        return new phrases::frmQuorpPhrases({book, phraseState, quorpOn, phonemeCapture, folder.path(), clock,
                                             [](const std::string&) {}, [] {}, [](bool) {}, [] {}});
    }

    // The WindowsState base is built before these members, so random already exists when
    // oracleLogic is constructed with it.
    oracle::PsychicOracle oracleLogic{random};
    bool mayInterrupt = true;
    net::FakeNetFetcher net;
};

TEST_F(WindowsOnScreenTest, EveryWindowFitsTheScreenAndNothingInItOverlaps) {
    struct Case {
        const char* name;
        std::function<QWidget*()> open;
    };
    // Each row holds a factory rather than a window, so every window is built, checked and deleted
    // before the next one opens. No earlier window is left on screen.
    const Case cases[] = {
        {"frmQuorpPanel", [this] { return openPanel(); }},
        {"frmQuorpAbout",
         [this] {
             about::frmQuorpAbout::Parts parts{{mod, [](const std::string&) {}, [] {}, [] {}}, {}};
             return new about::frmQuorpAbout(std::move(parts));
         }},
        {"frmBRMain",
         [this] {
             return new birdrace::BirdRaceWindow({random, memory, [](const std::string&) {}});
         }},
        {"frmQuorpPhrases", [this] { return openPhrases(); }},
        {"frmQuorpXML",
         [this] {
             return new speech::MarkupEditorWindow({phonemeCapture, [](const std::string&) {}, {}});
         }},
        {"frmpsychic",
         [this] {
             return new oracle::OracleWindow({oracleLogic, [](const std::string&) {}});
         }},
        {"frmQuorpSpeak",
         [this] {
             return new reader::frmQuorpSpeak(
                 {mayInterrupt, [](const std::string&) {}, [](const std::string&) {}, net});
         }},
        {"frmNetStat",
         [] {
             auto* window = new net::frmNetStat;
             window->setStatus(QStringLiteral("Connecting..."));
             window->centreOnScreen();
             return window;
         }},
        {"frmPhraseCounter", [] { return new phrases::frmPhraseCounter; }},
    };
    // Every window goes through the same fit and overlap check under its own name.
    for (const Case& c : cases) {
        QWidget* window = c.open();
        window->show();
        const QString what = QString::fromLatin1(c.name);
        expectOnScreen(window, what);
        // A picture of the screen for each window, to look at (QUORP_TEST_SHOTS names a folder).
        if (const QString shots = qEnvironmentVariable("QUORP_TEST_SHOTS"); !shots.isEmpty()) {
            // The half-second wait gives painting time to finish. grabWindow(0) captures the whole
            // screen, saved as name-scaleN.png.
            QTest::qWait(500);
            QGuiApplication::primaryScreen()->grabWindow(0).save(
                shots +
                QStringLiteral("/%1-scale%2.png").arg(what, qEnvironmentVariable("QUORP_TEST_SCALE")));
        }
        // Sizes are printed only on request. "scrolls" marks windows that hold a child named
        // scrWindow.
        if (qEnvironmentVariableIsSet("QUORP_TEST_SIZES"))
            qInfo() << what << window->frameGeometry() << window->sizeHint() << window->minimumSizeHint()
                    << (window->findChild<QWidget*>(QStringLiteral("scrWindow")) ? "scrolls" : "");
        // The control panel's every tab.
        if (auto* tabs = window->findChild<QTabBar*>(QStringLiteral("QuorpTab")))
            for (int tab = 1; tab < tabs->count(); ++tab) {
                tabs->setCurrentIndex(tab);
                QStringList overlaps;
                findOverlaps(window, what + QStringLiteral(" tab ") + tabs->tabText(tab), overlaps);
                EXPECT_TRUE(overlaps.isEmpty()) << overlaps.join(QLatin1Char('\n')).toStdString();
            }
        // The window is deleted at once so the next case opens alone. TearDown removes anything
        // else left over.
        delete window;
    }
}

TEST_F(WindowsOnScreenTest, TheMarkupEditorIsAFixedToolWindowOverThePhraseEditor) {
    QPointer<phrases::frmQuorpPhrases> editor = openPhrases();
    editor->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor));
    // Clicking cmdadv must create the markup editor, which markupEditor() then returns.
    editor->findChild<QPushButton*>(QStringLiteral("cmdadv"))->click();
    speech::MarkupEditorWindow* markup = editor->markupEditor();
    ASSERT_NE(markup, nullptr);
    expectOnScreen(markup, QStringLiteral("frmQuorpXML over frmQuorpPhrases"));
    EXPECT_EQ(markup->windowType(), Qt::Tool) << "no taskbar entry of its own";
    EXPECT_EQ(markup->parentWidget(), editor.data());
    // Equal minimum and maximum sizes mean the window cannot be resized.
    EXPECT_EQ(markup->minimumSize(), markup->maximumSize()) << "fixed size";
    // Centred over its owner (as far as the screen lets it; the window manager's frame is only guessed
    // before the window is shown).
    const QPoint offset = markup->frameGeometry().center() - editor->frameGeometry().center();
    // The allowed distance is two font line heights in x plus y. With a 16-pixel line, a centre
    // may be off by at most 32 pixels in total.
    EXPECT_LE(offset.manhattanLength(), QFontMetrics(QApplication::font()).height() * 2)
        << QDebug::toString(offset).toStdString();
}

TEST_F(WindowsOnScreenTest, MessageBoxesAreWideEnoughForTheirTitles) {
    // Each title is checked in its own box, and each box is deleted before the next one opens.
    for (const char* title : {"GAME OVER!", "Information!", "QuorpNet: Update available!", "Error!"}) {
        QPointer<QMessageBox> box =
            new QMessageBox(QMessageBox::Information, QString::fromLatin1(title), QStringLiteral("Ok."));
        box->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
        // The title is measured in the bold font QApplication reports for the title-bar class
        // name.
        QFont font = QApplication::font("QMdiSubWindowTitleBar");
        font.setBold(true);
        const int titleWidth = QFontMetrics(font).horizontalAdvance(box->windowTitle());
        // The title, and beside it the title bar's icon and three buttons.
        EXPECT_GE(box->width(), titleWidth + 4 * QFontMetrics(font).height()) << title;
        EXPECT_TRUE(available().contains(box->frameGeometry())) << title;
        delete box;
    }
}

} // namespace
} // namespace quorp
