#pragma once
#include "platform/EventPump.h"
#include "platform/SpeechEngine.h"
#include "settings/Settings.h"

#include <memory>
#include <string>
#include <vector>

namespace quorp::speech {

// The program's one speech engine and every operation the rest of the program performs on it.
// All calls happen on the event thread; the waits let pending events run.
class VoiceEngine {
public:
    VoiceEngine(platform::SpeechEngineFactory& factory, platform::EventPump& pump,
                const settings::Settings& settings, platform::SpeechEvents& events);
    ~VoiceEngine();

    // Stops and drops the current engine and creates a new one; every error is swallowed, so after a
    // failed creation there is no engine and every other operation raises SpeechError.
    void InitVoice();
    void Release();
    bool hasEngine() const { return engine_ != nullptr; }

    // Makes the voice named by QuorpVoice current; raises when no installed voice has that name.
    void SelectConfiguredVoice();
    void ApplyRateVolume();
    // Drops whatever is spoken or queued and waits (letting events run) until the engine is idle.
    void StopSpeech();
    void SpeakAsync(const std::string& text, int flags);
    void WaitUntilSpoken(int pollMs);
    bool IsIdle();
    bool WaitUntilDone(int timeoutMs);
    // Descriptions of every installed voice, in the engine's order.
    std::vector<std::string> InstalledVoices();
    bool IsMicrosoftVoice() const;
    static std::string WrapPitch(const std::string& text, const std::string& pitchText);

    bool Purging() const { return purging_; }
    const std::string& SpokenText() const { return spokenText_; }

private:
    platform::SpeechEngine& engine(); // raises when there is none

    platform::SpeechEngineFactory& factory_;
    platform::EventPump& pump_;
    const settings::Settings& settings_;
    platform::SpeechEvents& events_;
    std::unique_ptr<platform::SpeechEngine> engine_;
    std::string spokenText_;
    bool purging_ = false;
};

// Error number of a call on an engine that does not exist.
inline constexpr long NoEngineError = 91;

} // namespace quorp::speech
