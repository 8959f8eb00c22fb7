// The markup editor's phrases as the real engine makes them heard: each choice changes the sound itself
// (its length, loudness or pitch), measured on the samples espeak-ng synthesises for the engine, and a
// conversion's phone symbols pronounce a word as the engine said it.
#include "speech/MarkupPhrase.h"
#include "speech/PhoneSet.h"
#include "speech/SapiMarkup.h"
#include "speech/VoiceEngine.h"
#include "speech/espeak/EspeakLibrary.h"
#include "speech/espeak/EspeakSpeechEngine.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

namespace quorp::speech {
namespace {

using platform::espeak::EspeakLibrary;
using platform::espeak::SynthMark;

// What one utterance sounds like.
struct Heard {
    double seconds = 0;      // from the first to the last audible sample
    double loudness = 0;     // root mean square of the audible frames
    double pitchHz = 0;      // median fundamental frequency of the voiced frames
    std::vector<int> phones; // the US phones of its phoneme marks, silence left out
};

class Recording final : public platform::espeak::SynthSink {
public:
    bool onSynthesized(const std::int16_t* samples, std::size_t count,
                       const std::vector<SynthMark>& marks) override {
        pcm.insert(pcm.end(), samples, samples + count);
        for (const SynthMark& mark : marks)
            if (mark.kind == SynthMark::Kind::Phoneme) phonemes.push_back(mark.phoneme);
        return true;
    }
    std::vector<std::int16_t> pcm;
    std::vector<std::string> phonemes;
};

// Fundamental frequency of one frame by autocorrelation, 70..400 Hz; 0 when the frame is not voiced.
double framePitch(const std::int16_t* frame, std::size_t size, int rate) {
    const auto lagOf = [rate](double hz) { return static_cast<std::size_t>(rate / hz); };
    double energy = 0;
    for (std::size_t i = 0; i < size; ++i)
        energy += double(frame[i]) * frame[i];
    double best = 0;
    std::size_t bestLag = 0;
    for (std::size_t lag = lagOf(400); lag <= lagOf(70) && lag < size; ++lag) {
        double sum = 0;
        for (std::size_t i = 0; i + lag < size; ++i)
            sum += double(frame[i]) * frame[i + lag];
        if (sum > best) {
            best = sum;
            bestLag = lag;
        }
    }
    return bestLag > 0 && best > 0.5 * energy ? double(rate) / double(bestLag) : 0;
}

// Speaks a text as Speak sends it for a voice trusted with markup (inside the pitch element, at the
// engine's normal rate and volume) and listens to the result.
Heard hear(const std::string& phrase) {
    EspeakLibrary& library = EspeakLibrary::open("");
    const EspeakInput input = translateMarkup(VoiceEngine::WrapPitch(phrase, "1"), {0, 100});
    Recording recording;
    EXPECT_TRUE(library.synthesize(
        {input.text, input.markup, library.defaultVoiceId(), wordsPerMinute(0), espeakVolume(100)},
        recording));
    const int rate = library.sampleRate();
    const std::vector<std::int16_t>& pcm = recording.pcm;

    Heard heard;
    constexpr int Audible = 300;
    const auto first =
        std::find_if(pcm.begin(), pcm.end(), [](std::int16_t s) { return std::abs(s) > Audible; });
    const auto last =
        std::find_if(pcm.rbegin(), pcm.rend(), [](std::int16_t s) { return std::abs(s) > Audible; });
    if (first != pcm.end()) heard.seconds = double(std::distance(first, last.base())) / rate;

    const std::size_t frame = static_cast<std::size_t>(rate / 25); // 40 ms
    double squares = 0;
    std::size_t counted = 0;
    std::vector<double> pitches;
    for (std::size_t at = 0; at + frame <= pcm.size(); at += frame / 2) {
        double sum = 0;
        for (std::size_t i = at; i < at + frame; ++i)
            sum += double(pcm[i]) * pcm[i];
        if (std::sqrt(sum / double(frame)) < 500) continue; // silence between words
        squares += sum;
        counted += frame;
        if (const double hz = framePitch(&pcm[at], frame, rate); hz > 0) pitches.push_back(hz);
    }
    if (counted > 0) heard.loudness = std::sqrt(squares / double(counted));
    if (!pitches.empty()) {
        std::nth_element(pitches.begin(), pitches.begin() + long(pitches.size() / 2), pitches.end());
        heard.pitchHz = pitches[pitches.size() / 2];
    }
    for (const std::string& phoneme : recording.phonemes) {
        const PhoneList phones = phonesOfEspeakPhoneme(phoneme);
        for (int i = 0; i < phones.count; ++i)
            if (phones.ids[static_cast<std::size_t>(i)] != SilencePhoneId)
                heard.phones.push_back(phones.ids[static_cast<std::size_t>(i)]);
    }
    return heard;
}

MarkupChoices plain(const std::string& english) {
    MarkupChoices choices;
    choices.english = english;
    return choices;
}

TEST(MarkupHeard, EveryChoiceChangesWhatIsHeard) {
    const std::string text = "Good morning to you";
    const Heard base = hear(BuildMarkupPhrase(plain(text)));
    ASSERT_GT(base.seconds, 0.6);
    ASSERT_GT(base.pitchHz, 0);

    MarkupChoices quiet = plain(text), loud = plain(text);
    quiet.volume = 3;
    loud.volume = 10;
    const Heard q = hear(BuildMarkupPhrase(quiet)), l = hear(BuildMarkupPhrase(loud));

    MarkupChoices slow = plain(text), fast = plain(text);
    slow.rate = 1;
    fast.rate = 9;
    const Heard s = hear(BuildMarkupPhrase(slow)), f = hear(BuildMarkupPhrase(fast));

    MarkupChoices low = plain(text), high = plain(text);
    low.pitch = 5;
    high.pitch = 45;
    const Heard lo = hear(BuildMarkupPhrase(low)), hi = hear(BuildMarkupPhrase(high));

    MarkupChoices spelt = plain("word");
    spelt.spellOnly = true;
    const Heard word = hear(BuildMarkupPhrase(plain("word"))), letters = hear(BuildMarkupPhrase(spelt));

    MarkupChoices respelt = plain("hi");
    respelt.usePhonemes = true;
    respelt.phonemes = "h eh 1 l ow & w er 1 l d";
    const Heard hi2 = hear(BuildMarkupPhrase(plain("hi"))), helloWorld = hear(BuildMarkupPhrase(respelt));

    MarkupChoices emphasised = plain(text);
    emphasised.emphasis = true;
    const Heard e = hear(BuildMarkupPhrase(emphasised));

    std::printf(
        "base %.2fs rms %.0f %.0fHz | vol3 rms %.0f vol10 rms %.0f | rate1 %.2fs rate9 %.2fs | "
        "pitch5 %.0fHz pitch45 %.0fHz | word %.2fs spelt %.2fs | hi %.2fs as hello world %.2fs | emph %.2fs "
        "rms %.0f %.0fHz\n",
        base.seconds, base.loudness, base.pitchHz, q.loudness, l.loudness, s.seconds, f.seconds, lo.pitchHz,
        hi.pitchHz, word.seconds, letters.seconds, hi2.seconds, helloWorld.seconds, e.seconds, e.loudness,
        e.pitchHz);

    EXPECT_LT(q.loudness, 0.5 * l.loudness) << "volume";
    EXPECT_GT(s.seconds, 1.5 * f.seconds) << "rate";
    EXPECT_GT(hi.pitchHz, 1.3 * lo.pitchHz) << "pitch";
    EXPECT_GT(letters.seconds, 1.6 * word.seconds) << "spelling";
    EXPECT_GT(helloWorld.seconds, 1.5 * hi2.seconds) << "pronunciation";
    EXPECT_GT(e.seconds, 1.15 * base.seconds) << "emphasis";
    EXPECT_GT(e.loudness, 1.15 * base.loudness) << "emphasis";
}

// The sounds among the phones heard (stress marks and boundaries left out).
std::vector<int> sounds(const std::vector<int>& phones) {
    std::vector<int> out;
    std::copy_if(phones.begin(), phones.end(), std::back_inserter(out),
                 [](int id) { return id >= FirstSoundPhoneId; });
    return out;
}

// Collects an utterance's phoneme events as the markup editor's conversion does.
class Conversion final : public platform::SpeechEvents {
public:
    void onStartStream() override {}
    void onWord(int, int) override {}
    void onPhoneme(int phoneId) override { CapturePhoneme(phoneId, captured, true); }
    void onViseme(int) override {}
    void onEndStream() override { ended = true; }
    std::string captured;
    bool ended = false;
};

// Lets the engine say a text as Speak sends it and collects its phonemes as a conversion does; "" when the
// engine raised no phoneme but silence.
std::string convert(platform::SpeechEngine& engine, const std::string& text) {
    Conversion conversion;
    engine.setEventSink(&conversion);
    engine.speak(VoiceEngine::WrapPitch(text, "1"), platform::SpeakAsync);
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        QTimer wake;
        wake.start(20);
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        const auto waited = std::chrono::steady_clock::now() - start;
        if (conversion.ended || waited > std::chrono::seconds(20)) break;
        if (engine.waitUntilDone(0) && waited > std::chrono::milliseconds(300)) break; // nothing to say
    }
    engine.setEventSink(nullptr);
    return conversion.captured;
}

TEST(MarkupHeard, ConvertedPhonemesPronounceAnotherWordAsTheEngineSaidTheFirst) {
    platform::EspeakSpeechEngineFactory factory({.dataPath = "", .sound = false});
    const auto engine = factory.create();
    EXPECT_EQ(convert(*engine, ""), "") << "an empty text gives no phonemes";
    const std::string captured = convert(*engine, "hello");
    ASSERT_FALSE(captured.empty());

    MarkupChoices pronounced = plain("world");
    pronounced.usePhonemes = true;
    pronounced.phonemes = captured;
    const Heard hello = hear("hello"), world = hear("world"), said = hear(BuildMarkupPhrase(pronounced));
    std::printf("captured \"%s\": hello %.2fs, world %.2fs, pronounced %.2fs\n", captured.c_str(),
                hello.seconds, world.seconds, said.seconds);
    EXPECT_EQ(sounds(said.phones), sounds(hello.phones));
    EXPECT_NE(sounds(said.phones), sounds(world.phones));
    EXPECT_GT(said.loudness, 0);
}

} // namespace
} // namespace quorp::speech
