#include "core/ErrorLog.h"
#include "core/QuorpLife.h"
#include "core/SpeakingPipeline.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

using namespace quorp::core;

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

    const quorp::testing::TempFolder folder;
    const auto log = folder.file("quorperr.log");
    ASSERT_TRUE(AppendErrorLog(log, "first"));
    ASSERT_TRUE(AppendErrorLog(log, "second"));
    EXPECT_EQ(folder.read("quorperr.log"), "first\nsecond\n");
    EXPECT_FALSE(AppendErrorLog(folder.path() / "missing" / "quorperr.log", "x"));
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
