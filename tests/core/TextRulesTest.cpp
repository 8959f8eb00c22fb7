#include "core/ErrorLog.h"
#include "core/QuorpLife.h"
#include "core/SpeakingPipeline.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace quorp::core;

TEST(StripTags, RemovesTagsAndLeavesWhatCannotBeATag) {
    struct Case {
        const char* text;
        const char* stripped;
        int strayClosers;
    } cases[] = {
        {"plain text", "plain text", 0},
        {"a <b>bold</b> word", "a bold word", 0},
        {"<b>x</b> and <b>y</b>", "x and y", 0},  // every occurrence of a tag goes at once
        {"<<b>>", ">", 0},                       // the tag "<<b>" goes; a lone ">" stays
        {"a > b < c", "a  b < c", 1},             // the ">" before the only "<" goes, the "<" stays
        {"x > y > <i>z</i>", "x  y  z", 2},
        {"<pitch middle=\"1\">hi</pitch>", "hi", 0},
        {"<a<b>c>", "c>", 0},                    // nested: the first "<" to the first ">"
        {"no close <", "no close <", 0},
        {"", "", 0},
    };
    for (const Case& c : cases) {
        int closers = 0;
        EXPECT_EQ(StripTags(c.text, [&] { ++closers; }), c.stripped) << c.text;
        EXPECT_EQ(closers, c.strayClosers) << c.text;
    }
}

TEST(RewriteForSpeech, EllipsisAndHashSign) {
    EXPECT_EQ(RewriteForSpeech("Wait... #1"), "Wait.  number 1");
    EXPECT_EQ(RewriteForSpeech("...."), ". .");
    EXPECT_EQ(RewriteForSpeech("##"), "number number ");
}

TEST(PitchText, BlankBeforeNonNegativeOnlyInTheBlankForm) {
    EXPECT_EQ(PitchText(1, PitchForm::Bare), "1");
    EXPECT_EQ(PitchText(-3, PitchForm::Bare), "-3");
    EXPECT_EQ(PitchText(0, PitchForm::LeadingBlankWhenNonNegative), " 0");
    EXPECT_EQ(PitchText(7, PitchForm::LeadingBlankWhenNonNegative), " 7");
    EXPECT_EQ(PitchText(-7, PitchForm::LeadingBlankWhenNonNegative), "-7");
}

TEST(ErrorLog, LineHasDateWithoutLeadingZerosAndAppends) {
    quorp::platform::LocalTime june3{2008, 6, 3, 3, 14, 5, 0};
    EXPECT_EQ(ErrorLogLine(june3, {"Speech", -2147200966, "Bad markup"}),
              "6-3-2008: Speech Error #-2147200966 Bad markup");
    EXPECT_EQ(ErrorLogLine(june3, {}), "6-3-2008:  Error #0 ");

    const auto folder = std::filesystem::temp_directory_path() / ("quorp-log-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const auto log = folder / "quorperr.log";
    ASSERT_TRUE(AppendErrorLog(log, "first"));
    ASSERT_TRUE(AppendErrorLog(log, "second"));
    std::ifstream in(log);
    std::string content((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(content, "first\nsecond\n");
    EXPECT_FALSE(AppendErrorLog(folder / "missing" / "quorperr.log", "x"));
    std::filesystem::remove_all(folder);
}

TEST(PhraseDefaults, EmptyCategoriesGetTheirDefaultAndOnlyThreePhrasesMeanSave) {
    quorp::phrases::PhraseBook empty;
    EXPECT_TRUE(ApplyPhraseDefaults(empty));
    EXPECT_EQ(empty.greetings.texts, std::vector<std::string>{"Hello!"});
    EXPECT_EQ(empty.randomPhrases.texts,
              std::vector<std::string>{"The more you run over a dead cat, the flatter it gets."});
    EXPECT_EQ(empty.goodbyes.texts, std::vector<std::string>{"Goodbye."});

    quorp::phrases::PhraseBook noRandom;
    noRandom.greetings.texts = {"Hi", "Howdy"};
    noRandom.goodbyes.texts = {"Bye"};
    EXPECT_FALSE(ApplyPhraseDefaults(noRandom)); // 2 + 1 + 1: not rewritten
    EXPECT_EQ(noRandom.greetings.texts.size(), 2u);
    EXPECT_EQ(noRandom.randomPhrases.texts.size(), 1u);

    quorp::phrases::PhraseBook oneEach;
    oneEach.greetings.texts = {"Hi"};
    oneEach.randomPhrases.texts = {"Hm"};
    oneEach.goodbyes.texts = {"Bye"};
    EXPECT_TRUE(ApplyPhraseDefaults(oneEach)); // one in each: rewritten (harmless, same content)
    EXPECT_EQ(oneEach.greetings.texts, std::vector<std::string>{"Hi"});
}
