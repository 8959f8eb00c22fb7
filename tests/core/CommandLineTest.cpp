/*
 * Tests the mapping between copy commands and their short words, the parsing of the program's
 * arguments, and the choice of what a second start does next. CommandWord and ParseCommandWord
 * must round-trip and accept only an exact word. ParseCommandLine turns an argument list into Run,
 * Help or Error, with an optional action and error text. AfterAnswer combines the requested action
 * with whether the running copy answered, giving a SecondStartStep.
 */
#include "core/CommandLine.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace quorp::core;

namespace {

// Every command the tests walk through. Menu takes part in the word tests but is skipped where
// only actions count.
constexpr CopyCommand AllCommands[] = {CopyCommand::Menu,         CopyCommand::SayIt,
                                       CopyCommand::ControlPanel, CopyCommand::Phrases,
                                       CopyCommand::QuietHour,    CopyCommand::Exit};

TEST(CommandWords, EachCommandHasItsOwnShortWordThatReadsBack) {
    std::vector<std::string_view> seen;
    for (const CopyCommand command : AllCommands) {
        const std::string_view word = CommandWord(command);
        ASSERT_FALSE(word.empty());
        EXPECT_LE(word.size(), MaxCommandWordLength);
        EXPECT_EQ(ParseCommandWord(word), command) << word;
        // Compared with each earlier word, so no two commands share a word.
        for (const std::string_view other : seen)
            EXPECT_NE(word, other);
        seen.push_back(word);
    }
    EXPECT_EQ(CommandWord(CopyCommand::ControlPanel), "control-panel");
    EXPECT_EQ(CommandWord(CopyCommand::QuietHour), "quiet-hour");
}

TEST(CommandWords, AnythingButAnExactWordIsNoCommand) {
    // Case changes, surrounding whitespace, a trailing newline, an embedded NUL, prefixes,
    // extensions, other separators and path or shell text must all yield an empty optional.
    // std::string("menu\0", 5) keeps the NUL because the length is given.
    const std::string cases[] = {"",
                                 "Menu",
                                 "MENU",
                                 " menu",
                                 "menu ",
                                 "menu\n",
                                 std::string("menu\0", 5),
                                 "men",
                                 "menus",
                                 "say_it",
                                 "say it",
                                 "sayit",
                                 "control-panel-control-panel",
                                 "exit;rm",
                                 "../exit",
                                 "quiet-hour\r"};
    for (const std::string& word : cases)
        EXPECT_FALSE(ParseCommandWord(word)) << '"' << word << '"';
}

struct LineCase {
    std::vector<std::string> arguments;
    CommandLine::Kind kind;
    std::optional<CopyCommand> action;
    // Only checked for Error lines; it must appear somewhere in the error text.
    std::string errorMentions; // with Kind::Error
};

TEST(CommandLineOptions, TakesHelpAndOneActionAndRefusesEverythingElse) {
    using Kind = CommandLine::Kind;
    // Arguments are read left to right and the first decisive one wins. With "bogus" before
    // "--help" the result is Error. With a valid action before "--help" the result is Help and the
    // action is dropped. "menu" is a command word but no action. "--action=" reports an empty
    // quoted name. A second --action is refused.
    const LineCase cases[] = {
        {{}, Kind::Run, std::nullopt, ""},
        {{"--action", "say-it"}, Kind::Run, CopyCommand::SayIt, ""},
        {{"--action", "control-panel"}, Kind::Run, CopyCommand::ControlPanel, ""},
        {{"--action=phrases"}, Kind::Run, CopyCommand::Phrases, ""},
        {{"--action", "quiet-hour"}, Kind::Run, CopyCommand::QuietHour, ""},
        {{"--action=exit"}, Kind::Run, CopyCommand::Exit, ""},
        {{"--help"}, Kind::Help, std::nullopt, ""},
        {{"-h"}, Kind::Help, std::nullopt, ""},
        {{"--action", "bogus", "--help"},
         Kind::Error,
         std::nullopt,
         "\"bogus\""}, // in order: the error first
        {{"--action", "exit", "--help"}, Kind::Help, std::nullopt, ""},
        // The menu is what a plain second start asks for; it is no action of the desktop entry.
        {{"--action", "menu"}, Kind::Error, std::nullopt, "\"menu\""},
        {{"--action"}, Kind::Error, std::nullopt, "needs a name"},
        {{"--action="}, Kind::Error, std::nullopt, "unknown action \"\""},
        {{"--action", "Say-It"}, Kind::Error, std::nullopt, "\"Say-It\""},
        {{"--action", "say-it", "--action", "exit"}, Kind::Error, std::nullopt, "only one"},
        {{"--actions=exit"}, Kind::Error, std::nullopt, "\"--actions=exit\""},
        {{"--verbose"}, Kind::Error, std::nullopt, "\"--verbose\""},
        {{"say-it"}, Kind::Error, std::nullopt, "\"say-it\""},
        {{"-"}, Kind::Error, std::nullopt, "\"-\""},
    };
    for (const LineCase& c : cases) {
        std::string shown;
        // Joins the arguments with trailing spaces, only to label a failure.
        for (const std::string& argument : c.arguments)
            shown += argument + " ";
        const CommandLine line = ParseCommandLine(c.arguments);
        EXPECT_EQ(line.kind, c.kind) << shown;
        EXPECT_EQ(line.action, c.action) << shown;
        if (c.kind == Kind::Error) {
            EXPECT_NE(line.error.find(c.errorMentions), std::string::npos) << shown << "-> " << line.error;
        }
    }
}

TEST(CommandLineOptions, UnknownActionAndHelpNameEveryAction) {
    // The unknown-action error lists the valid actions, as the help text does.
    const std::string error = ParseCommandLine(std::vector<std::string>{"--action", "x"}).error;
    const std::string help = CommandLineHelp();
    for (const CopyCommand command : AllCommands) {
        // Menu is no command-line action, so neither text needs to name it.
        if (command == CopyCommand::Menu) continue;
        EXPECT_NE(error.find(CommandWord(command)), std::string::npos) << CommandWord(command);
        EXPECT_NE(help.find(CommandWord(command)), std::string::npos) << CommandWord(command);
    }
    EXPECT_NE(help.find("--action NAME"), std::string::npos);
    EXPECT_NE(help.find("--help"), std::string::npos);
}

struct AnswerCase {
    std::optional<CopyCommand> action;
    std::optional<bool> answered;
    SecondStartStep step;
};

TEST(SecondStart, ShowsTheBoxOnlyWhereThePlainStartsMenuWasNotOpened) {
    // The answer is nullopt when the running copy gave no answer. A plain start is Done only on a
    // yes, and otherwise shows the already-running box. An action is Done on yes, ActionNotDone on
    // no, and NotReached with no answer.
    const AnswerCase cases[] = {
        // A plain start: the menu opened where there is no tray; the box as ever where there is one, and
        // where the running copy cannot be reached (an older copy without the socket).
        {std::nullopt, true, SecondStartStep::Done},
        {std::nullopt, false, SecondStartStep::ShowAlreadyRunning},
        {std::nullopt, std::nullopt, SecondStartStep::ShowAlreadyRunning},
        // An action never shows the box.
        {CopyCommand::ControlPanel, true, SecondStartStep::Done},
        {CopyCommand::ControlPanel, false, SecondStartStep::ActionNotDone},
        {CopyCommand::Exit, std::nullopt, SecondStartStep::NotReached},
    };
    for (const AnswerCase& c : cases)
        EXPECT_EQ(AfterAnswer(c.action, c.answered), c.step)
            << (c.action ? CommandWord(*c.action) : "plain") << " answered "
            << (c.answered ? (*c.answered ? "yes" : "no") : "nothing");
}

} // namespace
