// The installer run with real processes standing in for the package tool: each way of getting rights is
// tried in turn, and what the user is told comes from how the process really ended.
#include "setup/qt/InstallerRun.h"
#include "tests/support/TempFolder.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace quorp::setup {
namespace {

// Runs the script through /bin/sh -c with "sh" as $0, so the argument arrives as $1 and is never
// parsed by a shell; a path with quotes or dollar signs reaches the command unchanged.
Command shell(const std::string& script, const std::string& argument = "") {
    return {"/bin/sh", {"-c", script, "sh", argument}};
}

// One scenario: the attempts in the order they are tried, the pieces the finished message must
// contain, and whether the marker file must exist afterwards.
struct RunCase {
    const char* name;
    std::vector<InstallerRun::Attempt> attempts;
    std::vector<std::string> messageHolds; // empty: it succeeded
    bool markerWritten;                    // the attempt that writes the marker ran
};

TEST(InstallerRunTest, TriesEachWayInTurnAndReportsHowTheInstallerEnded) {
    const testing::TempFolder folder;
    // The apostrophe and "$done" in the name would change the path if it were spliced into a
    // script rather than passed as $1.
    const std::string marker = (folder.path() / "it's $done").string();
    // Writes the words about a missing authentication agent to standard error and exits 127, the
    // outcome the run treats as a reason to go on to the terminal.
    const std::string noAgent =
        "echo 'Error executing command as another user: No authentication agent found.' >&2; exit 127";
    // In NothingStarts the message must name the last program tried; in RightsRefused exit status
    // 126 stops the run, so the terminal attempt that would write the marker never runs.
    const RunCase cases[] = {
        {"AsAdministrator", {{Rights::AlreadyAdministrator, shell("touch \"$1\"", marker)}}, {}, true},
        {"NoAgentThenTerminal",
         {{Rights::Polkit, shell(noAgent)}, {Rights::TerminalSudo, shell("touch \"$1\"", marker)}},
         {},
         true},
        {"NoPkexecThenTerminal",
         {{Rights::Polkit, {"/nonexistent/pkexec", {}}},
          {Rights::TerminalSudo, shell("touch \"$1\"", marker)}},
         {},
         true},
        {"NothingStarts",
         {{Rights::Polkit, {"/nonexistent/pkexec", {}}}, {Rights::TerminalSudo, {"/nonexistent/xterm", {}}}},
         {"could not be started", "/nonexistent/xterm"},
         false},
        {"ToolFails",
         {{Rights::AlreadyAdministrator, shell("echo 'E: Unable to locate package' >&2; exit 100")}},
         {"exit status 100", "E: Unable to locate package"},
         false},
        {"RightsRefused",
         {{Rights::Polkit, shell("exit 126")}, {Rights::TerminalSudo, shell("touch \"$1\"", marker)}},
         {"administrator rights were not granted (exit status 126)"},
         false},
    };
    for (const RunCase& c : cases) {
        // Clears the marker so one case's file cannot satisfy the next case's check; removing a
        // missing file just returns false.
        std::filesystem::remove(marker);
        InstallerRun run(Action::Install, c.attempts);
        QSignalSpy finished(&run, &InstallerRun::finished);
        run.start();
        // wait runs the event loop for up to ten seconds, which is what lets the processes'
        // signals reach the run.
        ASSERT_TRUE(finished.wait(10000)) << c.name;
        // The message is the first argument of the first emission; an empty message means the run
        // succeeded.
        const std::string message = finished.at(0).at(0).toString().toStdString();
        EXPECT_EQ(message.empty(), c.messageHolds.empty()) << c.name << ": " << message;
        for (const std::string& part : c.messageHolds)
            EXPECT_NE(message.find(part), std::string::npos) << c.name << ": " << message;
        EXPECT_EQ(std::filesystem::exists(marker), c.markerWritten) << c.name;
        // Handles any events still queued, so a second finished emission would show up in the
        // count below.
        QCoreApplication::processEvents();
        EXPECT_EQ(finished.count(), 1) << c.name;
    }
}

TEST(InstallerRunTest, TheTerminalsScriptHandsOddArgumentsOnWhole) {
    // What the terminal runs after "-e", with env standing in for sudo (both take "--" and a command).
    const testing::TempFolder folder;
    const std::string marker = (folder.path() / "marker").string();
    // Holds a quote, $HOME, backticks, a semicolon, a glob and a tab; any splitting or expansion
    // by a shell would change the bytes written.
    const std::string odd = "/opt/it's \"$HOME\" `id` ; rm -rf *\tend";
    Command inTerminal =
        withRights(Command{"/bin/sh", {"-c", "printf %s \"$1\" > \"$2\"", "sh", odd, marker}},
                   Rights::TerminalSudo, "xterm");
    // Everything after "-e" is what the terminal would run; the assertion makes sure something
    // follows it.
    const auto command = std::find(inTerminal.arguments.begin(), inTerminal.arguments.end(), "-e") + 1;
    ASSERT_LT(command, inTerminal.arguments.end());
    // The replacement covers only the part after "-e", so the terminal's own arguments before it
    // are untouched.
    std::replace(command, inTerminal.arguments.end(), std::string("sudo"), std::string("/usr/bin/env"));
    InstallerRun run(
        Action::Install,
        {{Rights::AlreadyAdministrator,
          Command{*command, std::vector<std::string>(command + 1, inTerminal.arguments.end())}}});
    QSignalSpy finished(&run, &InstallerRun::finished);
    run.start();
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_EQ(finished.at(0).at(0).toString().toStdString(), "");
    std::ifstream written(marker);
    // Reads the whole file; equality with the odd string proves the argument passed through the
    // fixed script as one word.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}), odd);
}

TEST(InstallerRunTest, AttemptsForThisMachineStartWithTheToolForRootAndWithPkexecOtherwise) {
    // As root there is exactly one attempt, the bare package tool command; as a user pkexec comes
    // first and the terminal second.
    const auto asRoot = InstallerRun::attemptsFor(Action::Remove, "/opt/q", true);
    ASSERT_EQ(asRoot.size(), 1u);
    EXPECT_EQ(asRoot[0].second, packageToolCommand(Action::Remove, "/opt/q"));
    const auto asUser = InstallerRun::attemptsFor(Action::Install, "/opt/q", false);
    ASSERT_EQ(asUser.size(), 2u);
    EXPECT_EQ(asUser[0].second.program, "pkexec");
    EXPECT_EQ(asUser[1].first, Rights::TerminalSudo);
}

} // namespace
} // namespace quorp::setup
