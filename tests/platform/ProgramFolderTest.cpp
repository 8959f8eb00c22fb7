#include "platform/posix/ProgramFolder.h"
#include "tests/support/OrdinaryUser.h"
#include "tests/support/TempFolder.h"

#include <filesystem>
#include <gtest/gtest.h>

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
            chooseProgramFolder(executable, expand(c.xdgDataHome, root), expand(c.home, root));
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
                   false}),
    [](const ::testing::TestParamInfo<FolderCase>& param) { return std::string(param.param.name); });

} // namespace
} // namespace quorp::platform
