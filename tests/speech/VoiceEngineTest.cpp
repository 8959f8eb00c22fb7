#include "speech/VoiceEngine.h"

#include "tests/support/FakeSpeechEngine.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace quorp;
using quorp::testing::FakeSpeechEngineFactory;
using quorp::testing::FakeSpeechEvent;
using quorp::testing::FakeSpeechState;
using Kind = FakeSpeechEvent::Kind;
using Op = FakeSpeechState::Operation;

namespace {

// Lets the fake engine's queued events run, as the event loop lets the real engine's run.
struct DeliveringPump final : platform::EventPump {
    explicit DeliveringPump(FakeSpeechState& state_) : state(state_) {}
    FakeSpeechState& state;
    int pumps = 0;                  // every time events were let run
    int blocking = 0;               // of them, the times that may have waited for an event
    std::function<void()> alsoRuns; // a handler whose event was already waiting: runs once, first
    void pumpEvents() override {
        ++blocking;
        runPendingEvents();
    }
    void runPendingEvents() override {
        ++pumps;
        if (alsoRuns) std::exchange(alsoRuns, nullptr)();
        state.deliverEvents();
    }
};

// Records each event with whether a purge was under way when it arrived.
struct Recorder final : platform::SpeechEvents {
    const speech::VoiceEngine* voice = nullptr;
    std::vector<std::pair<Kind, bool>> seen;
    void record(Kind kind) { seen.emplace_back(kind, voice->Purging()); }
    void onStartStream() override { record(Kind::StartStream); }
    void onWord(int, int) override { record(Kind::Word); }
    void onPhoneme(int) override { record(Kind::Phoneme); }
    void onViseme(int) override { record(Kind::Viseme); }
    void onEndStream() override { record(Kind::EndStream); }
};

class VoiceEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        recorder.voice = &voice;
        voice.InitVoice();
        state.calls.clear();
        pump.pumps = pump.blocking = 0;
    }
    FakeSpeechEngineFactory factory;
    FakeSpeechState& state = factory.state();
    DeliveringPump pump{state};
    settings::Settings settings;
    Recorder recorder;
    speech::VoiceEngine voice{factory, pump, settings, recorder};
};

} // namespace

TEST_F(VoiceEngineTest, StoppingWithNothingQueuedLetsEventsRunOnceAndPollsOnce) {
    voice.StopSpeech();
    const std::vector<FakeSpeechState::Call> expected = {
        {Op::Speak, "", platform::SpeakPurge},
        {Op::WaitUntilDone, "", 10},
    };
    EXPECT_EQ(state.calls, expected);
    EXPECT_EQ(pump.pumps, 1);
    EXPECT_EQ(pump.blocking, 0); // the engine's poll is the wait; an idle engine makes none
    EXPECT_FALSE(voice.Purging());
}

TEST_F(VoiceEngineTest, AFailingSpeakCuttingIntoAPlayingOneFindsTheOldStreamAlreadyEnded) {
    voice.SpeakAsync("Hello there", platform::SpeakAsync);
    state.deliverEvents(2); // the stream has started and its first word is shown
    ASSERT_TRUE(state.streamOpen);

    voice.StopSpeech();
    // The end of the cut stream has run before StopSpeech returned, so it cannot come after the failure
    // below and undo what the failure shows.
    EXPECT_EQ(recorder.seen.back(), std::make_pair(Kind::EndStream, true));
    EXPECT_FALSE(state.streamOpen);

    state.failOn(Op::Speak, platform::SpeechError(-2147200966, "fake", "Markup is not valid"), 1);
    EXPECT_THROW(voice.SpeakAsync("<bogus>", platform::SpeakAsync), platform::SpeechError);
    const auto seenBefore = recorder.seen.size();
    pump.pumpEvents();
    EXPECT_EQ(recorder.seen.size(), seenBefore); // nothing left to arrive
}

TEST_F(VoiceEngineTest, PurgingHoldsExactlyWhileStopSpeechWaits) {
    // An utterance that cuts in from a handler running inside another's wait: the cut stream's end comes
    // during the purge, the new stream's events after it.
    voice.SpeakAsync("first words", platform::SpeakAsync);
    state.deliverEvents(1);
    pump.alsoRuns = [&] {
        voice.StopSpeech();
        voice.SpeakAsync("second", platform::SpeakAsync);
    };
    voice.WaitUntilSpoken(10);
    pump.pumpEvents();
    const std::vector<std::pair<Kind, bool>> expected = {
        {Kind::StartStream, false}, {Kind::EndStream, true}, // the first stream, cut
        {Kind::StartStream, false}, {Kind::Word, false},     {Kind::EndStream, false},
    };
    EXPECT_EQ(recorder.seen, expected);
    EXPECT_FALSE(voice.Purging());

    // A purge that fails leaves no purge behind.
    state.failOn(Op::Speak, platform::SpeechError(-1, "fake", "gone"), 1);
    EXPECT_THROW(voice.StopSpeech(), platform::SpeechError);
    EXPECT_FALSE(voice.Purging());
}

TEST_F(VoiceEngineTest, AnEngineReleasedWhileStopSpeechWaitsEndsTheWait) {
    pump.alsoRuns = [&] { voice.Release(); }; // the goodbye releases the engine under the wait
    voice.StopSpeech();
    EXPECT_FALSE(voice.hasEngine());
    EXPECT_FALSE(voice.Purging());
    EXPECT_EQ(pump.pumps, 1);
}
