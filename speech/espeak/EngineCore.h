#pragma once
#include "speech/SapiMarkup.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace quorp::platform::espeak {

// One event for the program, due when the sample at `sample` is heard.
struct EngineEvent {
    enum class Kind { Word, Phoneme, Viseme };
    Kind kind = Kind::Word;
    int first = 0;  // word position, phone id or viseme id
    int second = 0; // word length
    std::size_t sample = 0;
};

// One speak() call, from its queueing until its EndStream.
struct Utterance {
    std::uint64_t generation = 0;
    speech::EspeakInput input;
    std::string voiceId;
    int wordsPerMinute = 175;
    int volume = 100;

    // Guarded by Core::mutex.
    std::vector<std::int16_t> pcm;
    std::vector<EngineEvent> events; // in order of sample
    bool synthesisStarted = false;
    bool synthesized = false;
    bool cancelled = false;
    std::size_t heard = 0; // samples played so far
};

// What the engine, its synthesis thread and its audio thread share.
struct Core {
    std::mutex mutex;
    std::condition_variable idle;      // the queue became empty
    std::condition_variable synthesis; // work for the synthesis thread, or room to synthesise ahead
    std::deque<std::shared_ptr<Utterance>> queue; // the front one is being played
    bool stopping = false;
    // Raised by every purge; events of earlier generations still on their way are dropped.
    std::atomic<std::uint64_t> generation{0};
    int sampleRate = 22050;
};

} // namespace quorp::platform::espeak
