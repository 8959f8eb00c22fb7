#include "setup/SetupRules.h"

#include <gtest/gtest.h>

namespace quorp::setup {
namespace {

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
        const std::string package = std::string(folder) + "/" + PackageFileName;
        const Command tool = packageToolCommand(Action::Install, folder);
        EXPECT_EQ(tool, (Command{"/usr/bin/apt-get", {"install", "--yes", package}})) << folder;

        EXPECT_EQ(withRights(tool, Rights::AlreadyAdministrator), tool);
        EXPECT_EQ(withRights(tool, Rights::Polkit),
                  (Command{"pkexec", {"/usr/bin/apt-get", "install", "--yes", package}}));

        // The terminal runs a fixed script through sh and hands the command over as its arguments.
        const Command terminal = withRights(tool, Rights::TerminalSudo, "xterm");
        ASSERT_EQ(terminal.arguments.size(), 13u) << folder;
        EXPECT_EQ(terminal.program, "xterm");
        EXPECT_EQ(
            std::vector<std::string>(terminal.arguments.begin(), terminal.arguments.begin() + 5),
            (std::vector<std::string>{"-T", "The Quorp - administrator rights", "-e", "/bin/sh", "-c"}));
        EXPECT_EQ(terminal.arguments[5], withRights(Command{"true", {}}, Rights::TerminalSudo).arguments[5])
            << "the script never holds the folder";
        EXPECT_EQ(
            std::vector<std::string>(terminal.arguments.begin() + 6, terminal.arguments.end()),
            (std::vector<std::string>{"sh", "sudo", "--", "/usr/bin/apt-get", "install", "--yes", package}));
    }
}

TEST(SetupRulesTest, TheRemovalCommandPurgesThePackageByName) {
    for (const char* folder : OddFolders)
        EXPECT_EQ(packageToolCommand(Action::Remove, folder),
                  (Command{"/usr/bin/apt-get", {"purge", "--yes", "quorp"}}));
    EXPECT_EQ(withRights(packageToolCommand(Action::Remove, "/x"), Rights::Polkit),
              (Command{"pkexec", {"/usr/bin/apt-get", "purge", "--yes", "quorp"}}));
}

TEST(SetupRulesTest, RootIsNeverAskedAndOthersTryTheAgentBeforeATerminal) {
    EXPECT_EQ(rightsToTry(true), (std::vector<Rights>{Rights::AlreadyAdministrator}));
    EXPECT_EQ(rightsToTry(false), (std::vector<Rights>{Rights::Polkit, Rights::TerminalSudo}));
}

TEST(SetupRulesTest, HowTheInstallerEndedDecidesTheNextTryAndTheMessage) {
    const Command command{"pkexec", {"/usr/bin/apt-get", "install", "--yes", "/opt/it's here/q.deb"}};
    struct Case {
        const char* name;
        Rights rights;
        Outcome outcome;
        bool tryNext;
        std::vector<std::string> messageHolds; // empty: no message at all
    };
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
        const std::string message = failureMessage(Action::Install, c.rights, command, c.outcome);
        EXPECT_EQ(message.empty(), c.messageHolds.empty()) << c.name << ": " << message;
        for (const std::string& part : c.messageHolds)
            EXPECT_NE(message.find(part), std::string::npos) << c.name << ": " << message;
    }
    EXPECT_NE(failureMessage(Action::Remove, Rights::AlreadyAdministrator, command, {true, false, 100, ""})
                  .find("could not be removed"),
              std::string::npos);
}

TEST(SetupRulesTest, TheEditionsDifferOnlyInTheTextsThatNameThem) {
    const SetupTexts& xp = textsFor(Edition::XP);
    const SetupTexts& vista = textsFor(Edition::Vista);
    EXPECT_EQ(xp.title, "The Quorp XP!  Setup");
    EXPECT_EQ(vista.title, "The Quorp Vista  Setup");
    EXPECT_EQ(xp.uninstallLabel, "This program will uninstall The Quorp XP!");
    EXPECT_EQ(vista.uninstallLabel, "This program will uninstall The Quorp Vista");
    for (const SetupTexts* texts : {&xp, &vista}) {
        EXPECT_EQ(texts->mainCaption, "The Quorp XP! Setup");
        EXPECT_EQ(texts->uninstallCaption, "The Quorp XP! - Uninstall Program");
        EXPECT_EQ(texts->disagree, "I DISAGREE!");
        EXPECT_EQ(texts->agree, "I AGREE!");
        EXPECT_EQ(texts->cancel, "&Cancel");
        EXPECT_EQ(texts->next, "&Next ->");
        for (const char* section : {"LICENCE.", "FREE DISTRIBUTION.", "PARENTAL ADVISORY.", "NO WARRANTY."})
            EXPECT_NE(texts->licence.find(section), std::string::npos) << section;
        EXPECT_NE(texts->licence.find("Zando Pilkwater"), std::string::npos) << "the licence names the maker";
    }
    EXPECT_EQ(vista.licence.find("XP"), std::string::npos);
    std::string renamed = xp.licence;
    for (auto at = renamed.find("XP"); at != std::string::npos; at = renamed.find("XP", at))
        renamed.replace(at, 2, "Vista");
    EXPECT_EQ(renamed, vista.licence);
}

} // namespace
} // namespace quorp::setup
