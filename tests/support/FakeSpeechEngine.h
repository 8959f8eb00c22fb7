#pragma once
#include "platform/SpeechEngine.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quorp::testing {

using platform::SpeechError;
using platform::SpeechEvents;
using platform::VoiceToken;

// One event a fake engine hands to its sink.
struct FakeSpeechEvent {
    enum class Kind { StartStream, Word, Phoneme, Viseme, EndStream };
    Kind kind = Kind::StartStream;
    int first = 0;  // word position, phone id or viseme id
    int second = 0; // word length
    bool operator==(const FakeSpeechEvent&) const = default;
};

// What the fake engines of one factory share: how they behave, what was asked of them, and the events
// they have queued. Tests arrange it before and read it after.
struct FakeSpeechState {
    enum class Operation {
        Create,
        GetVoices,
        SetVoice,
        SetRate,
        SetVolume,
        Speak,
        WaitUntilDone,
        SetEventSink
    };

    struct Call {
        Operation operation;
        std::string text; // speak: the text; getVoices: required + "|" + optional; setVoice: the voice's id
        int value = 0;    // speak: flags; setRate, setVolume: the value; waitUntilDone: the timeout
        bool operator==(const Call&) const = default;
    };

    // --- Behaviour
    std::vector<VoiceToken> voices = defaultVoices();
    // waitUntilDone answers false this many times after each speak of a text, then true; UntilFinished: until
    // the test calls finishSpeaking() or a purge cuts the utterance off.
    static constexpr int UntilFinished = -1;
    int pollsPerUtterance = 0;
    // The events a speak queues (purges are handled apart). By default a whole stream: StartStream, a Word
    // for every blank-separated piece of the text, EndStream.
    std::function<std::vector<FakeSpeechEvent>(const std::string& text, int flags)> script = wholeStream;

    // Makes `operation` throw `error`, `times` times (negative: every time). Create's error stands for an
    // engine that is not installed.
    void failOn(Operation operation, SpeechError error, int times = -1);
    // Takes back what failOn and rejectTexts arranged.
    void clearFaults() {
        faults.clear();
        rejected.reset();
    }
    // Makes speak throw `error` for every text that holds `fragment`, as the real engine rejects markup it
    // cannot parse; a purge still goes through. An empty fragment rejects every text, the empty one too.
    void rejectTexts(std::string fragment, SpeechError error) {
        rejected.emplace(std::move(fragment), std::move(error));
    }
    // The latest engine speaks from now on, as if an utterance had begun that never ends by itself, until
    // finishSpeaking() or a purge.
    void keepSpeaking() { speakingUntilFinished = true; }
    // Whatever the latest engine was saying is over: waitUntilDone answers true (queued events stay queued).
    void finishSpeaking() {
        speakingUntilFinished = false;
        remainingPolls = 0;
    }

    // --- Record
    std::vector<Call> calls;
    // Every text an engine of the factory took to say (not failed, not rejected, not a bare purge), in order;
    // kept when the engine is released.
    std::vector<std::string> spoken;
    int created = 0;
    int destroyed = 0;
    // The properties the latest engine holds.
    std::optional<VoiceToken> voice;
    int rate = 0;
    int volume = 100;

    // --- Events
    std::deque<FakeSpeechEvent> pending;
    // Hands up to `count` queued events to the sink of the latest engine, in order; returns how many.
    int deliverEvents(int count = 1 << 30);
    // Whether the latest engine still has something to say.
    bool speaking() const { return remainingPolls > 0 || speakingUntilFinished; }

    static std::vector<VoiceToken> defaultVoices();
    static std::vector<FakeSpeechEvent> wholeStream(const std::string& text, int flags);

    // Bookkeeping of the engines (not for tests to set).
    void maybeFail(Operation operation);
    SpeechEvents* sink = nullptr;
    const void* sinkOwner = nullptr;
    int remainingPolls = 0;
    bool speakingUntilFinished = false;
    bool streamOpen = false; // a StartStream has been delivered and its EndStream not yet

private:
    struct Fault {
        SpeechError error;
        int times;
    };
    std::map<Operation, Fault> faults;
    std::optional<std::pair<std::string, SpeechError>> rejected;
    friend class FakeSpeechEngine;
};

// A speech engine that records what it is asked and says what its state's script tells it to.
class FakeSpeechEngine final : public platform::SpeechEngine {
public:
    explicit FakeSpeechEngine(std::shared_ptr<FakeSpeechState> state);
    ~FakeSpeechEngine() override;

    std::vector<VoiceToken> getVoices(const std::string& required, const std::string& optional) override;
    void setVoice(const VoiceToken& voice) override;
    void setRate(int rate) override;
    void setVolume(int volume) override;
    void speak(const std::string& text, int flags) override;
    bool waitUntilDone(int timeoutMs) override;
    void setEventSink(SpeechEvents* sink) override;

private:
    std::shared_ptr<FakeSpeechState> state_;
};

class FakeSpeechEngineFactory final : public platform::SpeechEngineFactory {
public:
    FakeSpeechEngineFactory() : state_(std::make_shared<FakeSpeechState>()) {}
    // Throws what failOn(Create, ...) arranged, as a factory with no engine installed does.
    std::unique_ptr<platform::SpeechEngine> create() override;
    FakeSpeechState& state() { return *state_; }

    // The error of a missing engine, for failOn(Create, ...).
    static SpeechError notInstalled() {
        return SpeechError(-2147221164, "fake", "No speech engine is installed");
    }

private:
    std::shared_ptr<FakeSpeechState> state_;
};

} // namespace quorp::testing
