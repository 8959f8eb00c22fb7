/*
 * Tests the plain text rules: rewriting a text for speech, how a pitch number is written, the
 * error log's line format, the files the log refuses to append to, how the log is moved aside when
 * full, and the phrase defaults with the flag that says whether to save. Each file test works in a
 * temporary folder of its own.
 */
#include "core/ErrorLog.h"
#include "core/QuorpLife.h"
#include "core/SpeakingPipeline.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace quorp::core;

TEST(RewriteForSpeech, EllipsisAndHashSign) {
    // "..." becomes a period and a blank, and "#" becomes "number ". So "...." gives ". ." (the
    // fourth dot stays), and "##" gives "number number ".
    EXPECT_EQ(RewriteForSpeech("Wait... #1"), "Wait.  number 1");
    EXPECT_EQ(RewriteForSpeech("...."), ". .");
    EXPECT_EQ(RewriteForSpeech("##"), "number number ");
}

TEST(PitchText, BlankBeforeNonNegativeOnlyInTheBlankForm) {
    // Only the blank form adds a leading blank, and only before 0 or a positive pitch.
    EXPECT_EQ(PitchText(1, PitchForm::Bare), "1");
    EXPECT_EQ(PitchText(-3, PitchForm::Bare), "-3");
    EXPECT_EQ(PitchText(0, PitchForm::LeadingBlankWhenNonNegative), " 0");
    EXPECT_EQ(PitchText(7, PitchForm::LeadingBlankWhenNonNegative), " 7");
    EXPECT_EQ(PitchText(-7, PitchForm::LeadingBlankWhenNonNegative), "-7");
}

TEST(ErrorLog, LineHasDateWithoutLeadingZerosAndAppends) {
    quorp::platform::LocalTime june3{2008, 6, 3, 3, 14, 5, 0};
    // Month comes first, then day and year, with no leading zeros. An empty error keeps the blanks
    // around the missing source and description.
    EXPECT_EQ(ErrorLogLine(june3, {"Speech", -2147200966, "Bad markup"}),
              "6-3-2008: Speech Error #-2147200966 Bad markup");
    EXPECT_EQ(ErrorLogLine(june3, {}), "6-3-2008:  Error #0 ");

    const quorp::testing::TempFolder folder;
    const auto log = folder.file("quorperr.log");
    ASSERT_TRUE(AppendErrorLog(log, "first"));
    ASSERT_TRUE(AppendErrorLog(log, "second"));
    EXPECT_EQ(folder.read("quorperr.log"), "first\nsecond\n");
    // A missing parent folder makes the append fail; the folder is not created.
    EXPECT_FALSE(AppendErrorLog(folder.path() / "missing" / "quorperr.log", "x"));
}

// The log is written only when it is a regular file of the user's with one name: nothing is appended
// through a link, a dangling link makes no file where it points (an autostart entry, say), and a pipe
// never holds the writer up.
TEST(ErrorLog, OnlyARegularFileOfTheUsersIsAppendedTo) {
    struct Case {
        const char* name;
        std::function<void(const quorp::testing::TempFolder&)> make;
    };
    const Case cases[] = {
        {"a symbolic link",
         [](const auto& f) { std::filesystem::create_symlink(f.file("notes"), f.file("quorperr.log")); }},
        {"a dangling link",
         [](const auto& f) { std::filesystem::create_symlink(f.file("autostart"), f.file("quorperr.log")); }},
        {"a hard link",
         [](const auto& f) { std::filesystem::create_hard_link(f.file("notes"), f.file("quorperr.log")); }},
        {"a pipe", [](const auto& f) { ASSERT_EQ(::mkfifo(f.file("quorperr.log").c_str(), 0600), 0); }},
    };
    // Each case gets a fresh folder holding "notes", the file a link would reach. After the
    // refused append, "notes" must be unchanged and the dangling link must not have created
    // "autostart". The pipe case also needs the append to return rather than wait for a reader.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const quorp::testing::TempFolder folder;
        folder.write("notes", "my notes\n");
        c.make(folder);
        EXPECT_FALSE(AppendErrorLog(folder.file("quorperr.log"), "a line"));
        EXPECT_EQ(folder.read("notes"), "my notes\n");
        EXPECT_FALSE(std::filesystem::exists(folder.file("autostart")));
    }
}

// The log keeps about a mebibyte: a line that would take it past that moves it to quorperr.log.old first.
TEST(ErrorLog, AFullLogIsMovedAsideOnce) {
    const quorp::testing::TempFolder folder;
    const auto log = folder.file("quorperr.log");
    // The test counts on ErrorLogLimit leaving less than 98 bytes spare after perLog lines of 100
    // bytes, so that "next" (97 characters plus its line end) cannot fit.
    const std::string line(99, 'x');                              // 100 bytes with its line end
    const std::size_t perLog = ErrorLogLimit / 100;               // as many as fit
    const std::string next = std::string(87, 'y') + " next line"; // 98 bytes: one more does not fit
    for (std::size_t i = 0; i < perLog; ++i)
        ASSERT_TRUE(AppendErrorLog(log, line));
    EXPECT_EQ(std::filesystem::file_size(log), perLog * 100);
    EXPECT_FALSE(std::filesystem::exists(folder.file("quorperr.log.old")));
    // Appending "next" moves the full log to .old and starts a new log holding only "next".
    ASSERT_TRUE(AppendErrorLog(log, next));
    EXPECT_TRUE(folder.read("quorperr.log") == next + "\n");
    ASSERT_TRUE(std::filesystem::exists(folder.file("quorperr.log.old")));
    EXPECT_EQ(std::filesystem::file_size(folder.file("quorperr.log.old")), perLog * 100);
    // Once more full: the older copy goes.
    for (std::size_t i = 0; i < perLog; ++i)
        ASSERT_TRUE(AppendErrorLog(log, line));
    // Filling the new log again moves it aside once more, so .old now begins with "next" and the
    // first full copy is gone.
    EXPECT_TRUE(folder.read("quorperr.log.old").starts_with(next + "\n"));
    EXPECT_LE(std::filesystem::file_size(log), ErrorLogLimit);
}

// Each empty category gets its single default. The result is true only when the three lists then
// hold three phrases in all: an empty book becomes 1+1+1, true; 2+0+1 becomes 2+1+1, false; 1+1+1
// stays 3, true.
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
