#pragma once
// What a second start of the program asks of the running copy, and the program's command line.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quorp::core {

// The commands the running copy takes on its local socket: its menu at the pointer (for desktops without a
// tray), and the menu entries the desktop entry offers as actions. A closed set of short fixed words.
enum class CopyCommand { Menu, SayIt, ControlPanel, Phrases, QuietHour, Exit };

// No command word is longer; anything longer is not a command.
inline constexpr std::size_t MaxCommandWordLength = 16;

// The command a word names exactly (no blanks, no other case), or nothing.
std::optional<CopyCommand> ParseCommandWord(std::string_view word);
std::string_view CommandWord(CopyCommand command);

struct CommandLine {
    enum class Kind { Run, Help, Error };
    Kind kind = Kind::Run;
    std::optional<CopyCommand> action; // --action NAME: one of the menu entries, never Menu
    std::string error;                 // with Kind::Error: what was wrong, for standard error
};

// The arguments after the program's name (Qt's own options already taken out): `--help` / `-h`,
// `--action NAME` or `--action=NAME`, at most one action. Anything else is an error.
CommandLine ParseCommandLine(std::span<const std::string> arguments);

// What `--help` prints.
std::string CommandLineHelp();

// What a second start does after sending its command to the running copy: `answered` is the running copy's
// answer (true: it did it), nothing when it could not be reached. A plain second start (no action) asks for
// the menu and shows the "already running" box unless the running copy opened it.
enum class SecondStartStep { Done, ShowAlreadyRunning, ActionNotDone, NotReached };
SecondStartStep AfterAnswer(std::optional<CopyCommand> action, std::optional<bool> answered);

} // namespace quorp::core
