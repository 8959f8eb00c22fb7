// The one place that picks the implementations of the platform services and wires the program together.
#include "about/qt/frmQuorpAbout.h"
#include "animation/qt/QtAnimation.h"
#include "announcer/WindowAnnouncer.h"
#include "art/ArtCatalogue.h"
#include "birdrace/qt/BirdRaceWindow.h"
#include "core/CommandLine.h"
#include "core/IdleSourceChoice.h"
#include "core/QuorpLife.h"
#include "core/Scheduler.h"
#include "core/qt/CharacterAnimator.h"
#include "core/qt/RunningCopyCommands.h"
#include "core/qt/TrayMenuEntries.h"
#include "core/qt/frmQuorpMain.h"
#include "net/UpdateCheck.h"
#include "net/UpdateChecker.h"
#include "net/UpdateConstants.h"
#include "net/qt/QtMessageBoxes.h"
#include "net/qt/QtNetFetcher.h"
#include "oracle/qt/OracleWindow.h"
#include "panel/qt/frmQuorpPanel.h"
#include "phrases/qt/PhraseCounterProgress.h"
#include "phrases/qt/frmQuorpPhrases.h"
#include "platform/CombinedWindowTitles.h"
#include "platform/posix/InstanceLockPath.h"
#include "platform/posix/ProgramFolder.h"
#include "platform/posix/QtPlatformChoice.h"
#include "platform/posix/XdgAutostart.h"
#include "platform/pulse/PulseMicrophoneSignal.h"
#include "platform/qt/AtspiWindowTitles.h"
#include "platform/qt/DBusIdleSource.h"
#include "platform/qt/DBusPropertySignal.h"
#include "platform/qt/InotifyFileHint.h"
#include "platform/qt/KWinScriptWindowTitles.h"
#include "platform/qt/LocalSocketRunningCopy.h"
#include "platform/qt/LockFileInstanceGuard.h"
#include "platform/qt/QtEventPump.h"
#include "platform/qt/QtTrayIcon.h"
#include "platform/qt/SystemClock.h"
#include "platform/qt/UnixSignalWatcher.h"
#include "platform/qt/WindowFit.h"
#include "platform/wayland/WaylandIdleSource.h"
#include "platform/wayland/WlrForeignToplevels.h"
#include "platform/x11/X11FullScreenSignal.h"
#include "platform/x11/X11IdleSource.h"
#include "platform/x11/X11WindowTitles.h"
#include "reader/qt/frmQuorpSpeak.h"
#include "speech/espeak/EspeakSpeechEngine.h"
#include "speech/qt/MarkupEditorWindow.h"
#include "weather/WeatherConstants.h"
#include "weather/WeatherReporter.h"
#include "weather/WindvaneSource.h"

#include <QApplication>
#include <QDBusConnection>
#include <QIcon>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace quorp;
using core::MenuEntry;

namespace {

// The tool windows are one of each kind at a time: the one there is (made by `make` when there is none, or
// it was closed) is shown in front with the focus.
template <typename Window, typename Make> void openOrRaise(QPointer<Window>& window, Make make) {
    if (!window) window = make();
    window->show();
    window->raise();
    window->activateWindow();
}

// What the scheduler's tick calls out to.
class CharacterActions final : public core::SchedulerActions {
public:
    CharacterActions(core::SpeakingPipeline& pipeline, speech::VoiceEngine& voice,
                     weather::WeatherReporter& weather, announcer::WindowAnnouncer& windows,
                     bool& passingOver)
        : pipeline_(pipeline), voice_(voice), weather_(weather), windows_(windows),
          passingOver_(passingOver) {}
    void Speak(const std::string& text) override { pipeline_.Speak(text); }
    void RandSay() override { pipeline_.RandSay(); }
    void CheckWindows() override { windows_.CheckWindows(); }
    void PassOverWindows() override {
        passingOver_ = true;
        windows_.CheckWindows();
        passingOver_ = false;
    }
    void QuietHourEnded() override {
        if (onQuietHourEnded) onQuietHourEnded();
    }
    void WeatherQuorp(const std::string& zipCode) override { weather_.WeatherQuorp(zipCode); }
    bool IsSpeaking() override { return voice_.hasEngine() && !voice_.IsIdle(); }
    bool SpeechBeingStopped() override { return voice_.Purging(); }

    std::function<void()> onQuietHourEnded;

private:
    core::SpeakingPipeline& pipeline_;
    speech::VoiceEngine& voice_;
    weather::WeatherReporter& weather_;
    announcer::WindowAnnouncer& windows_;
    bool& passingOver_;
};

// What the weather report calls out to: the speaking pipeline, and the scheduler's hold on random phrases.
class WeatherCalls final : public weather::WeatherActions {
public:
    explicit WeatherCalls(core::SpeakingPipeline& pipeline) : pipeline_(pipeline) {}
    void Speak(const std::string& text) override { pipeline_.Speak(text); }
    void StartWeatherQuiet() override {
        if (scheduler) scheduler->StartWeatherQuiet();
    }
    core::Scheduler* scheduler = nullptr; // built after the report, which its tick calls

private:
    core::SpeakingPipeline& pipeline_;
};

} // namespace

int main(int argc, char* argv[]) {
    // In a Wayland session the character keeps its corner only as an X client (through Xwayland).
    if (const std::string qtPlatform = platform::QtPlatformFor(platform::DisplaySessionFromEnvironment());
        !qtPlatform.empty())
        qputenv("QT_QPA_PLATFORM", qtPlatform.c_str());
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quorp"));
    QApplication::setApplicationVersion(QString::fromLatin1(net::QuorpVersion));
    QApplication::setDesktopFileName(QStringLiteral("quorp"));
    QApplication::setQuitOnLastWindowClosed(false);
    ui::installMessageBoxTitleFit(&app); // every message box as wide as its title

    // Where the files are comes first, since the lock lies there when the user has no private runtime
    // folder. Without a home folder there is no place of the user's own for them: rather than use a shared
    // one, the program ends.
    const platform::ProgramFolderChoice folder =
        platform::programFolderFromEnvironment(QCoreApplication::applicationDirPath().toStdString());
    if (folder.folder.empty()) {
        qCritical("Quorp has no folder for its files: neither HOME nor the password database names a home "
                  "folder, and XDG_DATA_HOME is not set");
        return 1;
    }

    // The command line (Qt has taken its own options out of argv): --help, --action NAME.
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const core::CommandLine commandLine = core::ParseCommandLine(arguments);
    if (commandLine.kind == core::CommandLine::Kind::Help) {
        std::fputs(core::CommandLineHelp().c_str(), stdout);
        return 0;
    }
    if (commandLine.kind == core::CommandLine::Kind::Error) {
        std::fprintf(stderr, "quorp: %s\nquorp --help lists the options.\n", commandLine.error.c_str());
        return 2;
    }

    // The previous-instance test comes before anything else is built: a second copy hands its command (an
    // action, or the menu for desktops without a tray) to the running copy over the socket beside the lock,
    // shows the "already running" message where that copy has a tray, and ends, with no timer, engine, inbox
    // or file of its own that could disturb the running copy. Only the lock holder listens on that socket.
    const auto lockPath = platform::InstanceLockPathFromEnvironment(folder.folder, true);
    platform::LockFileInstanceGuard instance(lockPath);
    platform::LocalSocketRunningCopy runningCopy(platform::RunningCopySocketPath(lockPath));
    if (!instance.acquire()) return core::ReachRunningCopy(runningCopy, commandLine.action);

    platform::SystemClock clock;
    platform::QtEventPump pump;
    core::Random random;

    core::ProgramState mod;
    mod.ProgramFolder = folder.folder;
    qInfo("Quorp keeps its settings, phrases and logs in %s%s", folder.folder.c_str(),
          folder.besideProgram ? " (its own folder)" : " (the user's data folder)");

    core::frmQuorpMain window(mod);
    const QIcon icon = art::programIcon();
    window.setWindowIcon(icon);
    window.setSickPicture(art::picture(QStringLiteral("imgvoiceerr")));
    QApplication::setWindowIcon(icon);

    platform::EspeakSpeechEngineFactory engines;
    speech::VoiceEngine voice(engines, pump, mod.Settings, window);
    core::SpeakingPipeline pipeline(mod, voice, window, clock, random);
    animation::qt::QImagePictureSource pictures(&art::picture);
    core::CharacterAnimator animator(window, voice, mod.Settings, random, pictures);
    window.setAnimator(&animator);
    platform::QtTrayIcon tray(icon, window.popupMenu());
    phrases::PhraseCounterProgress phraseProgress;

    // The one socket, and the update check on the tray menu. Only tests point the check at another host.
    net::NetState netState;
    net::QtNetFetcher net(netState, pump, clock, {}, &window);
    pipeline.onStrayCloser = [&] { net.addNetTicks(net::NetFilterStep); };
    net::QtMessageBoxes messageBoxes;
    net::DesktopUrlOpener browser;
    net::UpdateChecker updates(net, messageBoxes, browser,
                               net::UpdateHostFor(std::getenv(net::UpdateHostTestVariable)));
    window.setMenuHandler(MenuEntry::CheckForUpdates, [&] { updates.CheckForUpdates(); });

    // The weather report, from the tray menu (with the status window) and from the scheduler (without).
    // Only tests point it at another host.
    WeatherCalls weatherCalls(pipeline);
    const weather::WindvaneSource weatherSource(
        weather::WeatherHostFor(std::getenv(weather::WeatherHostTestVariable)));
    weather::WeatherReporter weather(
        {net, mod.Settings, weatherCalls, mod.LastPhrase, mod.WeatherFailCount, weatherSource});
    window.setMenuHandler(MenuEntry::Weather,
                          [&] { weather.WeatherQuorpWithProgress(mod.Settings.ZipCode); });

    // The desktop's window titles follow the X server's reports, read when its connection has something.
    platform::X11WindowTitles windowTitles;
    std::unique_ptr<QSocketNotifier> windowReports;
    std::function<void()> readWindowReports;
    if (windowTitles.fileDescriptor() >= 0) {
        windowReports =
            std::make_unique<QSocketNotifier>(windowTitles.fileDescriptor(), QSocketNotifier::Read);
        // A flood of reports is handled a bounded pass at a time, the rest soon after, from the event loop.
        readWindowReports = [&] {
            const bool more = windowTitles.processEvents();
            // A connection the server has closed stays readable: stop watching it.
            if (!windowTitles.isAvailable())
                windowReports->setEnabled(false);
            else if (more)
                QTimer::singleShot(0, windowReports.get(), readWindowReports);
        };
        QObject::connect(windowReports.get(), &QSocketNotifier::activated, readWindowReports);
    }
    // On a Wayland session the native windows too, beside the X server's clients: the compositor's list
    // (wlroots: sway), KWin's through a script of ours, and on GNOME the accessibility bus's (while
    // accessibility is on). On X11 the client list names every window, and the other two are left out.
    const bool waylandSession = platform::IsWaylandSession(platform::DisplaySessionFromEnvironment());
    const QDBusConnection nativeWindowsBus =
        waylandSession ? QDBusConnection::sessionBus() : QDBusConnection(QStringLiteral("none"));
    platform::WlrForeignToplevels waylandWindows;
    platform::KWinScriptWindowTitles kwinWindows(nativeWindowsBus);
    platform::AtspiWindowTitles accessibleWindows(nativeWindowsBus);
    platform::CombinedWindowTitles compositorWindows(waylandWindows, kwinWindows);
    platform::CombinedWindowTitles nativeWindows(compositorWindows, accessibleWindows);
    platform::CombinedWindowTitles allWindowTitles(nativeWindows, windowTitles);
    bool passingOverWindows = false; // the scheduler looks at the windows without naming them
    platform::InotifyFileHint windowListChanges(mod.file(announcer::WindowListFileName).string());
    announcer::WindowAnnouncer windowAnnouncer({mod.file(announcer::WindowListFileName), allWindowTitles,
                                                mod.StartupRunning,
                                                [&](const std::string& text) {
                                                    if (!passingOverWindows) pipeline.Speak(text);
                                                },
                                                &windowListChanges});

    // The about box, one at a time, from the tray menu.
    QPointer<about::frmQuorpAbout> aboutBox;
    window.setMenuHandler(MenuEntry::About, [&] {
        openOrRaise(aboutBox, [&] {
            return new about::frmQuorpAbout({{mod, [&](const std::string& text) { pipeline.Speak(text); },
                                              [&] { pipeline.RandSay(); }, [&] { window.loadFrames(); }},
                                             [&](const std::string& url) { browser.openUrl(url); }});
        });
    });

    // The phrase editor, one at a time, from the tray menu; what it keeps lives as long as the program. The
    // markup editor it opens shows the phonemes the engine reports while it converts a text.
    phrases::PhraseEditorState phraseEditorState;
    QPointer<phrases::frmQuorpPhrases> phraseEditor;
    window.setMenuHandler(MenuEntry::Phrases, [&] {
        openOrRaise(phraseEditor, [&] {
            return new phrases::frmQuorpPhrases(
                {mod.PhraseBook, phraseEditorState, mod.Settings.QuorpOn, mod.PhonemeCapture,
                 mod.ProgramFolder, clock, [&](const std::string& text) { pipeline.Speak(text); },
                 [&] { window.hideCharacter(); }, [&](bool enabled) { window.setSchedulerEnabled(enabled); },
                 [&] {
                     phrases::LoadPhrases(mod.file(phrases::PhraseFileName), mod.PhraseBook, phraseProgress);
                     core::ApplyPhraseDefaults(mod.PhraseBook); // never left without a phrase to say
                 },
                 [&](const std::string& text) { pipeline.SpeakMarkup(text); }});
        });
    });
    window.setPhonemeCaptureHandler([&](const std::string& captured) {
        if (phraseEditor && phraseEditor->markupEditor())
            phraseEditor->markupEditor()->showPhonemes(captured);
    });

    // The control panel, one at a time, from the tray menu (which DisablePanel turns off).
    platform::XdgAutostart autostart = platform::XdgAutostart::fromEnvironment();
    QPointer<panel::frmQuorpPanel> controlPanel;
    window.setMenuHandler(MenuEntry::ControlPanel, [&] {
        openOrRaise(controlPanel, [&] {
            const std::filesystem::path ini = mod.file(core::SettingsFileName);
            panel::ControlPanel::Parts parts{
                .mod = mod,
                .random = random,
                .speak = [&](const std::string& text) { pipeline.Speak(text); },
                .randSay = [&] { pipeline.RandSay(); },
                .loadSettings = [&mod, &window, ini] { settings::LoadSettings(ini, mod.Settings, window); },
                .saveSettings = [&mod, ini] { return settings::SaveSettings(ini, mod.Settings); },
                .loadFrames = [&] { window.loadFrames(); },
                .placeCharacter = [&] { animator.PlaceCharacter(); },
                .initVoice = [&] { voice.InitVoice(); },
                .installedVoices = [&] { return voice.InstalledVoices(); },
                .isMarkupVoice = [&] { return voice.IsMicrosoftVoice(); },
                .applyOpacity =
                    [&](int alpha) {
                        window.clearOpacity();
                        window.setOpacity(alpha);
                    },
                .setBackColor = [&](std::uint32_t colour) { window.setBackColor(colour); },
                .weatherReport =
                    [&](const std::string& zipCode) { weather.WeatherQuorpWithProgress(zipCode); },
                .openUrl = [&](const std::string& url) { browser.openUrl(url); },
                .timeSpoken =
                    [&] {
                        core::TimeText(clock.localNow(), mod.Time);
                        return mod.Time.TimeSpoken;
                    },
                .autostart = autostart,
                .programPath = QCoreApplication::applicationFilePath().toStdString(),
                .weatherSite = weatherSource.siteAddress()};
            return new panel::frmQuorpPanel({std::move(parts), net::QuorpVersion, {}});
        });
    });

    // The toys, one window of each at a time, from the tray menu (DisableGames switches both entries off).
    oracle::PsychicOracle oracle(random);
    QPointer<oracle::OracleWindow> psychicBox;
    auto psychic = [&](const std::string& text) {
        oracle::SpeakForOracle(pipeline, window, text, [&] {
            if (psychicBox) psychicBox->activateWindow();
        });
    };
    window.setMenuHandler(MenuEntry::Psychic, [&] {
        openOrRaise(psychicBox, [&] { return new oracle::OracleWindow({oracle, psychic}); });
        psychic(oracle::OpeningText);
    });
    birdrace::GameMemory gameMemory;
    QPointer<birdrace::BirdRaceWindow> gameWindow;
    window.setMenuHandler(MenuEntry::Games, [&] {
        openOrRaise(gameWindow, [&] {
            return new birdrace::BirdRaceWindow(
                {random, gameMemory, [&](const std::string& text) { pipeline.Speak(text); }});
        });
    });

    // The Say it window, one at a time, and the clipboard read aloud, from the tray menu.
    QPointer<reader::frmQuorpSpeak> sayItWindow;
    auto sayIt = [&](const std::string& text) {
        pipeline.SpeakForSayIt(text, [&] {
            if (sayItWindow && sayItWindow->isVisible()) sayItWindow->activateWindow();
        });
    };
    window.setMenuHandler(MenuEntry::SayIt, [&] {
        openOrRaise(sayItWindow, [&] {
            return new reader::frmQuorpSpeak(
                {mod.MayInterrupt, sayIt, [&](const std::string& url) { browser.openUrl(url); }, net});
        });
        sayIt("Say It!");
    });
    window.setMenuHandler(MenuEntry::ReadClipboard, [&] { pipeline.Speak(reader::ClipboardText()); });

    CharacterActions actions(pipeline, voice, weather, windowAnnouncer, passingOverWindows);
    // Idle time: the first of the desktop's sources that answers, in the order the session calls for.
    platform::WaylandIdleSource waylandIdle(clock);
    platform::X11IdleSource x11Idle(clock);
    platform::MutterIdleSource mutterIdle(QDBusConnection::sessionBus(), clock);
    platform::ScreenSaverIdleSource screenSaverIdle(QDBusConnection::sessionBus(), clock);
    core::FirstAvailableIdleSource idle(core::IdleSourceOrder(
        waylandSession,
        {.wayland = &waylandIdle, .mutter = &mutterIdle, .screenSaver = &screenSaverIdle, .x11 = &x11Idle}));
    core::Inbox inbox(mod.file(core::InboxFileName));
    platform::InotifyFileHint inboxChanges(inbox.path().string());
    // The signs of a busy user, each following the desktop's reports: the active window full screen (the X
    // server's property changes), a microphone being recorded (the sound server's subscription), the
    // desktop's notifications held back and a screen reader running (the session bus).
    platform::X11FullScreenSignal fullScreen;
    std::unique_ptr<QSocketNotifier> fullScreenReports;
    if (fullScreen.fileDescriptor() >= 0) {
        fullScreenReports =
            std::make_unique<QSocketNotifier>(fullScreen.fileDescriptor(), QSocketNotifier::Read);
        QObject::connect(fullScreenReports.get(), &QSocketNotifier::activated, [&] {
            fullScreen.processEvents();
            if (!fullScreen.isAvailable()) fullScreenReports->setEnabled(false);
        });
    }
    platform::PulseMicrophoneSignal microphone;
    platform::DBusPropertySignal notificationsInhibited(QDBusConnection::sessionBus(),
                                                        platform::NotificationsInhibited());
    platform::DBusPropertySignal screenReader(QDBusConnection::sessionBus(), platform::ScreenReaderEnabled());
    core::Scheduler scheduler(
        {clock,
         idle,
         mod.Settings,
         mod.Time,
         actions,
         &inbox,
         &inboxChanges,
         {&fullScreen, &waylandWindows, &kwinWindows, &microphone, &notificationsInhibited, &screenReader}});
    window.setSchedulerTick([&] { scheduler.Tick(); });
    weatherCalls.scheduler = &scheduler;

    // "Quiet for an hour" on the tray menu, chosen again to end it; the tray tip tells until when.
    auto showTip = [&](const std::string& tip) {
        tray.setTip(tip);
        qInfo("Tray tip: %s", tip.c_str());
    };
    actions.onQuietHourEnded = [&] { showTip(core::TrayTip); };
    window.setMenuHandler(MenuEntry::QuietHour, [&] {
        const auto until = scheduler.ToggleQuietHour();
        showTip(until ? core::QuietTip(*until) : core::TrayTip);
    });

    core::QuorpLife life(
        {mod, window, tray, voice, pipeline, random, clock, pump, window, phraseProgress, [&] {
             net.cancel(); // a fetch waiting further down the stack returns
             net.closeSocket();
         }});
    tray.setClickHandler(
        [&](platform::TrayButton button, platform::KeyModifiers keys) { life.OnTrayClick(button, keys); });
    window.setPictureClickHandler([&] { life.OnPictureClick(); });
    window.setMenuHandler(MenuEntry::Exit, [&] { life.ShutDown(); });

    // SIGTERM, SIGINT and the end of the desktop session end the program the same way as "Exit".
    platform::UnixSignalWatcher signalWatcher([&] { life.ShutDown(); });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [&] { life.ShutDown(); });

    if (!life.Start()) return 0;
    // Once started (the greeting said, the tray icon added where there is a tray): commands from a second
    // start, and the action this start was given.
    runningCopy.listen([&](const std::string& word) { return core::PerformCommand(word, window, tray); });
    if (commandLine.action) core::PerformCommand(*commandLine.action, window, tray);
    return app.exec();
}
