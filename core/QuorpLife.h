#pragma once
#include "core/ProgramState.h"
#include "core/SpeakingPipeline.h"
#include "core/random/Random.h"
#include "phrases/PhraseFile.h"
#include "platform/Clock.h"
#include "platform/TrayIcon.h"
#include "settings/SettingsFile.h"
#include "speech/VoiceEngine.h"

#include <functional>

namespace quorp::core {

inline constexpr const char* TrayTip = "Right click for Quorp Options";
inline constexpr const char* DefaultGreeting = "Hello!";
inline constexpr const char* DefaultRandomPhrase = "The more you run over a dead cat, the flatter it gets.";
inline constexpr const char* DefaultGoodbye = "Goodbye.";

// What start-up, the tray and shutdown need of the main window and the rest of the running program.
class MainWindowPort : public CharacterWindow {
public:
    virtual void moveToOrigin() = 0;
    virtual void loadFrames() = 0;
    virtual void bringToForeground() = 0;
    virtual void setSchedulerEnabled(bool enabled) = 0;
    virtual void closeToolWindows() = 0; // every window of the program but the main one
    virtual void quit() = 0;             // ends the event loop; the process then ends
};

// Fills empty categories with their default phrase; true when the book then holds exactly three phrases,
// which is when start-up writes the phrase file.
bool ApplyPhraseDefaults(phrases::PhraseBook& book);

// The life of the program: start-up, the tray icon's clicks and menu, and the goodbye. The previous-instance
// test is not part of it: it comes before anything of the program is built (main), so that a second copy
// never ticks, speaks, logs or touches a file while its message is up.
class QuorpLife {
public:
    struct Parts {
        ProgramState& mod;
        MainWindowPort& window;
        platform::TrayIcon& tray;
        speech::VoiceEngine& voice;
        SpeakingPipeline& pipeline;
        Random& random;
        const platform::Clock& clock;
        platform::EventPump& pump;
        settings::SettingsEffects& settingsEffects;
        phrases::LoadProgress& phraseProgress;
        std::function<void()> closeSocket; // before the goodbye: ends a fetch and closes the shared socket
    };
    explicit QuorpLife(Parts parts);

    // Runs start-up, once this process is known to be the only copy. False when the program is to end at
    // once: it was asked to end (by a signal, say) while start-up waited for its greeting.
    bool Start();
    // Closes every window, says goodbye and ends the event loop. Safe to call more than once.
    void ShutDown();
    void OnTrayClick(platform::TrayButton button, platform::KeyModifiers modifiers);
    void OnPictureClick();

    // The longest the goodbye may take before it is cut off, so that exit always ends.
    int goodbyeLimitMs = 15000;

private:
    void Goodbye();
    Parts p_;
    bool shuttingDown_ = false;
};

} // namespace quorp::core
