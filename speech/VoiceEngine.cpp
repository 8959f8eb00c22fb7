#include "speech/VoiceEngine.h"

namespace quorp::speech {

using platform::SpeechError;

VoiceEngine::VoiceEngine(platform::SpeechEngineFactory& factory, platform::EventPump& pump,
                         const settings::Settings& settings, platform::SpeechEvents& events)
    : factory_(factory), pump_(pump), settings_(settings), events_(events) {}

VoiceEngine::~VoiceEngine() {
    Release();
}

void VoiceEngine::InitVoice() {
    try {
        StopSpeech();
    } catch (...) {
    }
    Release();
    try {
        engine_ = factory_.create();
        if (engine_) engine_->setEventSink(&events_);
    } catch (...) {
        engine_.reset();
    }
}

void VoiceEngine::Release() {
    if (engine_) engine_->setEventSink(nullptr);
    engine_.reset();
}

platform::SpeechEngine& VoiceEngine::engine() {
    if (!engine_) throw SpeechError(NoEngineError, "quorp", "Object variable or With block variable not set");
    return *engine_;
}

void VoiceEngine::SelectConfiguredVoice() {
    const std::string query = "Name=" + settings_.QuorpVoice;
    const auto voices = engine().getVoices(query, "Language=409");
    if (voices.empty()) throw SpeechError(5, "quorp", "No installed voice is named " + settings_.QuorpVoice);
    engine().setVoice(voices.front());
}

void VoiceEngine::ApplyRateVolume() {
    engine().setRate(settings_.RateValue);
    engine().setVolume(settings_.VolumeLevel);
}

void VoiceEngine::StopSpeech() {
    platform::SpeechEngine& e = engine();
    purging_ = true;
    try {
        e.speak("", platform::SpeakPurge);
        // Events run before each question, so the end of the stream just cut off arrives inside the wait
        // (while Purging holds), never after whatever the caller does next. Only those already waiting:
        // the question itself blocks while the engine is busy, and an idle engine answers at once. A handler
        // that runs here may release or replace the engine: ask afresh each time.
        do {
            pump_.runPendingEvents();
        } while (engine_ && !engine_->waitUntilDone(10));
    } catch (...) {
        purging_ = false;
        throw;
    }
    purging_ = false;
}

void VoiceEngine::SpeakAsync(const std::string& text, int flags) {
    spokenText_ = text;
    engine().speak(spokenText_, flags);
}

void VoiceEngine::WaitUntilSpoken(int pollMs) {
    for (;;) {
        pump_.pumpEvents();
        if (engine().waitUntilDone(pollMs)) return;
    }
}

bool VoiceEngine::IsIdle() {
    return engine().waitUntilDone(0);
}

bool VoiceEngine::WaitUntilDone(int timeoutMs) {
    return engine().waitUntilDone(timeoutMs);
}

std::vector<std::string> VoiceEngine::InstalledVoices() {
    std::vector<std::string> descriptions;
    for (const auto& voice : engine().getVoices("", ""))
        descriptions.push_back(voice.description);
    return descriptions;
}

bool VoiceEngine::IsMicrosoftVoice() const {
    return settings_.QuorpVoice.compare(0, 9, "Microsoft") == 0;
}

std::string VoiceEngine::WrapPitch(const std::string& text, const std::string& pitchText) {
    return "<pitch middle=\"" + pitchText + "\">" + text + "</pitch>";
}

} // namespace quorp::speech
