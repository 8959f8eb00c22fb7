/*
 * Turns the launcher's choices into data: the mode from the command line, each edition's texts,
 * the apt-get command line and its wrapping for administrator rights, and the messages for a
 * failure or an unsafe package place. Nothing here starts a process or looks at the disk; callers
 * pass in facts such as an Outcome or lstat results and act on the Command or message returned. A
 * run takes packageToolCommand, wraps it with withRights for each entry of rightsToTry in order,
 * asks tryNextRights after each Outcome whether to move on, and has failureMessage turn the last
 * Outcome into text.
 */
#include "setup/SetupRules.h"

#include <array>

#ifndef QUORP_PACKAGE_FILE_NAME
#error "the build names the package file (QUORP_PACKAGE_FILE_NAME)"
#endif

namespace quorp::setup {

const char* const PackageFileName = QUORP_PACKAGE_FILE_NAME;
const char* const PackageName = "quorp";
const char* const DebianFrontend = "DEBIAN_FRONTEND=noninteractive";

SetupMode modeForArguments(const std::vector<std::string>& arguments) {
    return arguments.size() == 1 && arguments.front() == RemoveArgument ? SetupMode::Remove
                                                                        : SetupMode::Install;
}

namespace {

// The licence, with the places where the edition is named left as "{EDITION}".
constexpr std::string_view LicenceTemplate =
    "THE QUORP {EDITION} - LICENCE AGREEMENT\n"
    "\n"
    "The Quorp {EDITION} is made by Zando Pilkwater, Mabel Quist and Orrin Tubb. Please read this agreement "
    "before you install it. By choosing \"I AGREE!\" you accept its terms; if you do not, choose "
    "\"I DISAGREE!\" and nothing is installed.\n"
    "\n"
    "1. LICENCE. You may install The Quorp {EDITION} on as many computers as you like and use it there, at "
    "home, at school or at work, free of charge.\n"
    "\n"
    "2. FREE DISTRIBUTION. You may copy The Quorp {EDITION} and give it to anyone, provided you pass it on "
    "whole and unchanged, with this agreement, and charge nothing for it. You may not sell it, rent it out, "
    "or pass off its character, pictures or phrases as your own.\n"
    "\n"
    "3. PARENTAL ADVISORY. Some of the phrases The Quorp {EDITION} says out of the box are cheeky and not "
    "meant for small children. Parents: open \"Quorp Phrases\" from the tray menu and remove any phrase you "
    "do not want it to say; the phrase editor keeps your choice.\n"
    "\n"
    "4. NO WARRANTY. The Quorp {EDITION} is provided as it is, without warranty of any kind, express or "
    "implied, including fitness for a particular purpose. Its makers are not liable for any damage arising "
    "from its use or from being unable to use it. It may speak at inconvenient moments.\n"
    "\n"
    "Moof!";

std::string licenceFor(std::string_view editionName) {
    std::string text(LicenceTemplate);
    constexpr std::string_view marker = "{EDITION}";
    for (auto at = text.find(marker); at != std::string::npos; at = text.find(marker, at))
        text.replace(at, marker.size(), editionName);
    return text;
}

// The edition name and the suffix together make the name in the title and in the uninstall label.
// ("XP", "!") gives "The Quorp XP!  Setup", and ("Vista", "") gives "The Quorp Vista  Setup", both
// with two spaces before "Setup". The licence gets only the edition name, without the suffix.
SetupTexts editionTexts(std::string_view editionName, std::string_view titleSuffix) {
    // The captions, buttons and everything else are the same in both editions.
    return SetupTexts{
        "The Quorp XP! Setup",
        "The Quorp " + std::string(editionName) + std::string(titleSuffix) + "  Setup",
        licenceFor(editionName),
        "I DISAGREE!",
        "I AGREE!",
        "The Quorp XP! - Uninstall Program",
        "This program will uninstall The Quorp " + std::string(editionName) + std::string(titleSuffix),
        "&Cancel",
        "&Next ->",
    };
}

} // namespace

const SetupTexts& textsFor(Edition edition) {
    // The array is built once, on the first call, and kept for the program's life, so the returned
    // reference stays valid. Edition::XP takes index 0 and any other value takes index 1.
    static const std::array<SetupTexts, 2> texts = {editionTexts("XP", "!"), editionTexts("Vista", "")};
    return texts[edition == Edition::XP ? 0 : 1];
}

Command packageToolCommand(Action action, const std::filesystem::path& launcherFolder) {
    // apt-get takes a package file when the argument is a path to an existing ".deb"; an absolute path can
    // never be read as an option or a package name. pkexec and sudo start it with a clean environment, so
    // the setting that keeps it from asking questions goes into the command itself.
    if (action == Action::Install)
        return {"/usr/bin/env",
                {DebianFrontend, "/usr/bin/apt-get", "install", "--yes",
                 (launcherFolder / PackageFileName).string()}};
    // Removal ignores launcherFolder and purges by PackageName, which also drops the package's
    // configuration files. Installation instead hands apt-get the absolute file path, so "/opt/dl"
    // gives "/opt/dl/" followed by PackageFileName.
    return {"/usr/bin/env", {DebianFrontend, "/usr/bin/apt-get", "purge", "--yes", PackageName}};
}

namespace {

// Run in the terminal by /bin/sh with the command as its arguments ("$@"): a fixed text, never built from
// paths. It keeps the window open on failure so that the message can be read.
constexpr const char* TerminalScript =
    "\"$@\"; status=$?; if [ \"$status\" -ne 0 ]; then "
    "printf '\\nThe installer failed (exit status %d). Press Enter to close this window.' \"$status\"; "
    "read -r answer; fi; exit \"$status\"";
constexpr const char* TerminalTitle = "The Quorp - administrator rights";

} // namespace

Command withRights(const Command& tool, Rights rights, const std::string& terminal) {
    switch (rights) {
    case Rights::AlreadyAdministrator:
        return tool;
    case Rights::Polkit: {
        // pkexec gets the tool's program as its first argument, followed by the tool's own
        // arguments in order, so the line reads pkexec /usr/bin/env DEBIAN_FRONTEND=noninteractive
        // /usr/bin/apt-get ...
        Command command{"pkexec", {tool.program}};
        command.arguments.insert(command.arguments.end(), tool.arguments.begin(), tool.arguments.end());
        return command;
    }
    case Rights::TerminalSudo: {
        // The terminal runs /bin/sh -c TerminalScript. The "sh" after the script becomes $0 and
        // everything after it becomes "$@", so the script runs sudo -- program arguments... with
        // each argument kept separate. The "--" stops sudo from reading the tool's program as an
        // option of its own.
        Command command{
            terminal,
            {"-T", TerminalTitle, "-e", "/bin/sh", "-c", TerminalScript, "sh", "sudo", "--", tool.program}};
        command.arguments.insert(command.arguments.end(), tool.arguments.begin(), tool.arguments.end());
        return command;
    }
    }
    return tool;
}

// Root gets a single attempt, so its outcome is always final. Any other user tries Polkit first
// and falls back to TerminalSudo.
std::vector<Rights> rightsToTry(bool runningAsRoot) {
    if (runningAsRoot) return {Rights::AlreadyAdministrator};
    return {Rights::Polkit, Rights::TerminalSudo};
}

bool tryNextRights(Rights rights, const Outcome& outcome) {
    // Any way whose program did not start passes on to the next. A way that did start passes on
    // only in the pkexec case below, so a started TerminalSudo attempt is always final.
    if (!outcome.started) return true;
    // pkexec ends with 127 and says why when it cannot ask at all: no authentication agent runs in the
    // session, or polkit itself cannot be reached. A refusal ("Not authorized") is final.
    return rights == Rights::Polkit && !outcome.crashed && outcome.exitStatus == 127 &&
           (outcome.errorOutput.find("No authentication agent") != std::string::npos ||
            outcome.errorOutput.find("Error getting authority") != std::string::npos);
}

namespace {

// Writes an argument as it is when it is non-empty and has no blank, quote, backslash, dollar or
// backquote. Any other argument goes in single quotes, with each ' written as '\''. For example,
// it's becomes 'it'\''s', and an empty argument becomes ''.
std::string describe(const Command& command) {
    std::string text = command.program;
    for (const std::string& argument : command.arguments) {
        const bool plain = !argument.empty() && argument.find_first_of(" \t\n'\"\\$`") == std::string::npos;
        if (plain) {
            text += ' ' + argument;
            continue;
        }
        text += " '";
        for (char c : argument)
            text += c == '\'' ? std::string("'\\''") : std::string(1, c);
        text += '\'';
    }
    return text;
}

} // namespace

// The checks run in order. Failing to start is reported for every way, TerminalSudo included.
// After that, TerminalSudo always yields empty, and any other way yields empty on a normal exit
// with status 0. Then come a crash, pkexec's 126 or 127 (reported as rights not granted), and
// otherwise the bare exit status. For example, Polkit ending with 126 reads "...: administrator
// rights were not granted (exit status 126).", followed by the command and any error output.
std::string failureMessage(Action action, Rights rights, const Command& command, const Outcome& outcome) {
    const std::string what = action == Action::Install ? "installed" : "removed";
    if (!outcome.started)
        return "The Quorp could not be " + what + ": the installer could not be started.\n\n" +
               describe(command);
    if (rights == Rights::TerminalSudo || (!outcome.crashed && outcome.exitStatus == 0)) return {};
    std::string message = "The Quorp could not be " + what + ": ";
    if (outcome.crashed)
        message += "the installer stopped unexpectedly.";
    else if (rights == Rights::Polkit && (outcome.exitStatus == 126 || outcome.exitStatus == 127))
        message +=
            "administrator rights were not granted (exit status " + std::to_string(outcome.exitStatus) + ").";
    else
        message += "the installer failed with exit status " + std::to_string(outcome.exitStatus) + ".";
    message += "\n\n" + describe(command);
    if (!outcome.errorOutput.empty()) message += "\n\n" + outcome.errorOutput;
    return message;
}

std::string missingPackageMessage(const std::filesystem::path& packagePath) {
    return "The Quorp cannot be installed: its package " + packagePath.string() +
           " is not there. Keep setup in the folder that holds the package.";
}

namespace {

// The mask tests the group-write bit 0020 and the others-write bit 0002. Mode 0755 gives 0 and
// passes; mode 0775 gives 0020 and fails.
constexpr unsigned WritableByOthers = 0022; // group or others may write
constexpr unsigned Sticky = 01000;

} // namespace

// Checks the package at i == 0 and then folders[i - 1] up to "/", returning at the first place
// that fails. Within a place the order is link, kind, owner, write bits, so only its first problem
// is named. A sticky folder such as /tmp with mode 01777 passes from i == 2 on. As the package's
// own folder, at i == 1, the same folder fails as writable by others. An empty `folders` checks
// only the package.
std::string unsafePackageMessage(const PlaceFacts& package, const std::vector<PlaceFacts>& folders,
                                 unsigned user) {
    const auto belongs = [user](const PlaceFacts& place) { return place.owner == user || place.owner == 0; };
    for (std::size_t i = 0; i <= folders.size(); ++i) {
        const PlaceFacts& place = i == 0 ? package : folders[i - 1];
        const auto wanted = i == 0 ? PlaceFacts::Kind::RegularFile : PlaceFacts::Kind::Folder;
        const bool mayBeSticky = i >= 2; // neither the package nor its own folder
        std::string problem;
        if (place.kind == PlaceFacts::Kind::Link)
            problem = "is a symbolic link";
        else if (place.kind != wanted)
            problem = i == 0 ? "is not a regular file" : "is not a folder";
        else if (!belongs(place))
            problem = "belongs to another user";
        else if ((place.mode & WritableByOthers) != 0 && !(mayBeSticky && (place.mode & Sticky) != 0))
            problem = "can be written by other users";
        if (problem.empty()) continue;
        const std::string what = i == 0 ? "its package " + place.path.string() + " " + problem + ", so it"
                                        : "the folder " + place.path.string() + " " + problem +
                                              ", so the package " + package.path.string();
        return "The Quorp was not installed: " + what +
               " could be changed by someone else before it is installed with administrator rights.\n\nKeep "
               "setup and the package in a folder of your own that only you can write (or in one of the "
               "system's), and start setup from there.";
    }
    return {};
}

} // namespace quorp::setup
