// The espeak-ng engine's latencies and cost, with espeak-ng's own synthesis measured in the same run as the
// reference. Plays through the sound server when there is one (PULSE_SERVER), silently otherwise.
//
//   speak_to_stream_start   speak() until StartStream runs on the event thread; the player has opened the
//                           sound server's stream and handed it the first samples just before posting it
//   speak_to_first_viseme   speak() until the first Viseme runs
//   speak_to_first_sound_viseme  ... the first Viseme of a sound (not silence): due when that sound is
//                           heard (the silence espeak-ng starts an utterance with is not played)
//   synthesis_first_chunk   espeak-ng alone: from its Synth call to the first block of samples (reference)
//   word_timing             how far each Word event runs from when its sound is due: the event's time since
//                           StartStream against the word's place in the synthesised sound, counted from
//                           its first sound
//   cpu_per_speech_second   process CPU time spent per second of speech (synthesis, playback, events)
#include "speech/SapiMarkup.h"
#include "speech/espeak/EspeakLibrary.h"
#include "speech/espeak/EspeakSpeechEngine.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

using namespace quorp;
using Clock = std::chrono::steady_clock;

namespace {

struct Sink final : platform::SpeechEvents {
    void onStartStream() override { start = Clock::now(); }
    void onWord(int, int) override { words.push_back(Clock::now()); }
    void onPhoneme(int) override {}
    void onViseme(int id) override {
        if (firstViseme == Clock::time_point{}) firstViseme = Clock::now();
        if (id != 0 && firstSound == Clock::time_point{}) firstSound = Clock::now();
    }
    void onEndStream() override { end = Clock::now(); }
    void reset() { *this = Sink(); }
    Clock::time_point start, firstViseme, firstSound, end;
    std::vector<Clock::time_point> words;
};

void pumpUntil(const std::function<bool()>& done) {
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    while (!done() && Clock::now() < deadline) {
        QTimer wake;
        wake.setSingleShot(true);
        wake.start(20);
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}

double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The reference: espeak-ng's own time to its first samples, measured first.
double synthesisMedianMs = 0;

platform::EspeakSpeechEngineFactory& factory() {
    static platform::EspeakSpeechEngineFactory engines;
    return engines;
}

const std::string Word = "<pitch middle=\"1\">map</pitch>";
const std::string Sentence = "<pitch middle=\"1\">One, two, three, four, five, six, seven, eight.</pitch>";

// Time from speak() to the event `seen` notes.
void speakToEvent(benchmark::State& state, Clock::time_point Sink::*seen, const std::string& text = Word,
                  int flags = platform::SpeakAsync) {
    auto engine = factory().create();
    Sink sink;
    engine->setEventSink(&sink);
    std::vector<double> samples;
    for (auto _ : state) {
        sink.reset();
        const auto begin = Clock::now();
        engine->speak(text, flags | platform::SpeakPurge);
        pumpUntil([&] { return sink.*seen != Clock::time_point{}; });
        const double elapsed = ms(sink.*seen - begin);
        samples.push_back(elapsed);
        state.SetIterationTime(elapsed / 1000.0);
        engine->speak("", platform::SpeakPurge);
        pumpUntil([&] { return engine->waitUntilDone(0); });
    }
    engine->setEventSink(nullptr);
    state.counters["median_ms"] = median(samples);
    if (synthesisMedianMs > 0) state.counters["x_synthesis"] = median(samples) / synthesisMedianMs;
}

void speak_to_stream_start(benchmark::State& state) {
    speakToEvent(state, &Sink::start);
}
void speak_to_first_viseme(benchmark::State& state) {
    speakToEvent(state, &Sink::firstViseme);
}
void speak_to_first_sound_viseme(benchmark::State& state) {
    speakToEvent(state, &Sink::firstSound);
}
// The same word read literally: espeak-ng starts it without the lead-in silence of the pitch element.
void speak_to_first_viseme_literal(benchmark::State& state) {
    speakToEvent(state, &Sink::firstViseme, "map", platform::SpeakAsync | platform::SpeakIsNotXml);
}

class FirstChunk final : public platform::espeak::SynthSink {
public:
    bool onSynthesized(const std::int16_t*, std::size_t count,
                       const std::vector<platform::espeak::SynthMark>&) override {
        if (count > 0 && at == Clock::time_point{}) at = Clock::now();
        return count == 0;
    }
    Clock::time_point at;
};

void synthesis_first_chunk(benchmark::State& state) {
    factory().create(); // brings espeak-ng up
    auto& library = platform::espeak::EspeakLibrary::open("");
    const speech::EspeakInput input = speech::translateMarkup(Word, {});
    const platform::espeak::SynthRequest request{input.text, input.markup, library.defaultVoiceId(), 175,
                                                 100};
    std::vector<double> samples;
    for (auto _ : state) {
        FirstChunk sink;
        const auto begin = Clock::now();
        library.synthesize(request, sink);
        const double elapsed = ms(sink.at - begin);
        samples.push_back(elapsed);
        state.SetIterationTime(elapsed / 1000.0);
    }
    synthesisMedianMs = median(samples);
    state.counters["median_ms"] = synthesisMedianMs;
}

// Where each word's sound lies in the utterance, as espeak-ng synthesises it, and where its first sound is.
class WordPlaces final : public platform::espeak::SynthSink {
public:
    explicit WordPlaces(int rate) : rate_(rate) {}
    bool onSynthesized(const std::int16_t* samples, std::size_t count,
                       const std::vector<platform::espeak::SynthMark>& marks) override {
        for (const auto& mark : marks)
            if (mark.kind == platform::espeak::SynthMark::Kind::Word)
                seconds.push_back(static_cast<double>(mark.sample) / rate_);
        for (std::size_t i = 0; i < count && firstSound < 0; ++i)
            if (samples[i] != 0) firstSound = static_cast<double>(received + i) / rate_;
        received += count;
        return true;
    }
    std::vector<double> seconds;
    double firstSound = -1;

private:
    int rate_;
    std::size_t received = 0;
};

void word_timing(benchmark::State& state) {
    auto engine = factory().create();
    auto& library = platform::espeak::EspeakLibrary::open("");
    const speech::EspeakInput input = speech::translateMarkup(Sentence, {});
    WordPlaces places(library.sampleRate());
    library.synthesize({input.text, input.markup, library.defaultVoiceId(), 175, 100}, places);

    Sink sink;
    engine->setEventSink(&sink);
    std::vector<double> lags;
    for (auto _ : state) {
        sink.reset();
        engine->speak(Sentence, platform::SpeakAsync);
        pumpUntil([&] { return sink.end != Clock::time_point{}; });
        for (std::size_t i = 0; i < sink.words.size() && i < places.seconds.size(); ++i)
            lags.push_back(ms(sink.words[i] - sink.start) -
                           std::max(0.0, places.seconds[i] - places.firstSound) * 1000.0);
    }
    engine->setEventSink(nullptr);
    std::sort(lags.begin(), lags.end());
    state.counters["lag_median_ms"] = median(lags);
    state.counters["lag_min_ms"] = lags.empty() ? 0 : lags.front();
    state.counters["lag_max_ms"] = lags.empty() ? 0 : lags.back();
}

double processCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

void cpu_per_speech_second(benchmark::State& state) {
    auto engine = factory().create();
    Sink sink;
    engine->setEventSink(&sink);
    double cpu = 0, speech = 0;
    for (auto _ : state) {
        sink.reset();
        const double before = processCpuSeconds();
        engine->speak(Sentence, platform::SpeakAsync);
        pumpUntil([&] { return sink.end != Clock::time_point{}; });
        cpu += processCpuSeconds() - before;
        speech += std::chrono::duration<double>(sink.end - sink.start).count();
    }
    engine->setEventSink(nullptr);
    state.counters["cpu_ms_per_speech_s"] = speech > 0 ? cpu * 1000.0 / speech : 0;
}

} // namespace

BENCHMARK(synthesis_first_chunk)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK(speak_to_stream_start)->UseManualTime()->Iterations(60)->Unit(benchmark::kMillisecond);
BENCHMARK(speak_to_first_viseme)->UseManualTime()->Iterations(60)->Unit(benchmark::kMillisecond);
BENCHMARK(speak_to_first_sound_viseme)->UseManualTime()->Iterations(60)->Unit(benchmark::kMillisecond);
BENCHMARK(speak_to_first_viseme_literal)->UseManualTime()->Iterations(60)->Unit(benchmark::kMillisecond);
BENCHMARK(word_timing)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(cpu_per_speech_second)->Iterations(3)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
