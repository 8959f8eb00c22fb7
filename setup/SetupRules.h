#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// The installer launcher's rules: which window the command line asks for, the texts of each edition, and the
// command lines that install and remove the program's package with the distribution's own tools.
namespace quorp::setup {

// The package the build makes, as it lies beside the launcher, and the name it is installed under.
extern const char* const PackageFileName;
extern const char* const PackageName;

// The argument that asks for removal instead of installation: the whole argument text, case-sensitive.
inline constexpr std::string_view RemoveArgument = "/u";

enum class SetupMode { Install, Remove };

// `arguments` are the command-line arguments without the program's own name. Only a command line that is
// exactly "/u" asks for removal; anything else ("/U", "/u extra", "-u") shows the licence.
SetupMode modeForArguments(const std::vector<std::string>& arguments);

// The two editions differ only in the texts that name the edition.
enum class Edition { XP, Vista };

struct SetupTexts {
    std::string mainCaption;      // frmSetupMain's window title
    std::string title;            // lbltitle
    std::string licence;          // txteula, lines separated by "\n"
    std::string disagree;         // cmdcancel
    std::string agree;            // cmdagree
    std::string uninstallCaption; // frmSetupUninstall's window title
    std::string uninstallLabel;   // lblunin
    std::string cancel;           // cmdCancel
    std::string next;             // cmdnext
};

const SetupTexts& textsFor(Edition edition);

// One program started with a list of arguments; nothing is ever handed to a shell as a string of paths.
struct Command {
    std::string program;
    std::vector<std::string> arguments;
    bool operator==(const Command&) const = default;
};

// How the installer gets administrator rights.
enum class Rights {
    AlreadyAdministrator, // running as root: the tools run directly, nobody is asked
    Polkit,               // pkexec, which asks through the desktop's authentication agent
    TerminalSudo,         // a terminal window in which sudo asks for the password
};

enum class Action { Install, Remove };

// The setting, passed through env, that keeps apt-get and debconf from asking anything.
extern const char* const DebianFrontend;

// The distribution's own command for the action: apt-get, started through env with DebianFrontend, installs
// the package file beside the launcher (its dependencies with it) or purges the installed package.
// `launcherFolder` is absolute.
Command packageToolCommand(Action action, const std::filesystem::path& launcherFolder);

// `tool` wrapped so that it runs with administrator rights in the given way. `terminal` is the terminal
// program used for TerminalSudo (it takes "-e program arguments...").
Command withRights(const Command& tool, Rights rights, const std::string& terminal = "x-terminal-emulator");

// The ways to get administrator rights, in the order they are tried: root needs none; otherwise the
// desktop's agent first and a terminal with sudo where there is no agent.
std::vector<Rights> rightsToTry(bool runningAsRoot);

// How a started installer ended.
struct Outcome {
    bool started = true;
    bool crashed = false;
    int exitStatus = 0;
    std::string errorOutput; // what it wrote to its error output (the last part of it)
};

// True when this way of getting rights could not be used at all, so that the next one is to be tried: the
// program is missing, or pkexec found no authentication agent or no polkit to ask through.
bool tryNextRights(Rights rights, const Outcome& outcome);

// The message shown when the installer could not be started or failed; empty when it succeeded. A terminal
// with sudo shows the installer's failure and its exit status in its own window, so only its failing to
// start is reported here.
std::string failureMessage(Action action, Rights rights, const Command& command, const Outcome& outcome);

// The message shown when the package file is not beside the launcher.
std::string missingPackageMessage(const std::filesystem::path& packagePath);

// What the launcher found of the package or of a folder on the way to it (as lstat sees it).
struct PlaceFacts {
    enum class Kind { RegularFile, Folder, Link, Other };
    std::filesystem::path path;
    Kind kind = Kind::Other;
    unsigned owner = 0; // user id
    unsigned mode = 0;  // permission bits, the sticky bit (01000) included
};

// Why the package must not be installed as root from where it lies, or empty when it may: between the
// licence and the package tool reading it, anyone who can write the package or its folder could put another
// package in its place. The package must be a regular file (not a link); it and its folder must belong to
// `user` or to root and be writable by their owner alone. A folder further up must belong to `user` or root
// too, and be writable by its owner alone unless it is sticky (as /tmp is), where nobody may rename what
// belongs to another. `folders` lists the package's folder first, then each folder above it up to "/".
std::string unsafePackageMessage(const PlaceFacts& package, const std::vector<PlaceFacts>& folders,
                                 unsigned user);

} // namespace quorp::setup
