#pragma once
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace quorp::platform {

// An error raised by the speech engine; number and source end up in the error log.
struct SpeechError : std::runtime_error {
    SpeechError(long number_, std::string source_, const std::string& description)
        : std::runtime_error(description), number(number_), source(std::move(source_)) {}
    long number;
    std::string source;
};

struct VoiceToken {
    std::string id;          // what the engine needs to select the voice
    std::string name;        // the Name attribute; selection matches it exactly
    std::string language;    // Language attribute, hexadecimal locale ids ("409" = US English), ";"-separated
    std::string description; // what the user sees; equal to name
};

// Receives the engine's events on the event thread, in stream order.
class SpeechEvents {
public:
    virtual ~SpeechEvents() = default;
    virtual void onStartStream() = 0;
    virtual void onWord(int characterPosition, int length) = 0; // 0-based, in the text exactly as sent
    virtual void onPhoneme(int phoneId) = 0;                    // US-English phone set, 1..49
    virtual void onViseme(int visemeId) = 0;                    // 0..21
    virtual void onEndStream() = 0;
};

// Flags of speak(), as the program uses them.
enum SpeakFlags : int {
    SpeakAsync = 1,     // returns at once; markup in the text is honoured
    SpeakPurge = 2,     // drop everything queued or playing
    SpeakIsNotXml = 16, // read the text literally
    // Markup the engine cannot follow raises SpeechError. Without it such markup never fails: a "<" that
    // begins no tag is read as text, an unknown or faulty element is dropped and its content spoken.
    SpeakMarkupStrictly = 1 << 16,
};

// One instance of a text-to-speech engine.
class SpeechEngine {
public:
    virtual ~SpeechEngine() = default;
    // Voices whose attributes all match `required` ("Name=..." or empty), those that also match
    // `optional` ("Language=409" or empty) first; otherwise in the engine's stable order.
    virtual std::vector<VoiceToken> getVoices(const std::string& required, const std::string& optional) = 0;
    virtual void setVoice(const VoiceToken& voice) = 0;
    virtual void setRate(int rate) = 0;     // -10..10, 0 is the engine's normal speed
    virtual void setVolume(int volume) = 0; // 0..100
    // Throws SpeechError when the text cannot be spoken (markup the engine cannot parse, with
    // SpeakMarkupStrictly).
    virtual void speak(const std::string& text, int flags) = 0;
    // True when nothing is left to speak; blocks at most timeoutMs.
    virtual bool waitUntilDone(int timeoutMs) = 0;
    virtual void setEventSink(SpeechEvents* sink) = 0;
};

// Creates engines; throws SpeechError when no engine is installed.
class SpeechEngineFactory {
public:
    virtual ~SpeechEngineFactory() = default;
    virtual std::unique_ptr<SpeechEngine> create() = 0;
};

} // namespace quorp::platform
