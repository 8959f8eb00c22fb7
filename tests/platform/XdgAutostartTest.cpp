// The start-up entry as an XDG autostart file: where it goes, how the program's path is quoted, and that a
// desktop launcher (GLib's, through `gio launch`) starts a real program from it even in an awkward folder.
#include "platform/posix/XdgAutostart.h"
#include "tests/support/OrdinaryUser.h"
#include "tests/support/TempFolder.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace quorp::platform {
namespace {

namespace fs = std::filesystem;

// XDG_CONFIG_HOME counts only when absolute; otherwise the entry goes under HOME/.config. For
// example, "relative/cfg" with "/home/u" gives /home/u/.config/autostart/quorp.desktop. An empty
// or relative HOME gives an empty path.
TEST(XdgAutostartTest, EntryFileFollowsTheEnvironment) {
    struct Case {
        const char* xdgConfigHome;
        const char* home;
        const char* expected;
    };
    const Case cases[] = {
        {"/cfg", "/home/u", "/cfg/autostart/quorp.desktop"},
        {"", "/home/u", "/home/u/.config/autostart/quorp.desktop"},
        {"relative/cfg", "/home/u", "/home/u/.config/autostart/quorp.desktop"},
        {"", "", ""},
        {"", "relative", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(autostartFileFor(c.xdgConfigHome, c.home), fs::path(c.expected))
            << c.xdgConfigHome << " | " << c.home;
}

TEST(XdgAutostartTest, ExecArgumentIsQuotedAndEscaped) {
    struct Case {
        const char* path;
        const char* expected; // as it stands in the file
    };
    const Case cases[] = {
        {"/usr/bin/quorp", R"("/usr/bin/quorp")"},
        {"/opt/my apps/quorp", R"("/opt/my apps/quorp")"},
        {R"(/opt/"q"/quorp)", R"("/opt/\\"q\\"/quorp")"},
        {"/opt/$HOME/quorp", R"("/opt/\\$HOME/quorp")"},
        {"/opt/`x`/quorp", R"("/opt/\\`x\\`/quorp")"},
        {R"(/opt/back\slash/quorp)", R"("/opt/back\\\\slash/quorp")"},
        {"/opt/100%/quorp", R"("/opt/100%%/quorp")"},
        {"/opt/it's/quorp", R"("/opt/it's/quorp")"},
        {"/opt/line\nbreak/quorp", R"("/opt/line\nbreak/quorp")"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(desktopExecArgument(c.path), c.expected) << c.path;
}

// A path holding % or = is handed to /bin/sh as its $0 and run with exec. The path then stands
// only as an argument, still escaped and with % doubled. Any other path gives the plain quoted
// argument.
TEST(XdgAutostartTest, APathWithPercentOrEqualsIsStartedThroughTheShell) {
    struct Case {
        const char* path;
        const char* expected; // as it stands in the file
    };
    const Case cases[] = {
        {"/usr/bin/quorp", R"("/usr/bin/quorp")"},
        {"/opt/100%/quorp", R"(/bin/sh -c "exec \\"\\$0\\"" "/opt/100%%/quorp")"},
        {"/opt/%u/quorp", R"(/bin/sh -c "exec \\"\\$0\\"" "/opt/%%u/quorp")"},
        {"/opt/a=b/quorp", R"(/bin/sh -c "exec \\"\\$0\\"" "/opt/a=b/quorp")"},
        {"/opt/$x %/quorp", R"(/bin/sh -c "exec \\"\\$0\\"" "/opt/\\$x %%/quorp")"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(desktopExecLine(c.path), c.expected) << c.path;
        // The line must appear whole as the entry's Exec key, on a line of its own.
        EXPECT_NE(autostartEntryFor(c.path).find(std::string("\nExec=") + c.expected + "\n"),
                  std::string::npos)
            << c.path;
    }
}

// enable creates the missing config/autostart folders itself. A second enable rewrites the file in
// place of the first. disable on an absent file still returns true.
TEST(XdgAutostartTest, TickingWritesTheEntryAndClearingRemovesIt) {
    const testing::TempFolder folder;
    XdgAutostart autostart(folder.path() / "config" / "autostart" / "quorp.desktop");
    EXPECT_FALSE(autostart.isEnabled());
    ASSERT_TRUE(autostart.enable("/opt/quorp/quorp"));
    EXPECT_TRUE(autostart.isEnabled());
    EXPECT_EQ(folder.read("config/autostart/quorp.desktop"), autostartEntryFor("/opt/quorp/quorp"));
    ASSERT_TRUE(autostart.enable("/opt/other/quorp")); // replaced, not added to
    EXPECT_EQ(folder.read("config/autostart/quorp.desktop"), autostartEntryFor("/opt/other/quorp"));
    EXPECT_TRUE(autostart.disable());
    EXPECT_FALSE(fs::exists(autostart.file()));
    EXPECT_TRUE(autostart.disable()) << "nothing to remove is no failure";
    EXPECT_EQ(fs::directory_iterator(folder.path() / "config" / "autostart"), fs::directory_iterator())
        << "no temporary file is left behind";
}

TEST(XdgAutostartTest, AFolderTheUserCannotWriteGivesFalse) {
    const testing::TempFolder folder;
    fs::create_directories(folder.path() / "autostart");
    // The folder is made read-and-enter only. A process running as root ignores such permissions,
    // so enable runs as an ordinary user. The parent is opened fully so that user can reach the
    // folder.
    fs::permissions(folder.path() / "autostart", fs::perms::owner_read | fs::perms::owner_exec |
                                                     fs::perms::group_read | fs::perms::group_exec |
                                                     fs::perms::others_read | fs::perms::others_exec);
    const fs::path entry = folder.path() / "autostart" / "quorp.desktop";
    fs::permissions(folder.path(), fs::perms::all);
    const int result = testing::RunAsOrdinaryUser([&] {
        XdgAutostart autostart(entry);
        return autostart.enable("/usr/bin/quorp") ? 1 : 0;
    });
    // 0 is the child's report that enable returned false.
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(fs::exists(entry));
}

// The program started by the launcher writes its own path into a pipe; the test reads it, waiting at most
// ten seconds for the launcher's child.
std::string launchAndReadBack(const fs::path& desktopFile, const fs::path& pipe) {
    // Opening the FIFO non-blocking returns at once without a writer. It also leaves a reader in
    // place, so the script's open for writing does not wait.
    const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    if (reader < 0) return "cannot open the pipe";
    const std::string command = "gio launch '" + desktopFile.string() + "' 2>&1";
    // A nonzero status from the launcher is reported as failure without waiting on the pipe.
    const int launched = std::system(command.c_str());
    std::string said;
    if (launched != 0) {
        ::close(reader);
        return "gio launch failed";
    }
    for (;;) {
        pollfd wait{reader, POLLIN, 0};
        // At most ten seconds per wait. A timeout or poll error ends the loop with whatever has
        // arrived so far.
        if (::poll(&wait, 1, 10000) <= 0) break;
        char buffer[512];
        const ssize_t got = ::read(reader, buffer, sizeof buffer);
        // 0 means no writer is left; negative is a read error. Either one ends the read.
        if (got <= 0) break;
        said.append(buffer, static_cast<std::size_t>(got));
        // The script writes a single line, so the first newline ends the read.
        if (said.find('\n') != std::string::npos) break;
    }
    ::close(reader);
    return said;
}

TEST(XdgAutostartTest, DesktopLauncherStartsTheProgramFromAnAwkwardFolder) {
    const testing::TempFolder folder;
    const fs::path pipe = folder.path() / "said";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // Each name tests one piece of quoting: blanks, both kinds of quote, $ and backticks,
    // backslashes, shell metacharacters, % field codes and =. The last two names take the shell
    // form of the Exec line.
    const char* folderNames[] = {"plain",
                                 "with blanks",
                                 R"(with "double" and 'single' quotes)",
                                 "with $HOME and `date`",
                                 R"(with back\slash and \\ two)",
                                 R"(all of " ' $ \ ` ; & | * ? # ( ) < > ~ at once)",
                                 "100% sure, %u %f %% and a=b",
                                 R"(% with " $ \ = too)"};
    for (const char* name : folderNames) {
        const fs::path program = folder.path() / name / "quorp";
        fs::create_directories(program.parent_path());
        {
            std::ofstream script(program);
            // The script prints $0, the path it was started under. The test passes only if the
            // launcher passed the path through unchanged.
            script << "#!/bin/sh\nprintf '%s\\n' \"$0\" > '" << pipe.string() << "'\n";
        }
        fs::permissions(program, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                     fs::perms::others_read | fs::perms::others_exec);
        // The same entry file is rewritten for each folder; enable replaces what the previous pass
        // left.
        XdgAutostart autostart(folder.path() / "autostart" / "quorp.desktop");
        ASSERT_TRUE(autostart.enable(program.string()));
        EXPECT_EQ(launchAndReadBack(autostart.file(), pipe), program.string() + "\n") << name;
    }
}

} // namespace
} // namespace quorp::platform
