// The oracle's rules: which list answers, the draw that never repeats, the empty question, and how
// SpeakForOracle says its text through the speaking pipeline (over the fake engine).
#include "oracle/Oracle.h"
#include "tests/core/CoreFakes.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace quorp::oracle {
namespace {

using testing::FakeSpeechState;

// A random source that hands out the given values in turn.
std::function<double()> script(std::vector<double> values) {
    // The position lives in a shared_ptr so copies of the returned function share it; values
    // repeat by modulo, e.g. {0.0, 0.5} gives 0.0, 0.5, 0.0 and so on.
    auto at = std::make_shared<std::size_t>(0);
    return [values = std::move(values), at] { return values[(*at)++ % values.size()]; };
}

// Numbers are 1-based as in the cases and turned into 0-based indices for the lookup.
TEST(OracleAnswers, ListsHoldTwentyAnswersWordForWord) {
    struct Case {
        const AnswerList& list;
        int number;
        const char* answer;
    } cases[] = {
        {StatementAnswers, 1, "Very funny wise guy."},
        {StatementAnswers, 9, "Thats a funny looking question mark you have there."},
        {StatementAnswers, 19, "Hello?  Is this thing on?"},
        {StatementAnswers, 20, "Check, 1, 2, maybe you should ask a question."},
        {ShoutingAnswers, 1, "Whoa, calm down there pal!"},
        {ShoutingAnswers, 5, "I'm rubber and you're glue... never mind, I won't stoop to your level."},
        {ShoutingAnswers, 13, "We'll if that's the way you're going to act.  I just won't say anything."},
        {ShoutingAnswers, 20, "Watch it, bud."},
        {FortuneAnswers, 1, "I wouldn't plan on it."},
        {FortuneAnswers, 10, "It's a possiblility."},
        {FortuneAnswers, 11, "No."},
        {FortuneAnswers, 20, "I would say so, yes."},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(c.list[static_cast<std::size_t>(c.number - 1)], c.answer) << c.number;
    // Every answer in all three lists is longer than two bytes, so none is blank.
    for (const AnswerList* list : {&StatementAnswers, &ShoutingAnswers, &FortuneAnswers})
        for (const char* answer : *list)
            EXPECT_GT(std::string(answer).size(), 2u);
}

// Only the final byte counts and nothing is trimmed: "!" picks ShoutingAnswers, "." picks
// StatementAnswers, anything else FortuneAnswers, so "Answer me! " and "Answer me.\n" are
// fortunes.
TEST(OracleAnswers, TheVeryLastCharacterChoosesTheList) {
    struct Case {
        const char* question;
        const AnswerList* list;
    } cases[] = {
        {"Will I have a nice day?\r\n", &FortuneAnswers}, // the sample question ends in a line feed
        {"Will I have a nice day?\n", &FortuneAnswers},
        {"Will it rain?", &FortuneAnswers},
        {"Will it rain", &FortuneAnswers},
        {"It will rain.", &StatementAnswers},
        {"Answer me!", &ShoutingAnswers},
        {"Answer me! ", &FortuneAnswers},
        {"Answer me.\n", &FortuneAnswers},
        {"\xc3\x87"
         "a va!",
         &ShoutingAnswers},
        {"\xe2\x80\xa6", &FortuneAnswers}, // an ellipsis is not a full stop
    };
    for (const Case& c : cases)
        EXPECT_EQ(&ListFor(c.question), c.list) << c.question;
}

// Traced as Int(21 * r): 0.5 gives 10, 0.999 gives 20.979 and so 20, 5.5/21 gives 5 which equals
// last and is redrawn, 0.1 gives 2.1 and so 2, and just over 1/21 gives 1.
TEST(OracleAnswers, DrawSkipsZeroAndTheLastNumber) {
    struct Case {
        std::vector<double> values;
        int last;
        int drawn;
    } cases[] = {
        {{0.0, 0.5}, 0, 10},               // Int(21 * 0) is 0: drawn again
        {{0.999, 0.5}, 0, 20},             // the top of the range
        {{5.5 / 21, 5.5 / 21, 0.1}, 5, 2}, // 5 is the last answer: drawn again until it is not
        {{1.0 / 21 + 1e-9}, 0, 1},         // the smallest
    };
    for (const Case& c : cases) {
        // setSource makes the draw see exactly the scripted values in order.
        core::Random random;
        random.setSource(script(c.values));
        EXPECT_EQ(DrawAnswerNumber(random, c.last), c.drawn);
    }
}

TEST(OracleAnswers, SubmissionsNeverRepeatANumberAcrossListsAndReachAllOthers) {
    // A fixed seed makes the 4000 submissions repeat the same way each run.
    core::Random random(20261214);
    PsychicOracle oracle(random);
    // The questions cycle through all three lists: fortune, statement, shouting, then fortune
    // again.
    const char* questions[] = {"Why?", "No.", "Yes!", "Hm"};
    std::set<int> seenAfterSeven;
    int previous = 0;
    for (int i = 0; i < 4000; ++i) {
        const Submission submission = oracle.Submit(questions[i % 4]);
        const int number = oracle.LastAnswerNumber;
        ASSERT_GE(number, 1);
        ASSERT_LE(number, 20);
        // Consecutive numbers differ even when the list changes, since one last number is kept
        // across lists.
        ASSERT_NE(number, previous) << "submission " << i;
        EXPECT_EQ(submission.say, ListFor(questions[i % 4])[static_cast<std::size_t>(number - 1)]);
        EXPECT_FALSE(submission.emptyTheBox);
        // Collects what follows a 7; 19 distinct values means every number except 7 itself can
        // follow it.
        if (previous == 7) seenAfterSeven.insert(number);
        previous = number;
    }
    EXPECT_EQ(seenAfterSeven.size(), 19u);
}

TEST(OracleAnswers, BlankQuestionGetsThePromptAndKeepsTheLastNumber) {
    core::Random random(3);
    PsychicOracle oracle(random);
    oracle.Submit("Will I win?");
    const int last = oracle.LastAnswerNumber;
    // Questions of spaces alone count as empty.
    for (const char* blank : {"", " ", "     "}) {
        const Submission submission = oracle.Submit(blank);
        EXPECT_EQ(submission.say, EmptyQuestionPrompt);
        EXPECT_TRUE(submission.emptyTheBox);
        // The number is kept, so the next real answer still avoids the one given before the
        // blanks.
        EXPECT_EQ(oracle.LastAnswerNumber, last);
    }
    // Only blanks are trimmed: a lone line break is a question (ending in a line feed).
    const Submission lineBreak = oracle.Submit("\r\n");
    EXPECT_FALSE(lineBreak.emptyTheBox);
    // The line break is answered, so a new number is drawn.
    EXPECT_NE(oracle.LastAnswerNumber, last);
}

struct PsychicFixture : testing::PipelineParts {
    PsychicFixture() : PipelineParts(11) {}
    // The base SetUp runs before InitVoice, so the voice is set up on freshly prepared pipeline
    // parts.
    void SetUp() override {
        PipelineParts::SetUp();
        voice.InitVoice();
    }
    // Only Speak calls with text are kept, each as "value:text", so empty Speak calls do not show.
    std::vector<std::string> speaks() const {
        std::vector<std::string> out;
        for (const FakeSpeechState::Call& call : state.calls)
            if (call.operation == FakeSpeechState::Operation::Speak && !call.text.empty())
                out.push_back(std::to_string(call.value) + ":" + call.text);
        return out;
    }
};

// For one voice the text goes inside pitch markup with the pitch padded to two characters (" 0",
// "-3", " 1") and is not escaped; for the other, pitch 4 is dropped and the text goes bare.
TEST_F(PsychicFixture, SaysTheTextUnchangedWithTheBlankPitchAndGivesTheFocusBack) {
    struct Case {
        const char* voice;
        int pitch;
        const char* text;
        const char* sent;
    } cases[] = {
        {"Microsoft Sam", 0, "Yes.", "1:<pitch middle=\" 0\">Yes.</pitch>"},
        {"Microsoft Sam", -3, "No.", "1:<pitch middle=\"-3\">No.</pitch>"},
        {"Microsoft Sam", 1, "Wait... #1", "1:<pitch middle=\" 1\">Wait... #1</pitch>"},
        {"English (America)", 4, "a <b>bold</b> #1...", "17:a <b>bold</b> #1..."},
    };
    for (const Case& c : cases) {
        // The engine calls and window log are reset each round, so each case is checked alone.
        state.calls.clear();
        window.log.clear();
        mod.Settings.QuorpVoice = c.voice;
        mod.Settings.PitchValue = c.pitch;
        int focused = 0;
        SpeakForOracle(pipeline, window, c.text, [&] {
            window.log.push_back("focus");
            ++focused;
        });
        EXPECT_EQ(speaks(), std::vector<std::string>{c.sent}) << c.voice << " " << c.pitch;
        // The caption is cleared and the window shown and repainted before the focus callback
        // runs.
        EXPECT_EQ(window.log, (std::vector<std::string>{"clearCaption", "showAndRepaint", "focus"}));
        EXPECT_EQ(focused, 1);
        // The voice, rate and volume stay as the engine has them.
        for (const FakeSpeechState::Call& call : state.calls) {
            EXPECT_NE(call.operation, FakeSpeechState::Operation::SetVoice);
            EXPECT_NE(call.operation, FakeSpeechState::Operation::SetRate);
        }
    }
}

TEST_F(PsychicFixture, ASpeechFailureIsNotReportedAndTheFocusStillReturns) {
    // Speaking is rejected with an error, yet no voice failure is flagged and nothing is written
    // to quorperr.log.
    state.rejectTexts("", platform::SpeechError(-2147200966, "Speech", "Markup is not valid"));
    bool focused = false;
    SpeakForOracle(pipeline, window, "Yes.", [&] { focused = true; });
    EXPECT_TRUE(focused);
    EXPECT_FALSE(mod.VoiceFailed);
    EXPECT_EQ(read("quorperr.log"), "");
    // A failing focus is ignored too.
    EXPECT_NO_THROW(SpeakForOracle(pipeline, window, "Yes.", [] { throw std::runtime_error("gone"); }));
}

} // namespace
} // namespace quorp::oracle
