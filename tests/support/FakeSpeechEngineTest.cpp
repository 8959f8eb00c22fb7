/*
 * Tests the fake speech engine through the SpeechEngine interface. A Recorder sink turns each
 * callback back into a FakeSpeechEvent so delivered events compare directly with scripts. The
 * fixture creates one engine and registers the recorder, so each fixture test's calls begin with
 * Create and SetEventSink. Tests arrange the shared state (polls, scripts, faults, rejections),
 * drive the engine, then read the state's record.
 */
#include "tests/support/FakeSpeechEngine.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

using namespace quorp::platform;
using namespace quorp::testing;
using Kind = FakeSpeechEvent::Kind;
using Op = FakeSpeechState::Operation;

namespace {

struct Recorder final : SpeechEvents {
    void onStartStream() override { events.push_back({Kind::StartStream, 0, 0}); }
    void onWord(int p, int l) override { events.push_back({Kind::Word, p, l}); }
    void onPhoneme(int id) override { events.push_back({Kind::Phoneme, id, 0}); }
    void onViseme(int id) override { events.push_back({Kind::Viseme, id, 0}); }
    void onEndStream() override { events.push_back({Kind::EndStream, 0, 0}); }
    std::vector<FakeSpeechEvent> events;
};

class FakeEngine : public ::testing::Test {
protected:
    void SetUp() override {
        engine = factory.create();
        engine->setEventSink(&recorder);
    }
    FakeSpeechEngineFactory factory;
    // Declared after `factory` so the factory exists before the reference is taken. It stays valid
    // when a test replaces `engine`.
    FakeSpeechState& state = factory.state();
    std::unique_ptr<SpeechEngine> engine;
    Recorder recorder;
};

} // namespace

TEST_F(FakeEngine, RecordsEveryCallInOrder) {
    engine->setRate(3);
    engine->setVolume(40);
    // The Name narrows the four default voices to one; Language=409 is optional and only orders.
    const auto voices = engine->getVoices("Name=Microsoft Mary", "Language=409");
    ASSERT_EQ(voices.size(), 1u);
    engine->setVoice(voices[0]);
    engine->speak("<pitch middle=\"1\">Hi</pitch>", 1);
    engine->waitUntilDone(10);
    // getVoices is recorded as required|optional, and setVoice by the voice's id.
    const std::vector<FakeSpeechState::Call> expected = {
        {Op::Create, "", 0},
        {Op::SetEventSink, "sink", 0},
        {Op::SetRate, "", 3},
        {Op::SetVolume, "", 40},
        {Op::GetVoices, "Name=Microsoft Mary|Language=409", 0},
        {Op::SetVoice, "fake/mary", 0},
        {Op::Speak, "<pitch middle=\"1\">Hi</pitch>", 1},
        {Op::WaitUntilDone, "", 10},
    };
    EXPECT_EQ(state.calls, expected);
    EXPECT_EQ(state.rate, 3);
    EXPECT_EQ(state.volume, 40);
    EXPECT_EQ(state.voice->name, "Microsoft Mary");
}

TEST_F(FakeEngine, VoicesAreSelectedByExactNameWithOptionalMatchesFirst) {
    const auto names = [&](const std::string& required, const std::string& optional) {
        std::vector<std::string> out;
        for (const auto& v : engine->getVoices(required, optional))
            out.push_back(v.name);
        return out;
    };
    // An empty query matches every voice, so both empty keeps the default order.
    EXPECT_EQ(names("", ""), (std::vector<std::string>{"Microsoft Sam", "Microsoft Mary",
                                                       "English (Great Britain)", "German"}));
    // Only the British voice lists 809, so it moves to the front and the rest keep their order.
    EXPECT_EQ(names("", "Language=809"), (std::vector<std::string>{"English (Great Britain)", "Microsoft Sam",
                                                                   "Microsoft Mary", "German"}));
    EXPECT_EQ(names("Name=German", "Language=409"), (std::vector<std::string>{"German"}));
    // Names compare exactly, so a lower-case name finds nothing.
    EXPECT_EQ(names("Name=german", ""), (std::vector<std::string>{}));
    // 0409 loses its leading zero and matches the 409 in the first two voices' lists.
    EXPECT_EQ(names("Language=0409", ""), (std::vector<std::string>{"Microsoft Sam", "Microsoft Mary"}));
    // An attribute the fake voices lack rejects every voice.
    EXPECT_EQ(names("Gender=Female", ""), (std::vector<std::string>{}));
}

TEST_F(FakeEngine, ScriptedEventsReachTheSinkWhenDelivered) {
    // The double blank leaves a gap: words at 0 (length 5), 7 (3) and 11 (5), between StartStream
    // and EndStream, five events in all.
    engine->speak("Hello  big world", 17);
    // Nothing reaches the sink until the test delivers it.
    EXPECT_TRUE(recorder.events.empty());
    EXPECT_EQ(state.deliverEvents(2), 2);
    // With the default count, the three events left are delivered.
    EXPECT_EQ(state.deliverEvents(), 3);
    const std::vector<FakeSpeechEvent> expected = {{Kind::StartStream, 0, 0},
                                                   {Kind::Word, 0, 5},
                                                   {Kind::Word, 7, 3},
                                                   {Kind::Word, 11, 5},
                                                   {Kind::EndStream, 0, 0}};
    EXPECT_EQ(recorder.events, expected);

    // A custom script replaces the word events; the text and flags it receives are ignored here.
    state.script = [](const std::string&, int) {
        return std::vector<FakeSpeechEvent>{
            {Kind::StartStream}, {Kind::Phoneme, 32}, {Kind::Viseme, 21}, {Kind::EndStream}};
    };
    recorder.events.clear();
    engine->speak("map", 1);
    state.deliverEvents();
    EXPECT_EQ(recorder.events.size(), 4u);
    EXPECT_EQ(recorder.events[2], (FakeSpeechEvent{Kind::Viseme, 21, 0}));
}

TEST_F(FakeEngine, PurgeDropsWhatIsQueuedAndEndsAStreamAlreadySeen) {
    state.pollsPerUtterance = 3;
    engine->speak("one two three", 1);
    state.deliverEvents(2); // StartStream and the first word
    // Three polls were arranged, so the engine is still speaking.
    EXPECT_FALSE(engine->waitUntilDone(10));
    // This bare purge drops the three undelivered events. Since StartStream was delivered, it
    // queues one EndStream in their place.
    engine->speak("", 2);
    EXPECT_FALSE(state.speaking());
    EXPECT_TRUE(engine->waitUntilDone(10));
    state.deliverEvents();
    EXPECT_EQ(recorder.events.back(), (FakeSpeechEvent{Kind::EndStream, 0, 0}));
    // StartStream, the first word, and the EndStream from the purge.
    EXPECT_EQ(recorder.events.size(), 3u);

    // Nothing seen yet: nothing to end.
    recorder.events.clear();
    engine->speak("four", 1);
    engine->speak("", 2);
    EXPECT_EQ(state.deliverEvents(), 0);
}

TEST_F(FakeEngine, WaitUntilDoneAnswersFalseForTheArrangedPolls) {
    state.pollsPerUtterance = 2;
    EXPECT_TRUE(engine->waitUntilDone(0)); // nothing spoken yet
    engine->speak("a", 1);
    EXPECT_FALSE(engine->waitUntilDone(0));
    EXPECT_FALSE(engine->waitUntilDone(10));
    // Two false answers for the two arranged polls, then true.
    EXPECT_TRUE(engine->waitUntilDone(10));
}

TEST_F(FakeEngine, AnUtteranceHeldUntilFinishedEndsOnlyWhenTheTestOrAPurgeEndsIt) {
    struct Case {
        const char* name;
        bool held;           // every utterance is held (pollsPerUtterance = UntilFinished)
        bool keptSpeaking;   // keepSpeaking() after the speak instead
        const char* endedBy; // "finish" or "purge"
    } cases[] = {
        {"held, finished by the test", true, false, "finish"},
        {"held, purged", true, false, "purge"},
        {"kept speaking, finished by the test", false, true, "finish"},
        {"kept speaking, purged", false, true, "purge"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One engine runs every case; each case ends with the utterance over, so the next starts
        // quiet.
        state.pollsPerUtterance = c.held ? FakeSpeechState::UntilFinished : 0;
        engine->speak("on and on", 1);
        if (c.keptSpeaking) state.keepSpeaking();
        // Fifty polls stand for a wait of any length; a held utterance never runs out by itself.
        for (int poll = 0; poll < 50; ++poll)
            ASSERT_FALSE(engine->waitUntilDone(10));
        EXPECT_TRUE(state.speaking());
        if (std::string(c.endedBy) == "finish")
            state.finishSpeaking();
        else
            engine->speak("", SpeakPurge);
        EXPECT_FALSE(state.speaking());
        EXPECT_TRUE(engine->waitUntilDone(10));
    }
}

TEST_F(FakeEngine, SpokenHoldsWhatWasTakenToSayAcrossEngines) {
    engine->speak("one", 1);
    engine->speak("", SpeakPurge); // a bare purge says nothing
    engine->speak("", 1);          // an empty text is still said
    state.rejectTexts("bad", SpeechError(-2147200966, "fake", "Markup is not valid"));
    // Rejected texts and failed speaks appear in `calls` but not in `spoken`.
    EXPECT_THROW(engine->speak("bad markup", 1), SpeechError);
    state.failOn(Op::Speak, SpeechError(-1, "fake", "gone"), 1);
    EXPECT_THROW(engine->speak("two", 1), SpeechError);
    // A new engine resets the properties and the queue, but `spoken` lives in the shared state and
    // keeps "one" and the empty text.
    engine = factory.create(); // the first engine is released
    engine->speak("three", 1);
    EXPECT_EQ(state.spoken, (std::vector<std::string>{"one", "", "three"}));

    // An empty fragment rejects every text, the empty one too, but lets purges through; clearFaults takes
    // it back.
    state.rejectTexts("", SpeechError(-2147200966, "fake", "Markup is not valid"));
    EXPECT_THROW(engine->speak("", 1), SpeechError);
    EXPECT_NO_THROW(engine->speak("", SpeakPurge));
    state.clearFaults();
    EXPECT_NO_THROW(engine->speak("bad markup", 1));
    EXPECT_EQ(state.spoken.back(), "bad markup");
}

TEST_F(FakeEngine, FaultsAreRaisedAsArrangedAndTheCallStillRecorded) {
    // Once for speak; every time for setVoice, since times defaults to negative.
    state.failOn(Op::Speak, SpeechError(-2147024809, "fake", "bad markup"), 1);
    state.failOn(Op::SetVoice, SpeechError(5, "fake", "no voice"));
    try {
        engine->speak("<bad>", 1);
        ADD_FAILURE();
    } catch (const SpeechError& e) {
        EXPECT_EQ(e.number, -2147024809);
        EXPECT_STREQ(e.what(), "bad markup");
    }
    EXPECT_NO_THROW(engine->speak("fine", 1)); // once only
    EXPECT_THROW(engine->setVoice(state.voices[0]), SpeechError);
    EXPECT_THROW(engine->setVoice(state.voices[0]), SpeechError); // every time
    state.clearFaults();
    EXPECT_NO_THROW(engine->setVoice(state.voices[0]));
    // Both failed setVoice calls are recorded along with the one that succeeded.
    EXPECT_EQ(std::count_if(state.calls.begin(), state.calls.end(),
                            [](const auto& c) { return c.operation == Op::SetVoice; }),
              3);
}

TEST(FakeEngineFactory, AMissingEngineFailsCreationUntilInstalled) {
    FakeSpeechEngineFactory factory;
    factory.state().failOn(Op::Create, FakeSpeechEngineFactory::notInstalled());
    EXPECT_THROW(factory.create(), SpeechError);
    // A failed create leaves no engine to count.
    EXPECT_EQ(factory.state().created, 0);
    factory.state().clearFaults();
    {
        auto engine = factory.create();
        Recorder recorder;
        engine->setEventSink(&recorder);
        engine->speak("x", 1);
    }
    // The inner block released the engine, so both counters reach one.
    EXPECT_EQ(factory.state().created, 1);
    EXPECT_EQ(factory.state().destroyed, 1);
    // The released engine's sink is gone with it.
    EXPECT_EQ(factory.state().sink, nullptr);
    // The events queued by speaking "x" were cleared with the engine, so nothing is left to
    // deliver.
    EXPECT_EQ(factory.state().deliverEvents(), 0);
}
