/*
 * Tests the speaking pipeline against a fake speech engine: how a text is rewritten and shaped for
 * each voice, the flags it is sent with, when a busy voice drops it, how a failure is logged,
 * shown on the window and cleared by the next spoken text, and how random phrases are drawn.
 * PipelineFixture reuses PipelineParts and starts the voice before each test. StreamingFixture
 * builds its own voice, whose engine events arrive only when the fake pump runs, and hides the
 * character at each stream end. Most checks read the fake engine's call log, its list of spoken
 * texts or the fake window's log of calls.
 */
#include "CoreFakes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <stdexcept>

using namespace quorp;
using namespace quorp::testing;

namespace {

// What the engines were asked to set and say: "voice:<id>", "rate:<n>", "volume:<n>", "purge" and
// "speak:<flags>:<text>".
std::vector<std::string> asked(const FakeSpeechState& state) {
    using Op = FakeSpeechState::Operation;
    // One entry per call of the four logged operations, in call order, so a test can compare the
    // whole sequence the pipeline asked for.
    std::vector<std::string> log;
    for (const FakeSpeechState::Call& call : state.calls) {
        const std::string value = std::to_string(call.value);
        if (call.operation == Op::SetVoice) log.push_back("voice:" + call.text);
        if (call.operation == Op::SetRate) log.push_back("rate:" + value);
        if (call.operation == Op::SetVolume) log.push_back("volume:" + value);
        // A Speak call with no text and the purge flag is the engine being told to drop what it
        // holds, so it is logged as "purge" rather than as an empty speak line.
        if (call.operation == Op::Speak)
            log.push_back(call.text.empty() && call.value == platform::SpeakPurge
                              ? "purge"
                              : "speak:" + value + ":" + call.text);
    }
    return log;
}

// One refusal reused by the failure tests; its source, code and description reappear in the log
// lines they expect.
const platform::SpeechError markupError(-2147200966, "Speech", "Markup is not valid");

struct PipelineFixture : PipelineParts {
    PipelineFixture() : PipelineParts(7) {}
    // The base set-up runs first, then the voice is started, so every test begins with an engine
    // in place; the missing-engine test releases it itself.
    void SetUp() override {
        PipelineParts::SetUp();
        voice.InitVoice();
    }
    std::string logContent() const { return read("quorperr.log"); }
};

} // namespace

// The named voice is not installed, so no "voice:" entry appears: the pipeline sends rate and
// volume, purges, then speaks. The text is rewritten ("Wait... #1" becomes "Wait.  number 1") and
// wrapped in a pitch tag built from PitchValue 3, while the caller's string stays as it was.
TEST_F(PipelineFixture, RewritesSelectsVoiceAndWrapsPitchForMarkupVoices) {
    mod.Settings.QuorpVoice = "Microsoft Sam"; // not installed: the current voice speaks on
    mod.Settings.PitchValue = 3;
    mod.Settings.RateValue = -3;
    mod.Settings.VolumeLevel = 70;
    const std::string text = "Wait... #1";
    pipeline.Speak(text);
    EXPECT_EQ(text, "Wait... #1"); // the caller's text is untouched
    EXPECT_EQ(asked(state),
              (std::vector<std::string>{"rate:-3", "volume:70", "purge",
                                        "speak:1:<pitch middle=\"3\">Wait.  number 1</pitch>"}));
    EXPECT_EQ(voice.SpokenText(), "<pitch middle=\"3\">Wait.  number 1</pitch>");
    EXPECT_FALSE(mod.VoiceFailed);
}

// For voices other than the markup one, tags are stripped and the flags are 17: "a <b>bold</b>
// word" becomes "a bold word", and in "x > y <" the '>' goes while the lone '<' stays. The voice
// name is matched case-sensitively.
TEST_F(PipelineFixture, OtherVoicesGetTagsStrippedAndPlainFlags) {
    struct Case {
        const char* voiceName;
        const char* text;
        const char* sent;
    } cases[] = {
        {"English (America)", "a <b>bold</b> word", "speak:17:a bold word"},
        {"microsoft sam", "x > y <", "speak:17:x  y <"}, // lower case is another voice
        {"German", "Hallo", "speak:17:Hallo"},
    };
    for (const Case& c : cases) {
        state.calls.clear();
        mod.Settings.QuorpVoice = c.voiceName;
        pipeline.Speak(c.text);
        ASSERT_FALSE(asked(state).empty());
        EXPECT_EQ(asked(state).back(), c.sent) << c.voiceName;
    }
    // The log is not cleared here, so the entry five from the end is checked: this text's rate,
    // volume, purge and speak follow the "voice:de" entry.
    mod.Settings.QuorpVoice = "German";
    pipeline.Speak("x");
    const auto log = asked(state);
    EXPECT_EQ(log[log.size() - 5], "voice:de");
}

// ShapeWithBlankPitch puts a blank before a non-negative pitch (0 gives " 0") but none before a
// negative one (-5 gives "-5"). SpeakForSayIt keeps tags even for a voice whose plain Speak strips
// them, and it runs the focus callback after the caption is cleared and the window is shown.
TEST_F(PipelineFixture, SayItAndGreetingWritePitchWithLeadingBlankAndKeepTags) {
    mod.Settings.PitchValue = 0;
    EXPECT_EQ(pipeline.ShapeWithBlankPitch("Hi", true).text, "<pitch middle=\" 0\">Hi</pitch>");
    mod.Settings.PitchValue = -5;
    EXPECT_EQ(pipeline.ShapeWithBlankPitch("Hi", true).text, "<pitch middle=\"-5\">Hi</pitch>");

    mod.Settings.QuorpVoice = "English (America)";
    pipeline.SpeakForSayIt("<b>Say it!</b>", [this] { window.log.push_back("focusSayItWindow"); });
    EXPECT_EQ(state.spoken.back(), "<b>Say it!</b>"); // Say it does not strip
    EXPECT_EQ(window.log, (std::vector<std::string>{"clearCaption", "showAndRepaint", "focusSayItWindow"}));
}

// With the engine refusing the text, Say it leaves VoiceFailed clear, writes no log line and still
// calls the focus callback once; an exception thrown by that callback does not leave
// SpeakForSayIt.
TEST_F(PipelineFixture, SayItReportsNoFailureAndStillGivesTheFocusBack) {
    state.rejectTexts("", markupError);
    int focused = 0;
    pipeline.SpeakForSayIt("Say It!", [&] { ++focused; });
    EXPECT_EQ(focused, 1);
    EXPECT_FALSE(mod.VoiceFailed);
    EXPECT_EQ(logContent(), "");
    // A focus that fails is ignored too.
    EXPECT_NO_THROW(pipeline.SpeakForSayIt("Say It!", [] { throw std::runtime_error("gone"); }));
}

// While the engine keeps speaking and MayInterrupt is off, the caption is cleared and the text is
// dropped before it reaches the engine; with MayInterrupt on, the same situation speaks the text.
TEST_F(PipelineFixture, BusyVoiceWithoutInterruptDropsTheText) {
    mod.MayInterrupt = false;
    state.keepSpeaking();
    pipeline.Speak("dropped");
    EXPECT_TRUE(state.spoken.empty());
    EXPECT_EQ(window.log, std::vector<std::string>{"clearCaption"});

    mod.MayInterrupt = true;
    pipeline.Speak("cuts in");
    EXPECT_EQ(state.spoken.size(), 1u);
}

// A refused text sets VoiceFailed, appends one log line naming the error and shows the error
// picture. A second refused text is still sent to the engine and adds a second line. The first
// text that is spoken clears the flag and hides the character once; later texts find the flag
// already clear and hide nothing.
TEST_F(PipelineFixture, FailureLogsANamedLineShowsTheSickPictureAndTheNextTextSpeaksAgain) {
    state.rejectTexts("cannot", markupError);
    pipeline.Speak("this cannot be said");
    EXPECT_TRUE(mod.VoiceFailed);
    EXPECT_EQ(logContent(), "6-3-2008: Speech Error #-2147200966 Markup is not valid\n");
    EXPECT_EQ(window.log.back(), "showVoiceError");

    // The next text is tried, not turned away: it fails again with its own error named...
    pipeline.Speak("this cannot be said either");
    EXPECT_EQ(logContent(), "6-3-2008: Speech Error #-2147200966 Markup is not valid\n"
                            "6-3-2008: Speech Error #-2147200966 Markup is not valid\n");
    EXPECT_EQ(window.log.back(), "showVoiceError");

    // ...or it is spoken, and the sick picture goes.
    state.spoken.clear();
    pipeline.Speak("hello");
    EXPECT_EQ(state.spoken, std::vector<std::string>{"<pitch middle=\"1\">hello</pitch>"});
    EXPECT_FALSE(mod.VoiceFailed);
    EXPECT_EQ(window.log.back(), "hideCharacter");
    EXPECT_EQ(std::count(window.log.begin(), window.log.end(), "hideCharacter"), 1);
    pipeline.Speak("again"); // nothing to take down any more
    EXPECT_EQ(std::count(window.log.begin(), window.log.end(), "hideCharacter"), 1);
}

// An error with no source and no description is logged as "quorp Error #0 Speech failed", and
// ReportFailure with an empty error writes the same line.
TEST_F(PipelineFixture, ALogLineAlwaysNamesTheError) {
    const platform::SpeechError nameless(0, "", "");
    state.rejectTexts("", nameless);
    pipeline.Speak("hello");
    pipeline.ReportFailure({});
    EXPECT_EQ(logContent(),
              "6-3-2008: quorp Error #0 Speech failed\n6-3-2008: quorp Error #0 Speech failed\n");
}

// The strict markup flag is added only when the markup voice speaks a text from SpeakMarkup. Plain
// Speak on that voice sends async alone, and any other voice gets async plus not-XML whichever way
// the text came.
TEST_F(PipelineFixture, OnlyTheMarkupEditorsTextsAreReadStrictly) {
    const struct {
        const char* voiceName;
        bool fromMarkupEditor;
        int flags;
    } cases[] = {
        {"Microsoft Sam", false, platform::SpeakAsync},
        {"Microsoft Sam", true, platform::SpeakAsync | platform::SpeakMarkupStrictly},
        {"English (America)", false, platform::SpeakAsync | platform::SpeakIsNotXml},
        {"English (America)", true, platform::SpeakAsync | platform::SpeakIsNotXml},
    };
    for (const auto& c : cases) {
        mod.Settings.QuorpVoice = c.voiceName;
        state.calls.clear();
        if (c.fromMarkupEditor)
            pipeline.SpeakMarkup("x <y> z");
        else
            pipeline.Speak("x <y> z");
        ASSERT_FALSE(state.calls.empty());
        EXPECT_EQ(state.calls.back().value, c.flags) << c.voiceName << " " << c.fromMarkupEditor;
    }
}

// With no engine, and with the log folder missing so the append fails, Speak still sets
// VoiceFailed and shows the error picture.
TEST_F(PipelineFixture, MissingEngineAndUnwritableLogStillEndInTheErrorBranch) {
    voice.Release();
    mod.ProgramFolder = mod.ProgramFolder / "missing-folder";
    pipeline.Speak("hello");
    EXPECT_TRUE(mod.VoiceFailed);
    EXPECT_EQ(window.log.back(), "showVoiceError");
}

// Each draws call builds a fresh pipeline, so no memory of recent phrases carries over between
// cases, and returns what the engine spoke.
TEST_F(PipelineFixture, RandSayRotationAndTermination) {
    auto draws = [&](std::vector<std::string> phrases, int times) {
        mod.PhraseBook.randomPhrases.texts = std::move(phrases);
        core::SpeakingPipeline fresh{mod, voice, window, clock, random}; // nothing said lately
        state.spoken.clear();
        for (int i = 0; i < times; ++i)
            fresh.RandSay();
        return state.spoken;
    };
    mod.Settings.QuorpVoice = "English (America)";

    // One phrase comes back every time; with two, no draw repeats the one before it.
    EXPECT_EQ(draws({"only"}, 3), (std::vector<std::string>{"only", "only", "only"}));

    const auto two = draws({"a", "b"}, 6);
    for (std::size_t i = 1; i < two.size(); ++i)
        EXPECT_NE(two[i], two[i - 1]);

    // Many phrases: none of the last n - 1 comes back, and after the first round the order repeats.
    const auto many = draws({"p1", "p2", "p3", "p4", "p5"}, 15);
    // For i = 0 the window is draws 0 to 3. Every window of four consecutive draws from five
    // phrases must hold four different texts.
    for (std::size_t i = 0; i + 4 < many.size(); ++i)
        EXPECT_EQ(std::set<std::string>(many.begin() + long(i), many.begin() + long(i) + 4).size(), 4u);
    EXPECT_EQ(mod.LastPhrase, many.back());

    // Duplicate texts: every text is soon a recent one, and the draw must still end.
    EXPECT_EQ(draws({"same", "same", "same"}, 5).size(), 5u);

    // The phrase book is not changed by speaking its phrases.
    EXPECT_EQ(draws({"Hmm... #1", "x"}, 2).size(), 2u);
    EXPECT_EQ(mod.PhraseBook.randomPhrases.texts[0], "Hmm... #1");

    // With phoneme capture on, RandSay speaks nothing at all.
    mod.PhonemeCapture = true;
    EXPECT_TRUE(draws({"a", "b"}, 2).empty());
}

namespace {

// The pipeline over the fake engine that raises stream events, with the window hidden at each end of a
// stream as the lip sync does it.
struct StreamingFixture : ::testing::Test, platform::SpeechEvents {
    core::ProgramState mod;
    TempFolder folder;
    FakeSpeechEngineFactory factory;
    // A reference into the factory's state, so it must be declared after factory.
    FakeSpeechState& state = factory.state();
    FakePump pump;
    FakeClock clock;
    FakeWindow window;
    core::Random random{5};
    // The fixture itself receives the voice's events, so every stream end reaches onEndStream.
    // Declaration order matters: the voice needs factory, pump and mod built first, and the
    // pipeline needs the voice.
    speech::VoiceEngine voice{factory, pump, mod.Settings, *this};
    core::SpeakingPipeline pipeline{mod, voice, window, clock, random};

    void onStartStream() override {}
    void onWord(int, int) override {}
    void onPhoneme(int) override {}
    void onViseme(int) override {}
    // After a retry, this is what leaves "hideCharacter" as the last window entry.
    void onEndStream() override { window.hideCharacter(); }

    void SetUp() override {
        mod.ProgramFolder = folder.path();
        // Engine events are delivered only when the pump runs, so a test controls when stream
        // starts and ends arrive.
        pump.onPump = [this] { state.deliverEvents(); };
        voice.InitVoice();
    }
};

} // namespace

// Delivering two events starts the first utterance's stream. The refused text then cuts in, and
// pumping delivers what remains, including that stream's end, which hides the character. The error
// picture must still be the last entry. A retry followed by a pump clears the flag and hides it.
TEST_F(StreamingFixture, AFailureThatCutsIntoAnUtteranceKeepsTheSickPictureUp) {
    for (const char* name : {"Microsoft Sam", "English (Great Britain)"}) {
        mod.Settings.QuorpVoice = name;
        pipeline.Speak("Hello there");
        state.deliverEvents(2); // speaking: the stream has started
        window.log.clear();
        state.rejectTexts("cannot", platform::SpeechError(-2147200966, "fake", "Speaking failed"));
        pipeline.Speak("This cannot be said"); // cuts into the utterance above, then fails
        pump.pumpEvents();                     // whatever the engine still had to say arrives
        EXPECT_TRUE(mod.VoiceFailed) << name;
        EXPECT_EQ(window.log.back(), "showVoiceError") << name;

        pipeline.RetryVoice();
        pump.pumpEvents();
        EXPECT_FALSE(mod.VoiceFailed) << name;
        EXPECT_EQ(window.log.back(), "hideCharacter") << name;
    }
}
