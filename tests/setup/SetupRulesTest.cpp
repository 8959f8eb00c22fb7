/*
 * Checks the setup rules that need no processes and no real files: which arguments ask for
 * removal, how the package tool command is built and wrapped for each way of getting administrator
 * rights, which outcomes move on to the next way and what the user is told, how facts about the
 * package and its folders decide whether it may be installed, and how the two editions' texts
 * differ. Commands are compared whole, argument by argument, so a folder with spaces, quotes or
 * shell syntax must stay a single argument. Folder facts are plain values listed from the
 * package's own folder up to the root, so no case depends on the machine's files.
 */
#include "setup/SetupRules.h"

#include <gtest/gtest.h>

namespace quorp::setup {
namespace {

// Only a single argument that is exactly "/u" gives Remove; other case, extra arguments, trailing
// text or space, other prefixes and an empty string all fall back to Install.
TEST(SetupRulesTest, OnlyExactlySlashUAsksForRemoval) {
    struct Case {
        std::vector<std::string> arguments;
        SetupMode expected;
    };
    const Case cases[] = {
        {{}, SetupMode::Install},           {{"/u"}, SetupMode::Remove},
        {{"/U"}, SetupMode::Install},       {{"/u", "extra"}, SetupMode::Install},
        {{"/u extra"}, SetupMode::Install}, {{"/u "}, SetupMode::Install},
        {{"-u"}, SetupMode::Install},       {{"u"}, SetupMode::Install},
        {{""}, SetupMode::Install},
    };
    for (const Case& c : cases) {
        // The brackets make empty and trailing-space arguments visible in a failure message.
        std::string shown;
        for (const std::string& argument : c.arguments)
            shown += "[" + argument + "]";
        EXPECT_EQ(modeForArguments(c.arguments), c.expected) << shown;
    }
}

// Folders whose names a shell would split, unquote or expand: each must reach apt-get as one argument.
const char* const OddFolders[] = {
    "/opt/My Programs/The Quorp",       "/home/ann/it's \"quoted\"", "/home/ann/$HOME/${PATH}/$(reboot)",
    "/tmp/semi;colon`id`&amp|pipe>out", "/tmp/tab\there\nnewline",   "/tmp/-rf *",
};

TEST(SetupRulesTest, TheInstallCommandKeepsThePackagePathWholeInEveryWayOfGettingRights) {
    for (const char* folder : OddFolders) {
        // The package path is the folder, a slash and PackageFileName; every command below must
        // carry it as one argument.
        const std::string package = std::string(folder) + "/" + PackageFileName;
        const Command tool = packageToolCommand(Action::Install, folder);
        // env sets DEBIAN_FRONTEND for apt-get, and both programs are named by absolute path.
        EXPECT_EQ(tool, (Command{"/usr/bin/env",
                                 {"DEBIAN_FRONTEND=noninteractive", "/usr/bin/apt-get", "install", "--yes",
                                  package}}))
            << folder;

        // Already being administrator leaves the command exactly as it is.
        EXPECT_EQ(withRights(tool, Rights::AlreadyAdministrator), tool);
        // Polkit puts pkexec in front and keeps every argument of the tool command, env included.
        EXPECT_EQ(withRights(tool, Rights::Polkit),
                  (Command{"pkexec",
                           {"/usr/bin/env", "DEBIAN_FRONTEND=noninteractive", "/usr/bin/apt-get", "install",
                            "--yes", package}}));

        // The terminal runs a fixed script through sh and hands the command over as its arguments.
        const Command terminal = withRights(tool, Rights::TerminalSudo, "xterm");
        // 15 is 5 terminal arguments, the script, "sh" as $0, "sudo" and "--", then the 6 words of
        // the tool command.
        ASSERT_EQ(terminal.arguments.size(), 15u) << folder;
        EXPECT_EQ(terminal.program, "xterm");
        EXPECT_EQ(
            std::vector<std::string>(terminal.arguments.begin(), terminal.arguments.begin() + 5),
            (std::vector<std::string>{"-T", "The Quorp - administrator rights", "-e", "/bin/sh", "-c"}));
        // The script built for a "true" command is the same text, so it never depends on the
        // command and no folder name is ever parsed by the shell.
        EXPECT_EQ(terminal.arguments[5], withRights(Command{"true", {}}, Rights::TerminalSudo).arguments[5])
            << "the script never holds the folder";
        // After the script comes "sh" to fill $0, then sudo, "--" and the tool command, each as
        // its own argument.
        EXPECT_EQ(
            std::vector<std::string>(terminal.arguments.begin() + 6, terminal.arguments.end()),
            (std::vector<std::string>{"sh", "sudo", "--", "/usr/bin/env", "DEBIAN_FRONTEND=noninteractive",
                                      "/usr/bin/apt-get", "install", "--yes", package}));
    }
}

TEST(SetupRulesTest, TheRemovalCommandPurgesThePackageByName) {
    // Removal ignores the folder and purges by package name, so every odd folder gives the same
    // command.
    for (const char* folder : OddFolders)
        EXPECT_EQ(
            packageToolCommand(Action::Remove, folder),
            (Command{"/usr/bin/env",
                     {"DEBIAN_FRONTEND=noninteractive", "/usr/bin/apt-get", "purge", "--yes", "quorp"}}));
    // pkexec starts its program with a clean environment: the setting travels in the command.
    EXPECT_EQ(withRights(packageToolCommand(Action::Remove, "/x"), Rights::Polkit),
              (Command{"pkexec",
                       {"/usr/bin/env", "DEBIAN_FRONTEND=noninteractive", "/usr/bin/apt-get", "purge",
                        "--yes", "quorp"}}));
}

TEST(SetupRulesTest, RootIsNeverAskedAndOthersTryTheAgentBeforeATerminal) {
    // Root gets only AlreadyAdministrator; anyone else tries Polkit first and then the terminal
    // with sudo.
    EXPECT_EQ(rightsToTry(true), (std::vector<Rights>{Rights::AlreadyAdministrator}));
    EXPECT_EQ(rightsToTry(false), (std::vector<Rights>{Rights::Polkit, Rights::TerminalSudo}));
}

TEST(SetupRulesTest, HowTheInstallerEndedDecidesTheNextTryAndTheMessage) {
    // The apostrophe in the path must come back shell-quoted in the NotStarted message.
    const Command command{"pkexec", {"/usr/bin/apt-get", "install", "--yes", "/opt/it's here/q.deb"}};
    struct Case {
        const char* name;
        Rights rights;
        Outcome outcome;
        bool tryNext;
        std::vector<std::string> messageHolds; // empty: no message at all
    };
    // Read from the cases: an attempt that did not start always moves on; for Polkit, exit 127
    // moves on only with the missing-agent or authority-error output, while 126, other statuses
    // and "Not authorized." stop; a terminal that ran gives no message, since it showed the result
    // itself.
    const Case cases[] = {
        {"Succeeded", Rights::AlreadyAdministrator, {true, false, 0, "W: a warning"}, false, {}},
        {"NotStarted",
         Rights::AlreadyAdministrator,
         {false, false, 0, ""},
         true,
         {"could not be installed", "could not be started", "'/opt/it'\\''s here/q.deb'"}},
        {"AptFailed",
         Rights::AlreadyAdministrator,
         {true, false, 100, "E: Could not get lock"},
         false,
         {"could not be installed", "exit status 100", "E: Could not get lock"}},
        {"Crashed", Rights::AlreadyAdministrator, {true, true, 0, ""}, false, {"stopped unexpectedly"}},
        {"NoAgent",
         Rights::Polkit,
         {true, false, 127, "Error executing command as another user: No authentication agent found."},
         true,
         {"administrator rights were not granted (exit status 127)"}},
        {"NoPolkit",
         Rights::Polkit,
         {true, false, 127, "Error getting authority: Error initializing authority: Could not connect"},
         true,
         {"exit status 127"}},
        {"NotAuthorized",
         Rights::Polkit,
         {true, false, 127, "Not authorized.\n\nThis incident has been reported."},
         false,
         {"administrator rights were not granted (exit status 127)", "Not authorized."}},
        {"Dismissed",
         Rights::Polkit,
         {true, false, 126, ""},
         false,
         {"administrator rights were not granted (exit status 126)"}},
        {"AgentMissingWordsButOtherStatus",
         Rights::Polkit,
         {true, false, 1, "No authentication agent"},
         false,
         {"exit status 1"}},
        {"PkexecMissing", Rights::Polkit, {false, false, 0, ""}, true, {"could not be started"}},
        // The terminal shows the failure and its exit status itself.
        {"TerminalEnded", Rights::TerminalSudo, {true, false, 1, ""}, false, {}},
        {"NoTerminal", Rights::TerminalSudo, {false, false, 0, ""}, true, {"could not be started"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tryNextRights(c.rights, c.outcome), c.tryNext) << c.name;
        // Every case builds an install message, so each message must say the package could not be
        // installed where it fails.
        const std::string message = failureMessage(Action::Install, c.rights, command, c.outcome);
        EXPECT_EQ(message.empty(), c.messageHolds.empty()) << c.name << ": " << message;
        for (const std::string& part : c.messageHolds)
            EXPECT_NE(message.find(part), std::string::npos) << c.name << ": " << message;
    }
    // With Remove the same failure must say "could not be removed".
    EXPECT_NE(failureMessage(Action::Remove, Rights::AlreadyAdministrator, command, {true, false, 100, ""})
                  .find("could not be removed"),
              std::string::npos);
}

TEST(SetupRulesTest, APackageOthersCouldChangeIsRefusedNamingWhatLetsThem) {
    using K = PlaceFacts::Kind;
    // Two distinct user ids; mode values below are octal.
    constexpr unsigned Ann = 1000, Bob = 1001;
    const PlaceFacts package{"/home/ann/q/q.deb", K::RegularFile, Ann, 0644};
    const PlaceFacts folder{"/home/ann/q", K::Folder, Ann, 0755};
    const PlaceFacts home{"/home/ann", K::Folder, Ann, 0700};
    const PlaceFacts homes{"/home", K::Folder, 0, 0755};
    const PlaceFacts root{"/", K::Folder, 0, 0755};
    // Copies a place and replaces kind, owner and mode, keeping its path.
    const auto with = [](PlaceFacts place, K kind, unsigned owner, unsigned mode) {
        place.kind = kind;
        place.owner = owner;
        place.mode = mode;
        return place;
    };
    struct Case {
        const char* name;
        PlaceFacts package;
        std::vector<PlaceFacts> folders;
        unsigned user;
        const char* problem; // "" when the package may be installed
    };
    // Worked modes: 0664 has the group write bit and 0646 the others write bit, so both are
    // refused, while 0400 and 0500 have no write bit for anyone else and pass. A sticky
    // world-writable folder above the package's folder is accepted, but the package's own folder
    // is refused even when sticky, and root installing a package owned by a user is refused as
    // belonging to another user.
    const Case cases[] = {
        {"AnnsOwnFolder", package, {folder, home, homes, root}, Ann, ""},
        {"TheSystemsFolder",
         with(package, K::RegularFile, 0, 0644),
         {with(folder, K::Folder, 0, 0755), homes, root},
         Ann,
         ""},
        {"RootInstallsAnnsPackage",
         package,
         {folder, home, homes, root},
         0,
         "its package /home/ann/q/q.deb belongs to another user, so it could be changed"},
        {"ReadOnlyIsFine",
         with(package, K::RegularFile, Ann, 0400),
         {with(folder, K::Folder, Ann, 0500), home, homes, root},
         Ann,
         ""},
        {"PackageOfAnotherUser",
         with(package, K::RegularFile, Bob, 0644),
         {folder, home, homes, root},
         Ann,
         "its package /home/ann/q/q.deb belongs to another user, so it could be changed"},
        {"PackageWritableByTheGroup",
         with(package, K::RegularFile, Ann, 0664),
         {folder, home, homes, root},
         Ann,
         "its package /home/ann/q/q.deb can be written by other users, so it could be changed"},
        {"PackageWritableByAll",
         with(package, K::RegularFile, Ann, 0646),
         {folder, home, homes, root},
         Ann,
         "can be written by other users"},
        {"PackageIsALink",
         with(package, K::Link, Ann, 0777),
         {folder, home, homes, root},
         Ann,
         "its package /home/ann/q/q.deb is a symbolic link"},
        {"PackageIsAFifo",
         with(package, K::Other, Ann, 0644),
         {folder, home, homes, root},
         Ann,
         "is not a regular file"},
        {"FolderOfAnotherUser",
         package,
         {with(folder, K::Folder, Bob, 0755), home, homes, root},
         Ann,
         "the folder /home/ann/q belongs to another user, so the package /home/ann/q/q.deb could be changed"},
        {"WorldWritableFolder",
         package,
         {with(folder, K::Folder, Ann, 0777), home, homes, root},
         Ann,
         "the folder /home/ann/q can be written by other users"},
        {"StickyOwnFolderStillRefused",
         package,
         {with(folder, K::Folder, 0, 01777), homes, root},
         Ann,
         "the folder /home/ann/q can be written by other users"},
        {"GroupWritableFolder",
         package,
         {with(folder, K::Folder, Ann, 0775), home, homes, root},
         Ann,
         "the folder /home/ann/q can be written by other users"},
        // Further up, a folder others may write lets them rename the package's folder, unless it is sticky.
        {"FolderAboveWritable",
         package,
         {folder, with(home, K::Folder, Ann, 0777), homes, root},
         Ann,
         "the folder /home/ann can be written by other users"},
        {"StickyFolderAbove", package, {folder, with(home, K::Folder, 0, 01777), root}, Ann, ""},
        {"FolderAboveOfAnotherUser",
         package,
         {folder, with(home, K::Folder, Bob, 0755), homes, root},
         Ann,
         "the folder /home/ann belongs to another user"},
        {"LinkedFolderAbove",
         package,
         {folder, with(home, K::Link, Ann, 0777), homes, root},
         Ann,
         "the folder /home/ann is a symbolic link"},
        {"UnreadableFolderAbove",
         package,
         {folder, home, with(homes, K::Other, 0, 0), root},
         Ann,
         "the folder /home is not a folder"},
    };
    for (const Case& c : cases) {
        // The package and the folder chain from its own folder upward are judged against the given
        // user id.
        const std::string message = unsafePackageMessage(c.package, c.folders, c.user);
        if (*c.problem == '\0') {
            EXPECT_EQ(message, "") << c.name;
            continue;
        }
        EXPECT_NE(message.find(c.problem), std::string::npos) << c.name << ": " << message;
        // rfind with position 0 checks that the message starts with this prefix.
        EXPECT_EQ(message.rfind("The Quorp was not installed: ", 0), 0u) << c.name;
        // Every refusal must also say that only you can write, whatever the problem named.
        EXPECT_NE(message.find("only you can write"), std::string::npos) << c.name;
    }
}

TEST(SetupRulesTest, TheEditionsDifferOnlyInTheTextsThatNameThem) {
    const SetupTexts& xp = textsFor(Edition::XP);
    const SetupTexts& vista = textsFor(Edition::Vista);
    // The titles differ by edition, with two spaces before "Setup" in both.
    EXPECT_EQ(xp.title, "The Quorp XP!  Setup");
    EXPECT_EQ(vista.title, "The Quorp Vista  Setup");
    EXPECT_EQ(xp.uninstallLabel, "This program will uninstall The Quorp XP!");
    EXPECT_EQ(vista.uninstallLabel, "This program will uninstall The Quorp Vista");
    for (const SetupTexts* texts : {&xp, &vista}) {
        // These captions name XP in both editions, so they are identical across them.
        EXPECT_EQ(texts->mainCaption, "The Quorp XP! Setup");
        EXPECT_EQ(texts->uninstallCaption, "The Quorp XP! - Uninstall Program");
        EXPECT_EQ(texts->disagree, "I DISAGREE!");
        EXPECT_EQ(texts->agree, "I AGREE!");
        EXPECT_EQ(texts->cancel, "&Cancel");
        EXPECT_EQ(texts->next, "&Next ->");
        // Each licence must hold all four section headings.
        for (const char* section : {"LICENCE.", "FREE DISTRIBUTION.", "PARENTAL ADVISORY.", "NO WARRANTY."})
            EXPECT_NE(texts->licence.find(section), std::string::npos) << section;
        EXPECT_NE(texts->licence.find("Zando Pilkwater"), std::string::npos) << "the licence names the maker";
    }
    // The Vista licence must contain no "XP" at all.
    EXPECT_EQ(vista.licence.find("XP"), std::string::npos);
    std::string renamed = xp.licence;
    // Replaces every "XP" in the XP licence with "Vista"; the search resumes at the replacement,
    // which holds no "XP", so it moves on.
    for (auto at = renamed.find("XP"); at != std::string::npos; at = renamed.find("XP", at))
        renamed.replace(at, 2, "Vista");
    // Equality shows the two licences differ only where the edition is named.
    EXPECT_EQ(renamed, vista.licence);
}

} // namespace
} // namespace quorp::setup
