#include "core/QuorpLife.h"

#include "platform/posix/AtomicFile.h"

namespace quorp::core {

bool ApplyPhraseDefaults(phrases::PhraseBook& book) {
    if (book.greetings.count() <= 0) book.greetings.texts = {DefaultGreeting};
    if (book.randomPhrases.count() <= 0) book.randomPhrases.texts = {DefaultRandomPhrase};
    if (book.goodbyes.count() <= 0) book.goodbyes.texts = {DefaultGoodbye};
    return book.greetings.count() + book.randomPhrases.count() + book.goodbyes.count() == 3;
}

QuorpLife::QuorpLife(Parts parts) : p_(parts) {}

bool QuorpLife::Start() {
    ProgramState& mod = p_.mod;
    mod.StartupRunning = true;
    mod.WeatherFailCount = 0;
    p_.window.hideCharacter();

    mod.VoiceFailed = false;
    p_.random.seed(p_.clock.tickCountMs());
    p_.window.moveToOrigin();
    mod.MayInterrupt = true;
    p_.pipeline.RestartRecentPhrases();

    // Saves that were killed half-way left their temporary files behind; nothing else removes them.
    platform::removeStaleTemporaries(mod.ProgramFolder);
    settings::LoadSettings(mod.file(SettingsFileName), mod.Settings, p_.settingsEffects);
    p_.window.loadFrames();
    const std::filesystem::path phraseFile = mod.file(phrases::PhraseFileName);
    const phrases::PhraseFileState found =
        phrases::LoadPhrases(phraseFile, mod.PhraseBook, p_.phraseProgress);
    // A phrase file that is there but cannot be read is never replaced: the defaults then live in memory
    // only. One that yielded too little is rewritten, its old content kept beside it first.
    if (ApplyPhraseDefaults(mod.PhraseBook) && found != phrases::PhraseFileState::Unreadable)
        phrases::SavePhrasesKeepingOld(phraseFile, mod.PhraseBook); // unwritable: run on

    p_.voice.InitVoice();
    try {
        p_.voice.SelectConfiguredVoice();
    } catch (...) {
    }
    try {
        p_.voice.ApplyRateVolume();
    } catch (...) {
    }

    const std::string greeting =
        mod.PhraseBook.greetings.phrase(p_.random.drawIndex(mod.PhraseBook.greetings.count()));
    try {
        p_.pipeline.SpeakShaped(greeting, OtherVoiceTags::Strip);
        const std::string greetingSpoken = p_.voice.SpokenText();
        p_.window.showAndRepaint();
        // Wait for the greeting, not for whatever cut into it: once another text has taken its place (an
        // inbox text, a click on the tray), the greeting is over and the tray icon comes.
        for (;;) {
            p_.pump.pumpEvents();
            if (p_.voice.WaitUntilDone(10) || p_.voice.SpokenText() != greetingSpoken) break;
        }
        p_.tray.add(TrayTip);
        p_.window.setSchedulerEnabled(true);
        if (shuttingDown_) return false; // asked to end while the greeting was awaited
    } catch (...) {
        if (shuttingDown_) return false; // the goodbye released the engine under the greeting's wait
        const PendingError error = PendingErrorOf(std::current_exception());
        p_.tray.add(TrayTip);
        p_.pipeline.ReportFailure(error);
        return true;
    }
    mod.StartupRunning = false;
    return true;
}

void QuorpLife::ShutDown() {
    if (shuttingDown_) return;
    shuttingDown_ = true;
    p_.window.closeToolWindows();
    Goodbye();
    p_.window.quit();
}

void QuorpLife::Goodbye() {
    ProgramState& mod = p_.mod;
    p_.tray.remove();
    if (mod.VoiceFailed) return;
    if (p_.closeSocket) p_.closeSocket();
    const int count = mod.PhraseBook.goodbyes.count();
    if (count > 0) {
        const std::string goodbye = mod.PhraseBook.goodbyes.phrase(p_.random.drawIndex(count));
        mod.MayInterrupt = false;
        p_.window.clearCaption();
        try {
            if (goodbye.empty()) {
                p_.voice.StopSpeech();
            } else {
                p_.pipeline.SpeakShaped(goodbye, OtherVoiceTags::Strip);
                // Wait for the goodbye, but never forever: a very long one is cut off so exit always ends.
                const std::uint32_t start = p_.clock.tickCountMs();
                for (;;) {
                    p_.pump.pumpEvents();
                    if (p_.voice.WaitUntilDone(0)) break;
                    if (p_.clock.tickCountMs() - start > static_cast<std::uint32_t>(goodbyeLimitMs)) {
                        p_.voice.StopSpeech();
                        break;
                    }
                }
            }
        } catch (...) {
        }
    }
    p_.voice.Release();
}

// The tray opens its menu on a right click by itself, at the icon (the menu is handed to it): the click
// only brings the main window forward.
void QuorpLife::OnTrayClick(platform::TrayButton button, platform::KeyModifiers modifiers) {
    if (shuttingDown_) return;
    if (button == platform::TrayButton::Right) {
        p_.window.bringToForeground();
        return;
    }
    const bool otherKeys = modifiers.alt || modifiers.meta;
    if (modifiers.shift && !modifiers.ctrl && !otherKeys) {
        p_.pipeline.Speak(p_.mod.LastPhrase);
    } else if (modifiers.ctrl && !modifiers.shift && !otherKeys) {
        p_.pipeline.Speak(DateAndTimeSentence(p_.clock.localNow(), p_.mod.Time));
    } else {
        p_.window.bringToForeground();
        p_.pipeline.RandSay();
    }
}

void QuorpLife::OnPictureClick() {
    p_.pipeline.RetryVoice();
}

} // namespace quorp::core
