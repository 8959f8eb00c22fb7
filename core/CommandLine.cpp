/*
 * Maps the six copy commands to their fixed words and back, turns the program's arguments into a
 * CommandLine, builds the help text, and picks what a second start does once the running copy has
 * answered. The single Words table drives parsing, word lookup and the list of action names shown
 * in errors and help. Menu is in the table but is left out of that list and refused as an
 * --action. A static_assert checks at compile time that every word fits MaxCommandWordLength.
 */
#include "core/CommandLine.h"

#include <array>
#include <utility>

namespace quorp::core {

namespace {

// The table's order is the order of names in ActionNames, and so in the help text and error
// messages.
constexpr std::array<std::pair<CopyCommand, std::string_view>, 6> Words{{
    {CopyCommand::Menu, "menu"},
    {CopyCommand::SayIt, "say-it"},
    {CopyCommand::ControlPanel, "control-panel"},
    {CopyCommand::Phrases, "phrases"},
    {CopyCommand::QuietHour, "quiet-hour"},
    {CopyCommand::Exit, "exit"},
}};

constexpr bool WordsFit() {
    for (const auto& [command, word] : Words)
        if (word.size() > MaxCommandWordLength) return false;
    return true;
}
static_assert(WordsFit(), "a command word is longer than MaxCommandWordLength");

constexpr std::string_view ActionOption = "--action";

// Gives "say-it, control-panel, phrases, quiet-hour, exit", because Menu is skipped.
std::string ActionNames() {
    std::string names;
    for (const auto& [command, word] : Words) {
        if (command == CopyCommand::Menu) continue;
        if (!names.empty()) names += ", ";
        names += word;
    }
    return names;
}

CommandLine Failed(std::string error) {
    return {CommandLine::Kind::Error, std::nullopt, std::move(error)};
}

} // namespace

std::optional<CopyCommand> ParseCommandWord(std::string_view word) {
    for (const auto& [command, known] : Words)
        if (word == known) return command;
    return std::nullopt;
}

std::string_view CommandWord(CopyCommand command) {
    for (const auto& [known, word] : Words)
        if (known == command) return word;
    // Gives an empty view for a value missing from the table; each of the six enumerators is in
    // it.
    return {};
}

CommandLine ParseCommandLine(std::span<const std::string> arguments) {
    CommandLine line;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        // Help is returned as soon as it is reached, so an error in an earlier argument is
        // reported instead of the help.
        if (argument == "--help" || argument == "-h") return {CommandLine::Kind::Help, std::nullopt, {}};
        std::string_view name;
        if (argument == ActionOption) {
            if (i + 1 == arguments.size()) return Failed("--action needs a name: " + ActionNames());
            // The next argument is taken as the name as it stands, even when it begins with "--",
            // and i moves past it.
            name = arguments[++i];
        } else if (argument.starts_with(ActionOption) && argument.size() > ActionOption.size() &&
                   argument[ActionOption.size()] == '=') {
            // "--action=" with nothing after it yields an empty name, which then fails below as
            // unknown action "".
            name = argument.substr(ActionOption.size() + 1);
        } else {
            return Failed("unknown option \"" + std::string(argument) + "\"");
        }
        // A second --action is refused after its name is read, whether or not that name is valid.
        if (line.action) return Failed("only one --action at a time");
        const auto command = ParseCommandWord(name);
        if (!command || *command == CopyCommand::Menu)
            return Failed("unknown action \"" + std::string(name) + "\"; the actions are " + ActionNames());
        line.action = command;
    }
    return line;
}

std::string CommandLineHelp() {
    return "Usage: quorp [--action NAME]\n"
           "\n"
           "Starts Quorp. When it already runs, a second start opens the running copy's menu at the mouse\n"
           "pointer where the desktop has no tray, and otherwise says that it is already running.\n"
           "\n"
           "  --action NAME  has the running copy do what its menu entry does, and ends at once; when Quorp\n"
           "                 is not running, it starts and then does it. NAME is one of:\n"
           "                 " +
           ActionNames() +
           "\n"
           "  -h, --help     shows this text\n"
           "\n"
           "Exit status: 0 done, 1 the running copy did not do the action (switched off in its Security\n"
           "settings) or could not be reached, 2 a wrong option.\n";
}

// With no action, an unreachable copy or a false answer both show the already-running box. With an
// action, no answer gives NotReached, true gives Done and false gives ActionNotDone.
SecondStartStep AfterAnswer(std::optional<CopyCommand> action, std::optional<bool> answered) {
    if (!action)
        return answered.value_or(false) ? SecondStartStep::Done : SecondStartStep::ShowAlreadyRunning;
    if (!answered) return SecondStartStep::NotReached;
    return *answered ? SecondStartStep::Done : SecondStartStep::ActionNotDone;
}

} // namespace quorp::core
