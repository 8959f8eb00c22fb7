#include "platform/posix/ProgramFolder.h"
#include "tests/support/OrdinaryUser.h"
#include "tests/support/TempFolder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorp::platform {
namespace {

namespace fs = std::filesystem;

// Where the program keeps its files, by what the executable's folder allows and what the environment says.
struct FolderCase {
    const char* name;
    const char* executableFolder; // under the test's folder, or absolute; "" for none
    bool executableFolderWritable;
    const char* xdgDataHome; // "$" stands for the test's folder
    const char* home;
    const char* expected; // "$" stands for the test's folder
    bool besideProgram;
};

class ProgramFolderTest : public ::testing::TestWithParam<FolderCase> {};

std::string expand(std::string text, const fs::path& root) {
    if (const auto at = text.find('$'); at != std::string::npos) text.replace(at, 1, root.string());
    return text;
}

TEST_P(ProgramFolderTest, ChoosesTheFolder) {
    const FolderCase& c = GetParam();
    const quorp::testing::TempFolder folder;
    const fs::path& root = folder.path();
    fs::permissions(root, fs::perms::all);
    fs::path executable;
    if (*c.executableFolder == '/') {
        executable = c.executableFolder; // a system folder, which root may write to
    } else if (*c.executableFolder) {
        executable = root / c.executableFolder;
        fs::create_directories(executable);
        if (!c.executableFolderWritable)
            fs::permissions(executable, fs::perms::owner_read | fs::perms::owner_exec |
                                            fs::perms::others_read | fs::perms::others_exec);
    }
    const fs::path expected = expand(c.expected, root);
    auto choose = [&] {
        const ProgramFolderChoice choice =
            chooseProgramFolder(executable, {expand(c.xdgDataHome, root), expand(c.home, root),
                                             (root / "account").string(), ::geteuid()});
        return choice.folder == expected && choice.besideProgram == c.besideProgram &&
               (c.besideProgram || fs::is_directory(choice.folder)); // created on first run
    };
    // Root writes into every folder: an ordinary user chooses where the executable's folder is read-only.
    EXPECT_TRUE(c.executableFolderWritable ? choose() : quorp::testing::RunAsOrdinaryUser([&] {
                                                            return choose() ? 0 : 1;
                                                        }) == 0)
        << "expected " << expected;
    if (*c.executableFolder && *c.executableFolder != '/') fs::permissions(executable, fs::perms::owner_all);
}

INSTANTIATE_TEST_SUITE_P(
    Places, ProgramFolderTest,
    ::testing::Values(
        FolderCase{"WritableExecutableFolder", "bin", true, "$/data", "$/home", "$/bin", true},
        FolderCase{"NoExecutableFolder", "", true, "$/data", "$/home", "$/data/quorp", false},
        FolderCase{"ReadOnlyExecutableFolder", "bin", false, "$/data", "$/home", "$/data/quorp", false},
        FolderCase{"NoDataHomeFallsBackToHome", "", true, "", "$/home", "$/home/.local/share/quorp", false},
        // Installed: never beside the executable, even for root, who may write to /usr/bin.
        FolderCase{"InstalledProgram", "/usr/bin", true, "$/data", "$/home", "$/data/quorp", false},
        FolderCase{"InstalledUnderUsrLocal", "/usr/local/bin", true, "", "$/home",
                   "$/home/.local/share/quorp", false},
        FolderCase{"RelativeDataHomeIsIgnored", "", true, "data", "$/home", "$/home/.local/share/quorp",
                   false},
        // Without HOME: the account's home, never a folder under /tmp.
        FolderCase{"NoHomeTakesTheAccountsHome", "", true, "", "", "$/account/.local/share/quorp", false},
        FolderCase{"RelativeHomeTakesTheAccountsHome", "", true, "", "home", "$/account/.local/share/quorp",
                   false}),
    [](const ::testing::TestParamInfo<FolderCase>& param) { return std::string(param.param.name); });

// Folders that others may write to, or that belong to another user, are never the program's folder: their
// files could be anyone's.
TEST(ProgramFolderTest, TheExecutablesFolderOnlyWhenItIsTheUsersAlone) {
    struct Case {
        const char* name;
        fs::perms perms;
        bool ownedByAnother; // the test runs as root: another user's folder is root's, seen by `nobody`
        bool beside;
    };
    const fs::perms readable = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec;
    for (const Case& c :
         {Case{"private", fs::perms::owner_all, false, true}, Case{"readable by all", readable, false, true},
          Case{"group-writable", readable | fs::perms::group_write, false, false},
          Case{"world-writable and sticky, like /tmp", fs::perms::all | fs::perms::sticky_bit, false, false},
          Case{"world-writable", fs::perms::all, false, false},
          Case{"another user's, writable to all", fs::perms::all, true, false}}) {
        SCOPED_TRACE(c.name);
        const quorp::testing::TempFolder folder;
        const fs::path& root = folder.path();
        fs::permissions(root, fs::perms::all);
        const fs::path bin = root / "bin";
        fs::create_directory(bin);
        fs::permissions(bin, c.perms);
        auto choose = [&] {
            const ProgramFolderChoice choice =
                chooseProgramFolder(bin, {"", (root / "home").string(), "", ::geteuid()});
            const fs::path expected = c.beside ? bin : root / "home" / ".local" / "share" / "quorp";
            return choice.folder == expected && choice.besideProgram == c.beside;
        };
        if (!c.ownedByAnother) {
            EXPECT_TRUE(choose());
        } else if (::geteuid() == 0) {
            EXPECT_EQ(quorp::testing::RunAsOrdinaryUser([&] { return choose() ? 0 : 1; }), 0);
        }
    }
}

TEST(ProgramFolderTest, NewDataFoldersAreTheUsersAlone) {
    const quorp::testing::TempFolder folder;
    const fs::path home = folder.path() / "home";
    fs::create_directory(home);
    const mode_t umask = ::umask(0);
    const ProgramFolderChoice choice = chooseProgramFolder("", {"", home.string(), "", ::geteuid()});
    ::umask(umask);
    ASSERT_EQ(choice.folder, home / ".local" / "share" / "quorp");
    for (const fs::path& made : {home / ".local", home / ".local" / "share", choice.folder})
        EXPECT_EQ(fs::status(made).permissions(), fs::perms::owner_all) << made;
    // One that an earlier version made writable to others is made the user's alone.
    fs::permissions(choice.folder, fs::perms::all);
    EXPECT_EQ(chooseProgramFolder("", {"", home.string(), "", ::geteuid()}).folder, choice.folder);
    EXPECT_EQ(fs::status(choice.folder).permissions() & (fs::perms::group_write | fs::perms::others_write),
              fs::perms::none);
}

TEST(ProgramFolderTest, WithoutAnyHomeThereIsNoFolder) {
    EXPECT_TRUE(chooseProgramFolder("", {"", "", "", ::geteuid()}).folder.empty());
    EXPECT_TRUE(chooseProgramFolder("", {"", "relative", "also/relative", ::geteuid()}).folder.empty());
}

TEST(ProgramFolderTest, TheAccountsHomeComesFromThePasswordDatabase) {
    const passwd* entry = ::getpwuid(::geteuid());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(accountHomeOf(::geteuid()), entry->pw_dir);
}

// A data folder that another user made before the user came (a shared HOME such as /tmp) is not used: here
// the test's own folder stands for the other user's, and the user is another one.
TEST(ProgramFolderTest, ADataFolderOfAnotherUserIsNotUsed) {
    const quorp::testing::TempFolder folder;
    const fs::path data = folder.path() / "data";
    fs::create_directories(data / "quorp");
    fs::permissions(data / "quorp", fs::perms::all);
    EXPECT_TRUE(chooseProgramFolder("", {data.string(), "", "", ::geteuid() + 1}).folder.empty());
    EXPECT_EQ(fs::status(data / "quorp").permissions(), fs::perms::all); // and left as it is
}

} // namespace
} // namespace quorp::platform
