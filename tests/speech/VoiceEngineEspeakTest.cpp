// The engine binding's waits over the real espeak-ng engine and the Qt event pump, as the program runs them.
#include "platform/qt/QtEventPump.h"
#include "speech/VoiceEngine.h"
#include "speech/espeak/EspeakSpeechEngine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

using namespace quorp;

namespace {

// Each event with whether a purge was under way when it arrived.
struct Recorder final : platform::SpeechEvents {
    enum Kind { Start, Word, Phoneme, Viseme, End };
    const speech::VoiceEngine* voice = nullptr;
    std::vector<std::pair<Kind, bool>> seen;
    void record(Kind kind) { seen.emplace_back(kind, voice->Purging()); }
    void onStartStream() override { record(Start); }
    void onWord(int, int) override { record(Word); }
    void onPhoneme(int) override { record(Phoneme); }
    void onViseme(int) override { record(Viseme); }
    void onEndStream() override { record(End); }
    int count(Kind kind) const {
        int n = 0;
        for (const auto& event : seen)
            n += event.first == kind;
        return n;
    }
};

} // namespace

TEST(VoiceEngineOnEspeak, StopSpeechReturnsWithTheCutStreamEndedAndTheNextOneWhole) {
    platform::EspeakSpeechEngineFactory factory;
    platform::QtEventPump pump;
    settings::Settings settings;
    Recorder recorder;
    speech::VoiceEngine voice(factory, pump, settings, recorder);
    recorder.voice = &voice;
    voice.InitVoice();
    ASSERT_TRUE(voice.hasEngine());

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    voice.SpeakAsync(
        "This sentence goes on for a good few seconds, so that it is cut off well before its end.",
        platform::SpeakAsync | platform::SpeakIsNotXml);
    while (recorder.count(Recorder::Word) < 2 && std::chrono::steady_clock::now() < deadline)
        pump.pumpEvents();
    ASSERT_GE(recorder.count(Recorder::Word), 2);

    voice.StopSpeech();
    // Whatever the caller does next (a failing speak shows the sick picture) comes after this end.
    ASSERT_FALSE(recorder.seen.empty());
    EXPECT_EQ(recorder.seen.back(), std::make_pair(Recorder::End, true));
    EXPECT_FALSE(voice.Purging());

    voice.SpeakAsync("Next.", platform::SpeakAsync | platform::SpeakIsNotXml);
    voice.WaitUntilSpoken(10);
    while (recorder.count(Recorder::End) < 2 && std::chrono::steady_clock::now() < deadline)
        pump.pumpEvents();
    EXPECT_EQ(recorder.count(Recorder::Start), 2);
    EXPECT_EQ(recorder.count(Recorder::End), 2);
    EXPECT_EQ(recorder.seen.back(), std::make_pair(Recorder::End, false));
}
