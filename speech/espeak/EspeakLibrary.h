#pragma once
#include "platform/SpeechEngine.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace quorp::platform::espeak {

// What one espeak-ng phoneme or word event said, in espeak-ng's own terms.
struct SynthMark {
    enum class Kind { Word, Phoneme };
    Kind kind = Kind::Word;
    int textPosition = 0; // words: 1-based code point in the text given to espeak-ng
    int length = 0;       // words: code points
    std::string phoneme;  // phonemes: espeak-ng's mnemonic
    std::size_t sample = 0;
};

// Receives one text's synthesis as it is produced; returning false stops the synthesis.
class SynthSink {
public:
    virtual ~SynthSink() = default;
    virtual bool onSynthesized(const std::int16_t* samples, std::size_t count,
                               const std::vector<SynthMark>& marks) = 0;
};

struct SynthRequest {
    std::string text; // UTF-8
    bool markup = false;
    std::string voiceId;
    int wordsPerMinute = 175;
    int volume = 100;
};

// espeak-ng keeps all of its state in process globals and its calls are not re-entrant, so the library is
// brought up once per process and every call goes through this one gate, whichever engine makes it. It is
// never torn down: engines come and go over the program's life, the library stays.
class EspeakLibrary {
public:
    // The process's library, brought up on first use from `dataPath` (empty: the installed voice data) and
    // warmed up with a first synthesis. Throws SpeechError when espeak-ng or its voice data are missing; a
    // later call tries again.
    static EspeakLibrary& open(const std::string& dataPath);

    int sampleRate() const { return sampleRate_; }
    // Every installed voice, sorted by name; id is espeak-ng's voice identifier.
    const std::vector<VoiceToken>& voices() const { return voices_; }
    // The US English voice, or the first voice when there is none.
    const std::string& defaultVoiceId() const { return defaultVoiceId_; }

    // Synthesises one text on the calling thread, feeding `sink`; other callers wait meanwhile. Returns
    // false when espeak-ng failed.
    bool synthesize(const SynthRequest& request, SynthSink& sink);

private:
    EspeakLibrary() = default;
    void bringUp(const std::string& dataPath);
    struct Callback; // espeak-ng's synthesis callback, which feeds sink_

    std::mutex mutex_;
    bool up_ = false;
    int sampleRate_ = 0;
    std::vector<VoiceToken> voices_;
    std::string defaultVoiceId_;
    std::string currentVoiceId_;
    SynthSink* sink_ = nullptr;
    std::vector<SynthMark> marks_;
};

} // namespace quorp::platform::espeak
