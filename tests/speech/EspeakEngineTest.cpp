// The real espeak-ng engine, run as the program runs it: events through the Qt event loop, no sound device
// needed (without a sound server the engine keeps time silently).
#include "speech/PhoneSet.h"
#include "speech/espeak/EspeakSpeechEngine.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace quorp::platform;
using Clock = std::chrono::steady_clock;

namespace {

// One delivered callback. A word fills first and second with its position and length, and a
// phoneme or viseme puts its id in first. Start and end leave both zero, and at is when the
// callback ran.
struct Event {
    enum Kind { Start, Word, Phoneme, Viseme, End } kind;
    int first = 0;
    int second = 0;
    Clock::time_point at;
};

// Records every callback with its time, so tests can check order, counts and spacing afterwards.
// Tests clear events between utterances because the helpers count over the whole list.
class Recorder final : public SpeechEvents {
public:
    void onStartStream() override { add(Event::Start); }
    void onWord(int position, int length) override { add(Event::Word, position, length); }
    void onPhoneme(int id) override { add(Event::Phoneme, id); }
    void onViseme(int id) override { add(Event::Viseme, id); }
    void onEndStream() override { add(Event::End); }

    int count(Event::Kind kind) const {
        return static_cast<int>(
            std::count_if(events.begin(), events.end(), [&](const Event& e) { return e.kind == kind; }));
    }
    // Returns the ids of one kind in arrival order. Unless withSilence is set, the silence phoneme
    // and viseme 0 are left out, so a word yields only its spoken sounds. The closed-mouth 0 at
    // the start and end of a stream shows up only with withSilence true.
    std::vector<int> ids(Event::Kind kind, bool withSilence = false) const {
        std::vector<int> out;
        for (const Event& e : events)
            if (e.kind == kind &&
                (withSilence || (kind == Event::Phoneme ? e.first != speech_silence : e.first != 0)))
                out.push_back(e.first);
        return out;
    }
    // Cuts each word out of the text as sent, using its position and length as byte offsets.
    // Markup in the text is therefore skipped, and expected words are exact substrings, entities
    // included.
    std::vector<std::string> words(const std::string& sent) const {
        std::vector<std::string> out;
        for (const Event& e : events)
            if (e.kind == Event::Word)
                out.push_back(
                    sent.substr(static_cast<std::size_t>(e.first), static_cast<std::size_t>(e.second)));
        return out;
    }

    std::vector<Event> events;

private:
    static constexpr int speech_silence = quorp::speech::SilencePhoneId;
    void add(Event::Kind kind, int first = 0, int second = 0) {
        events.push_back({kind, first, second, Clock::now()});
    }
};

// Lets the Qt events run until `done` holds or the time is up; each round blocks until an event arrives
// or 20 ms pass.
bool pumpUntil(const std::function<bool()>& done,
               std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    const auto deadline = Clock::now() + limit;
    while (!done()) {
        // The deadline is checked only between rounds, so a call may overrun the limit by up to
        // one round.
        if (Clock::now() > deadline) return false;
        // The timer makes each round return within 20 ms even when no event comes, so done and the
        // deadline are checked again. Without it, WaitForMoreEvents could block past the limit.
        QTimer wake;
        wake.setSingleShot(true);
        wake.start(20);
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// The limit is a second longer than the span, so the deadline never fires first; the loop ends
// when the span is over, not on a timeout.
void pumpFor(std::chrono::milliseconds time) {
    const auto until = Clock::now() + time;
    pumpUntil([&] { return Clock::now() >= until; }, time + std::chrono::seconds(1));
}

class EspeakEngine : public ::testing::Test {
protected:
    // Each test gets a new engine from the one factory, with the recorder attached before anything
    // is spoken.
    void SetUp() override {
        engine = factory.create();
        engine->setEventSink(&recorder);
    }
    // Members are destroyed in reverse order, so the recorder goes before the engine. Detaching
    // the sink first leaves the engine no pointer to it.
    void TearDown() override {
        if (engine) engine->setEventSink(nullptr);
    }

    // Waits only for the first end event in the whole list. Callers must clear the recorder before
    // each utterance, or an earlier end would satisfy the wait at once. A false result means 20
    // seconds passed.
    bool speakAndWait(const std::string& text, int flags) {
        engine->speak(text, flags);
        return pumpUntil([&] { return recorder.count(Event::End) > 0; });
    }

    EspeakSpeechEngineFactory factory;
    std::unique_ptr<SpeechEngine> engine;
    Recorder recorder;
};

// Long enough that a purge after two words lands well before its end; the purge test expects fewer
// than ten words to be heard.
const std::string LongText =
    "This sentence is long enough to be cut off well before its end, since it goes on and "
    "on about nothing in particular for several seconds.";

} // namespace

// Each case pairs a sent text and its flags with the words that its positions must cut out. In
// this file, flag 17 goes with text read literally and flag 1 with markup.
TEST_F(EspeakEngine, StreamEventsComeInOrderAndWordsCutTheSentText) {
    const struct {
        std::string sent;
        int flags;
        std::vector<std::string> words;
    } cases[] = {
        {"<pitch middle=\"1\">Hello there, little world.</pitch>", 1, {"Hello", "there", "little", "world"}},
        {"<pitch middle=\" 1\">Hello there, little world.</pitch>", 1, {"Hello", "there", "little", "world"}},
        {"<pitch middle=\"-25\">Hello there.</pitch>", 1, {"Hello", "there"}},
        {"Hello there, little world.", 17, {"Hello", "there", "little", "world"}},
        {"<pitch middle=\"1\"><emph>Big</emph> red <spell>dog</spell></pitch>", 1, {"Big", "red", "dog"}},
        {"<pitch middle=\"1\">Tom &amp; Jerry</pitch>", 1, {"Tom", "&amp;", "Jerry"}},
        {"<pitch middle=\"1\">caf\xC3\xA9 au lait</pitch>", 1, {"caf\xC3\xA9", "au", "lait"}},
        {"Caf\xC3\xA9 cr\xC3\xA8me br\xC3\xBBl\xC3\xA9\x65, \"na\xC3\xAFve\" \xE2\x82\xAC"
         "5.",
         17,
         {"Caf\xC3\xA9", "cr\xC3\xA8me", "br\xC3\xBBl\xC3\xA9\x65", "na\xC3\xAFve", "\xE2\x82\xAC", "5"}},
        {"<pitch middle=\"1\">Say <pron sym=\"h eh 1 l ow\">hello</pron> now</pitch>",
         1,
         {"Say", "hello", "now"}},
    };
    for (const auto& c : cases) {
        recorder.events.clear();
        ASSERT_TRUE(speakAndWait(c.sent, c.flags)) << c.sent;
        pumpFor(std::chrono::milliseconds(30)); // nothing may follow the end
        const auto& events = recorder.events;
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.front().kind, Event::Start) << c.sent;
        EXPECT_EQ(events.back().kind, Event::End) << c.sent;
        EXPECT_EQ(recorder.count(Event::Start), 1);
        EXPECT_EQ(recorder.count(Event::End), 1);
        // The word list shows that "&amp;" is kept as sent, and that spell, emph and pron elements
        // still yield one word for their text.
        EXPECT_EQ(recorder.words(c.sent), c.words) << c.sent;
        for (const Event& e : events) {
            if (e.kind == Event::Phoneme) {
                // Phoneme ids must lie in 1 to 49 and viseme ids in 0 to 21, so no value outside
                // those ranges may reach the sink.
                EXPECT_TRUE(e.first >= 1 && e.first <= 49) << e.first;
            } else if (e.kind == Event::Viseme) {
                EXPECT_TRUE(e.first >= 0 && e.first <= 21) << e.first;
            }
        }
        EXPECT_GT(recorder.count(Event::Phoneme), 4) << c.sent;
        // Each phoneme comes with one viseme, so the two counts match.
        EXPECT_EQ(recorder.count(Event::Phoneme), recorder.count(Event::Viseme)) << c.sent;
        // Once the end event has been delivered, a zero timeout already reports the engine idle.
        EXPECT_TRUE(engine->waitUntilDone(0));
    }
}

TEST_F(EspeakEngine, KnownWordsGiveTheirPhonesAndMouthShapes) {
    using quorp::speech::phoneId;
    // Each case gives phone names, which phoneId turns into ids, plus the viseme ids expected once
    // silence is filtered out. The boat case fixes its phones with a pron element.
    const struct {
        const char* word;
        std::vector<const char*> phones;
        std::vector<int> visemes;
    } cases[] = {
        {"map", {"m", "ae", "p"}, {21, 1, 21}},
        {"church", {"ch", "er", "ch"}, {16, 5, 16}},
        {"fire", {"f", "ay", "er"}, {18, 11, 5}},
        {"<pron sym=\"b ow 1 t\">boat</pron>", {"b", "ow", "t"}, {21, 8, 19}},
    };
    for (const auto& c : cases) {
        recorder.events.clear();
        ASSERT_TRUE(speakAndWait(c.word, 1)) << c.word;
        std::vector<int> expected;
        for (const char* p : c.phones)
            expected.push_back(phoneId(p));
        // ids drops the silence phoneme, so only the word's own phones are compared.
        EXPECT_EQ(recorder.ids(Event::Phoneme), expected) << c.word;
        EXPECT_EQ(recorder.ids(Event::Viseme), c.visemes) << c.word;
        // The stream starts and ends with the mouth closed.
        EXPECT_EQ(recorder.ids(Event::Viseme, true).back(), 0) << c.word;
    }
}

TEST_F(EspeakEngine, LiteralTextSaysTheLessThanSign) {
    const std::string sent = "1 < 2";
    // Read literally, the sign is a word of its own at position 2.
    ASSERT_TRUE(speakAndWait(sent, 17));
    EXPECT_EQ(recorder.words(sent), (std::vector<std::string>{"1", "<", "2"}));
    // As markup too: a "<" before a blank cannot begin a tag, so it is the sign (which espeak-ng reads as a
    // pause, with no word of its own there); one that could begin a tag is an error when read strictly.
    recorder.events.clear();
    ASSERT_TRUE(speakAndWait(sent, 1));
    EXPECT_EQ(recorder.words(sent), (std::vector<std::string>{"1", "2"}));
    // Followed by a letter, the sign could open a tag, and strict reading turns that into a
    // SpeechError thrown from speak itself.
    EXPECT_THROW(engine->speak("1 <b 2", 1 | SpeakMarkupStrictly), SpeechError);
}

// Texts from other programs reach the engine as markup inside the pitch element; nothing in them may fail
// it, and the engine goes on speaking the texts after them.
TEST_F(EspeakEngine, MarkupItCannotFollowIsReadAsTextOrDroppedUnlessReadStrictly) {
    // Without the strict flag, these are dropped while their text is still spoken: an unknown tag,
    // an unclosed element, a bad pron symbol, a non-numeric pitch and a stray end tag.
    const struct {
        const char* sent;
        std::vector<std::string> words;
    } cases[] = {
        {"<pitch middle=\"1\">x <y> z</pitch>", {"x", "z"}},
        {"<pitch middle=\"1\">never closed", {"never", "closed"}},
        {"<foo>one</foo> two", {"one", "two"}},
        {"hello <pron sym=\"h qq\">world</pron>", {"hello", "world"}},
        {"<pitch middle=\"high\">good</pitch> day", {"good", "day"}},
        {"yes </emph> no", {"yes", "no"}},
    };
    for (const auto& c : cases) {
        recorder.events.clear();
        ASSERT_TRUE(speakAndWait(c.sent, 1)) << c.sent;
        EXPECT_EQ(recorder.words(c.sent), c.words) << c.sent;
        // Exactly one end event shows the bad markup neither broke the stream nor ended it twice.
        EXPECT_EQ(recorder.count(Event::End), 1) << c.sent;
    }
}

TEST_F(EspeakEngine, MarkupItCannotSpeakRaisesAndQueuesNothing) {
    // These are the same kinds of markup as in the lenient test, now read strictly.
    for (const char* sent : {"<pitch middle=\"1\">unclosed", "<foo>x</foo>", "a <b",
                             "<pron sym=\"h qq\">x</pron>", "<pitch middle=\"high\">x</pitch>"}) {
        try {
            engine->speak(sent, 1 | SpeakMarkupStrictly);
            // Reached only when speak returned without throwing.
            ADD_FAILURE() << "spoken: " << sent;
        } catch (const SpeechError& e) {
            // The error carries the factory's invalid-argument number, names espeak-ng as its
            // source and mentions markup in its message.
            EXPECT_EQ(e.number, EspeakSpeechEngineFactory::InvalidArgument) << sent;
            EXPECT_EQ(e.source, "espeak-ng");
            EXPECT_NE(std::string(e.what()).find("markup"), std::string::npos) << e.what();
        }
        // A rejected utterance is never queued, so the engine is still idle.
        EXPECT_TRUE(engine->waitUntilDone(0));
    }
    EXPECT_THROW(engine->speak("file.txt", 4), SpeechError); // speaking a file is not offered
    // After 50 ms of running events, no rejected call has produced even a start event.
    pumpFor(std::chrono::milliseconds(50));
    EXPECT_TRUE(recorder.events.empty());
}

TEST_F(EspeakEngine, PurgeEndsTheStreamAtOnceAndTheNextUtteranceIsWhole) {
    engine->speak(LongText, 1);
    // Two words show that the stream has begun, and a false zero-timeout wait shows the utterance
    // is still running.
    ASSERT_TRUE(pumpUntil([&] { return recorder.count(Event::Word) >= 2; }));
    ASSERT_FALSE(engine->waitUntilDone(0));

    const auto purgedAt = Clock::now();
    // Empty text with flag 2 is the purge in this file, and the engine is already idle when speak
    // returns.
    engine->speak("", 2);
    EXPECT_TRUE(engine->waitUntilDone(0));
    // The end must reach the sink within half a second. The 200 ms of extra pumping checks that no
    // event follows it.
    ASSERT_TRUE(pumpUntil([&] { return recorder.count(Event::End) == 1; }, std::chrono::milliseconds(500)));
    pumpFor(std::chrono::milliseconds(200));
    EXPECT_EQ(recorder.events.back().kind, Event::End);
    EXPECT_EQ(recorder.count(Event::End), 1);
    // Fewer than ten words means the rest of the long text was dropped, not spoken.
    EXPECT_LT(recorder.count(Event::Word), 10);
    // Measured from just before the purge call to the delivered end.
    EXPECT_LT(recorder.events.back().at - purgedAt, std::chrono::milliseconds(500));

    recorder.events.clear();
    const std::string next = "<pitch middle=\"1\">Still here.</pitch>";
    // Flag 3 purges and queues in one call, so the new stream opens with its own start event and
    // keeps all of its words.
    ASSERT_TRUE(speakAndWait(next, 3)); // purge and speak in one call
    EXPECT_EQ(recorder.events.front().kind, Event::Start);
    EXPECT_EQ(recorder.words(next), (std::vector<std::string>{"Still", "here"}));
}

TEST_F(EspeakEngine, AVeryLongTextStartsAtOnceAndIsPurgedAtOnce) {
    // 3000 repetitions of a 25-byte phrase make 75000 bytes. The first three words must still
    // arrive within 5 seconds, and the purge must end this text as quickly as a short one.
    std::string book;
    for (int i = 0; i < 3000; ++i)
        book += "and so the story goes on ";
    engine->speak(book, 17);
    ASSERT_TRUE(pumpUntil([&] { return recorder.count(Event::Word) >= 3; }, std::chrono::seconds(5)));
    engine->speak("", 2);
    EXPECT_TRUE(engine->waitUntilDone(0));
    ASSERT_TRUE(pumpUntil([&] { return recorder.count(Event::End) == 1; }, std::chrono::milliseconds(500)));
    recorder.events.clear();
    // After the purge, the next utterance is spoken whole.
    ASSERT_TRUE(speakAndWait("Next.", 17));
    EXPECT_EQ(recorder.words("Next."), (std::vector<std::string>{"Next"}));
}

TEST_F(EspeakEngine, PurgeBeforeTheStreamIsSeenDropsItSilently) {
    engine->speak(LongText, 1);
    // The purge comes before any event is pumped, so the sink sees neither a start nor an end of
    // the dropped utterance.
    engine->speak("", 2); // no event has run yet
    pumpFor(std::chrono::milliseconds(200));
    EXPECT_TRUE(recorder.events.empty());
    EXPECT_TRUE(engine->waitUntilDone(0));
}

TEST_F(EspeakEngine, WaitUntilDoneWaitsAtMostItsTimeoutAndTheEngineRunsInRealTime) {
    const auto start = Clock::now();
    engine->speak("<pitch middle=\"1\">One, two, three, four, five, six.</pitch>", 1);
    EXPECT_FALSE(engine->waitUntilDone(0));
    const auto before = Clock::now();
    // A 100 ms wait on a busy engine must return false after about that time. The 95 ms bound
    // allows for timer slack, and 1000 ms bounds it from above.
    EXPECT_FALSE(engine->waitUntilDone(100));
    const auto waited = Clock::now() - before;
    EXPECT_GE(waited, std::chrono::milliseconds(95));
    EXPECT_LT(waited, std::chrono::milliseconds(1000));
    // The engine gets on with it while nobody runs the events; they are all there afterwards.
    EXPECT_TRUE(engine->waitUntilDone(20000));
    const auto spoken = Clock::now() - start;
    // Over 1.5 seconds from speak to idle shows the speech really takes its time, not rendered in
    // one burst.
    EXPECT_GT(spoken, std::chrono::milliseconds(1500)); // six words and pauses take real time
    EXPECT_TRUE(engine->waitUntilDone(0));
    // The events queued while nobody pumped are delivered now, all words and the end included.
    ASSERT_TRUE(pumpUntil([&] { return recorder.count(Event::End) == 1; }));
    EXPECT_EQ(recorder.words("<pitch middle=\"1\">One, two, three, four, five, six.</pitch>"),
              (std::vector<std::string>{"One", "two", "three", "four", "five", "six"}));
}

TEST_F(EspeakEngine, EventsArriveAsTheSoundIsHeard) {
    ASSERT_TRUE(speakAndWait("<pitch middle=\"1\">One, two, three, four.</pitch>", 1));
    std::vector<Clock::time_point> words;
    for (const Event& e : recorder.events)
        if (e.kind == Event::Word) words.push_back(e.at);
    // Four numbers give four words; the commas add pauses but no words.
    ASSERT_EQ(words.size(), 4u);
    // Spread over the utterance, not delivered in one burst.
    for (std::size_t i = 1; i < words.size(); ++i)
        EXPECT_GT(words[i] - words[i - 1], std::chrono::milliseconds(150));
    // The end comes at least 150 ms after the last word, not together with it.
    EXPECT_GT(recorder.events.back().at - words.back(), std::chrono::milliseconds(150));
}

// The silence an utterance starts with is not played, but a pause asked for is kept, short of that lead-in.
TEST_F(EspeakEngine, UtterancesOfSilenceStillStreamAndKeepTheirPause) {
    // None of these utterances has a word, yet each must still yield one start and one end. The
    // 400 ms bound for the 600 ms silence leaves room for the trimmed lead-in.
    const struct {
        std::string sent;
        int flags;
        std::chrono::milliseconds atLeast;
    } cases[] = {
        {" ", 17, std::chrono::milliseconds(0)},
        {"<pitch middle=\"1\"> </pitch>", 1, std::chrono::milliseconds(0)},
        {"<pitch middle=\"1\"><silence msec=\"600\"/></pitch>", 1, std::chrono::milliseconds(400)},
    };
    for (const auto& c : cases) {
        recorder.events.clear();
        ASSERT_TRUE(speakAndWait(c.sent, c.flags)) << c.sent;
        const auto& events = recorder.events;
        EXPECT_EQ(events.front().kind, Event::Start) << c.sent;
        EXPECT_EQ(events.back().kind, Event::End) << c.sent;
        EXPECT_EQ(recorder.count(Event::Start), 1) << c.sent;
        EXPECT_GE(events.back().at - events.front().at, c.atLeast) << c.sent;
        EXPECT_TRUE(engine->waitUntilDone(0));
    }
}

TEST_F(EspeakEngine, QueuedUtterancesAreSpokenInTurnAsStreamsOfTheirOwn) {
    const std::string first = "<pitch middle=\"1\">First one.</pitch>";
    const std::string second = "Second one.";
    engine->speak(first, 1);
    engine->speak(second, 17);
    // Both utterances are queued before any event runs, so the test waits for two ends.
    ASSERT_TRUE(pumpUntil([&] { return recorder.count(Event::End) == 2; }));
    std::vector<Event::Kind> streams;
    std::vector<int> wordPositions;
    for (const Event& e : recorder.events) {
        if (e.kind == Event::Start || e.kind == Event::End) streams.push_back(e.kind);
        if (e.kind == Event::Word) wordPositions.push_back(e.first);
    }
    // Each utterance gets its own start and end pair, and the second starts only after the first
    // has ended.
    EXPECT_EQ(streams, (std::vector<Event::Kind>{Event::Start, Event::End, Event::Start, Event::End}));
    // Positions restart at 0 for each utterance. The first text's 18-byte pitch tag puts First at
    // 18 and one at 24, and the plain second text gives 0 and 7.
    EXPECT_EQ(wordPositions, (std::vector<int>{18, 24, 0, 7}));
}

TEST_F(EspeakEngine, SynchronousSpeakReturnsWhenSpoken) {
    // With flag 0, speak returns only once the speech is done, so the engine is already idle. The
    // events are still delivered afterwards through the event loop.
    engine->speak("Hi.", 0);
    EXPECT_TRUE(engine->waitUntilDone(0));
    ASSERT_TRUE(pumpUntil([&] { return recorder.count(Event::End) == 1; }));
}

TEST_F(EspeakEngine, WordPositionsAreByteOffsetsInTheUtf8TextAsSent) {
    // espeak-ng counts characters, markup included; the events count bytes of the text as sent.
    const std::string plain = "Caf\xC3\xA9 cr\xC3\xA8me br\xC3\xBBl\xC3\xA9\x65";
    const std::string marked =
        "<pitch middle=\"1\">\xE2\x82\xAC " + plain + " &amp; \xC3\xA9t\xC3\xA9</pitch>";
    // Each word starts one byte past the previous word's end, counting the blank. In the plain
    // case that gives 0, 6 and 13. In the marked case the 18-byte tag puts the first word at 18
    // with three bytes, so the next starts at 22. The entity counts as its five bytes at 44, not
    // as one character.
    const struct {
        std::string sent;
        int flags;
        std::vector<std::pair<int, int>> words; // position and length
    } cases[] = {
        {plain, 17, {{0, 5}, {6, 6}, {13, 8}}},
        {marked, 1, {{18, 3}, {22, 5}, {28, 6}, {35, 8}, {44, 5}, {50, 5}}},
    };
    for (const auto& c : cases) {
        recorder.events.clear();
        ASSERT_TRUE(speakAndWait(c.sent, c.flags)) << c.sent;
        std::vector<std::pair<int, int>> words;
        for (const Event& e : recorder.events)
            if (e.kind == Event::Word) words.emplace_back(e.first, e.second);
        EXPECT_EQ(words, c.words) << c.sent;
    }
}

TEST_F(EspeakEngine, VoicesAreListedAndSelectedByExactName) {
    const auto names = [](const std::vector<VoiceToken>& voices) {
        std::vector<std::string> out;
        for (const auto& v : voices)
            out.push_back(v.name);
        return out;
    };
    const auto lowered = [](std::string text) {
        for (char& c : text)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    };
    // Empty filters list every voice.
    const auto all = engine->getVoices("", "");
    ASSERT_GT(all.size(), 20u);
    // Voices come sorted by name without regard to case. Each has a non-empty id and a description
    // equal to its name.
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i].description, all[i].name);
        EXPECT_FALSE(all[i].id.empty());
        if (i > 0) {
            EXPECT_LE(lowered(all[i - 1].name), lowered(all[i].name));
        }
    }
    EXPECT_EQ(names(engine->getVoices("", "")), names(all)); // a stable order
    // Names are UTF-8 as espeak-ng gives them.
    EXPECT_EQ(engine->getVoices("Name=M\xC4\x81ori", "").size(), 1u);

    // The required name and optional language attributes narrow the list to one voice, whose
    // language string is "409;9". Language alone puts English (America) first.
    const auto us = engine->getVoices("Name=English (America)", "Language=409");
    ASSERT_EQ(us.size(), 1u);
    EXPECT_EQ(us[0].language, "409;9");
    EXPECT_EQ(engine->getVoices("", "Language=409").front().name, "English (America)");
    // Name matches are exact and case-sensitive: an unlisted name, or a listed one in lower case,
    // finds nothing.
    EXPECT_TRUE(engine->getVoices("Name=Microsoft Sam", "Language=409").empty());
    EXPECT_TRUE(engine->getVoices("Name=english (america)", "").empty());

    // A copy of a real token, given an id the engine does not know, must throw on setVoice.
    VoiceToken stranger = us[0];
    stranger.id = "no/such-voice";
    EXPECT_THROW(engine->setVoice(stranger), SpeechError);
}

TEST_F(EspeakEngine, TheSelectedVoiceSpeaksTheNextUtterance) {
    // "Bier" said by an English and by a German voice: the German one ends without an English r-sound.
    ASSERT_TRUE(speakAndWait("Bier", 17));
    const auto english = recorder.ids(Event::Phoneme);
    // Selecting by exact name must find exactly one German voice.
    const auto german = engine->getVoices("Name=German", "");
    ASSERT_EQ(german.size(), 1u);
    engine->setVoice(german[0]);
    recorder.events.clear();
    ASSERT_TRUE(speakAndWait("Bier", 17));
    EXPECT_NE(recorder.ids(Event::Phoneme), english);
}

TEST_F(EspeakEngine, RateStepsChangeTheSpeakingTime) {
    const std::string text = "One two three four five six seven eight.";
    // Times one utterance at a given rate, from its start event to its end event. The rate set
    // here stays on the engine for the next call.
    auto duration = [&](int rate, const std::string& sent) {
        engine->setRate(rate);
        recorder.events.clear();
        EXPECT_TRUE(speakAndWait(sent, 1));
        return recorder.events.back().at - recorder.events.front().at;
    };
    const auto slow = duration(-6, text);
    const auto fast = duration(6, text);
    // Rate -6 must take more than half again as long as rate 6.
    EXPECT_GT(slow, fast * 3 / 2);
    // The markup's absolute rate overrides the engine's.
    const auto marked = duration(-6, "<rate absspeed=\"6\">" + text + "</rate>");
    // With absspeed 6 in the markup, the -6 engine rate must not win, so the text takes under
    // three quarters of the slow time.
    EXPECT_LT(marked, slow * 3 / 4);
}

TEST_F(EspeakEngine, EnginesComeAndGoAndMaySpeakSideBySide) {
    engine->speak(LongText, 1);
    ASSERT_TRUE(pumpUntil([&] { return recorder.count(Event::Word) >= 1; }));
    // The recorder is detached before the engine is destroyed mid-utterance, and TearDown then
    // skips the null engine.
    engine->setEventSink(nullptr);
    engine.reset(); // destroyed mid-utterance

    // Two engines from the same factory, each with its own recorder, speak at once, and each must
    // end with only its own words.
    Recorder a, b;
    auto first = factory.create();
    auto second = factory.create();
    first->setEventSink(&a);
    second->setEventSink(&b);
    first->speak("<pitch middle=\"1\">Left side.</pitch>", 1);
    second->speak("Right side.", 17);
    ASSERT_TRUE(pumpUntil([&] { return a.count(Event::End) == 1 && b.count(Event::End) == 1; }));
    EXPECT_EQ(a.words("<pitch middle=\"1\">Left side.</pitch>"), (std::vector<std::string>{"Left", "side"}));
    EXPECT_EQ(b.words("Right side."), (std::vector<std::string>{"Right", "side"}));
    // Both are detached, as TearDown does for the fixture, before the engines and recorders go out
    // of scope.
    first->setEventSink(nullptr);
    second->setEventSink(nullptr);
}
