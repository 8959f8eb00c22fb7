// Ending the program while one of its modal dialogs or message boxes is open, for every one of them: the
// program's real windows under Qt's offscreen platform, its real shutdown (the main window, the goodbye,
// the signal watcher) and the fake speech engine. Each case runs in a process of its own, which must say
// its goodbye and end with status 0, whichever way it was told to end: SIGTERM, or the event loop asked to
// quit (as at the end of the desktop session).
#include "birdrace/qt/BirdRaceWindow.h"
#include "core/QuorpLife.h"
#include "core/qt/frmQuorpMain.h"
#include "net/qt/QtMessageBoxes.h"
#include "panel/qt/frmQuorpPanel.h"
#include "phrases/qt/frmQuorpPhrases.h"
#include "platform/posix/XdgAutostart.h"
#include "platform/qt/QtEventPump.h"
#include "platform/qt/UnixSignalWatcher.h"
#include "speech/qt/MarkupEditorWindow.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FakeSpeechEngine.h"
#include "tests/support/FakeTray.h"
#include "tests/support/TempFolder.h"

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

namespace quorp::core {
namespace {

struct NoProgress : phrases::LoadProgress {
    void show() override {}
    void setCount(int) override {}
    void close() override {}
};

constexpr const char* Goodbye = "Goodbye from the dialog test.";

// The program as main() wires its shutdown: the main window, the voice on the fake engine, the goodbye,
// SIGTERM and the end of the event loop both leading to ShutDown.
struct Program {
    Program() {
        mod.ProgramFolder = folder.path();
        folder.write("phrases.phraseFile", std::string("PHRASES\r\nHELLO\r\nHi.\r\nGOODBYE\r\n") + Goodbye +
                                               "\r\nPAUSE\r\nHm.\r\n");
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, [this] { life.ShutDown(); });
    }

    testing::TempFolder folder;
    ProgramState mod;
    testing::FakeSpeechEngineFactory engines;
    platform::QtEventPump pump;
    testing::FakeClock clock;
    Random random{7};
    frmQuorpMain window{mod};
    speech::VoiceEngine voice{engines, pump, mod.Settings, window};
    SpeakingPipeline pipeline{mod, voice, window, clock, random};
    testing::FakeTray tray;
    NoProgress progress;
    QuorpLife life{{mod, window, tray, voice, pipeline, random, clock, pump, window, progress, {}}};
    platform::UnixSignalWatcher signalWatcher{[this] { life.ShutDown(); }};

    // What the tool windows need of the rest of the program, kept as long as it runs.
    phrases::PhraseEditorState phraseState;
    std::string quorpOn = "ON";
    bool phonemeCapture = false;
    birdrace::GameMemory gameMemory;
    platform::XdgAutostart autostart{folder.path() / "autostart" / "quorp.desktop"};
};

template <typename T> T* control(QWidget* window, const char* name) {
    T* found = window->findChild<T*>(QString::fromLatin1(name));
    if (found == nullptr) {
        std::fprintf(stderr, "no control %s\n", name);
        std::abort();
    }
    return found;
}

phrases::frmQuorpPhrases* phraseEditor(Program& p, const std::filesystem::path& folder) {
    auto* editor =
        new phrases::frmQuorpPhrases({p.mod.PhraseBook, p.phraseState, p.quorpOn, p.phonemeCapture, folder,
                                      p.clock, [](const std::string&) {}, [] {}, [](bool) {}, [] {}});
    editor->show();
    return editor;
}

panel::frmQuorpPanel* controlPanel(Program& p) {
    panel::ControlPanel::Parts parts{p.mod,
                                     p.random,
                                     [](const std::string&) {},
                                     [] {},
                                     [] {},
                                     [] { return true; },
                                     [] {},
                                     [] {},
                                     [] {},
                                     [] { return std::vector<std::string>{}; },
                                     [] { return false; },
                                     [](int) {},
                                     [](std::uint32_t) {},
                                     [](const std::string&) {},
                                     [](const std::string&) {},
                                     [] { return std::string("ten o'clock"); },
                                     p.autostart,
                                     "/opt/quorp/quorp",
                                     "http://weather.example"};
    auto* panel = new panel::frmQuorpPanel({std::move(parts), "5.1", {}});
    panel->show();
    return panel;
}

// Each modal dialog and message box of the program, opened as a user opens it.
struct Dialog {
    const char* what;
    std::function<void(Program&)> open;
};

const Dialog Dialogs[] = {
    {"the phrase editor's Import dialog",
     [](Program& p) { control<QPushButton>(phraseEditor(p, p.folder.path()), "cmdimport")->click(); }},
    {"the phrase editor's box for a save that failed",
     [](Program& p) {
         control<QPushButton>(phraseEditor(p, p.folder.path() / "missing" / "folder"), "cmdsave")->click();
     }},
    {"the markup editor's box for nothing tested",
     [](Program& p) {
         auto* editor = phraseEditor(p, p.folder.path());
         control<QPushButton>(editor, "cmdadv")->click();
         control<QPushButton>(editor->markupEditor(), "cmdOk")->click();
     }},
    {"the control panel's colour dialog",
     [](Program& p) {
         auto* panel = controlPanel(p);
         auto* styles = control<QListWidget>(panel, "lstanimations");
         const auto normal = styles->findItems(QStringLiteral("Normal"), Qt::MatchExactly);
         if (normal.size() != 1) std::abort();
         styles->setCurrentItem(normal.front());
         control<QPushButton>(panel, "cmdbgcolor")->click();
     }},
    {"the race window's message box",
     [](Program& p) {
         auto* race = new birdrace::BirdRaceWindow({p.random, p.gameMemory, [](const std::string&) {}});
         race->show();
         control<QAction>(race, "mnuAbout")->trigger();
     }},
    {"the update check's message box",
     [](Program&) { net::QtMessageBoxes().information("Update", "There is no update."); }},
    {"the update check's question",
     [](Program&) { net::QtMessageBoxes().askYesNo("Update", "Get the new version?"); }},
};

struct Ending {
    const char* what;
    std::function<void()> end;
};
const Ending Endings[] = {
    {"SIGTERM", [] { std::raise(SIGTERM); }},
    {"the event loop asked to quit", [] { QCoreApplication::quit(); }},
};

// Runs the program with `dialog` opened from its event loop and ended once the dialog is up; exits 0 with
// a line telling whether the goodbye was said.
[[noreturn]] void runAndEnd(const Dialog& dialog, const Ending& ending) {
    Program program;
    if (!program.life.Start()) std::exit(3);
    program.engines.state().spoken.clear();
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, &ending] {
        if (QApplication::activeModalWidget() == nullptr) return;
        poll->stop();
        ending.end();
    });
    QTimer::singleShot(0, [&] {
        poll->start();
        dialog.open(program);
    });
    const int status = QApplication::exec();
    const auto& spoken = program.engines.state().spoken;
    const bool saidGoodbye = std::any_of(spoken.begin(), spoken.end(), [](const std::string& text) {
        return text.find(Goodbye) != std::string::npos;
    });
    std::fprintf(stderr, "%s\n", saidGoodbye ? "said goodbye" : "no goodbye");
    delete poll;
    std::exit(status);
}

class ShutdownDialogsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "shutdown_dialogs_test";
        static char* argv[] = {name, nullptr};
        if (QApplication::instance() == nullptr) new QApplication(argc, argv);
        GTEST_FLAG_SET(death_test_style, "threadsafe");
    }
};

TEST_F(ShutdownDialogsTest, EndingWithAModalDialogOpenSaysGoodbyeAndExitsZero) {
    for (const Dialog& dialog : Dialogs)
        for (const Ending& ending : Endings)
            EXPECT_EXIT(runAndEnd(dialog, ending), ::testing::ExitedWithCode(0), "said goodbye")
                << dialog.what << ", ended by " << ending.what;
}

} // namespace
} // namespace quorp::core
