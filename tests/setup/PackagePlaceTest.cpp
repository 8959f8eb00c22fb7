// The package's place on real folders: setup installs the package as root only where nobody but the user
// and root could change it first. The ownership cases run as an ordinary user too, whose own folder is
// accepted and another user's refused.
#include "setup/PackagePlace.h"
#include "tests/support/OrdinaryUser.h"
#include "tests/support/TempFolder.h"

#include <pwd.h>
#include <unistd.h>

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace quorp::setup {
namespace {

namespace fs = std::filesystem;

// A folder "q" in the test's folder, with the package in it, both with the modes given.
fs::path placePackage(const testing::TempFolder& top, fs::perms folderMode, fs::perms packageMode) {
    // The folder's mode is set last, after the package is written, since a mode without owner
    // write would stop the package being created inside it.
    const fs::path folder = top.path() / "q";
    fs::create_directory(folder);
    top.write("q/" + std::string(PackageFileName), "package\n");
    fs::permissions(folder / PackageFileName, packageMode);
    fs::permissions(folder, folderMode);
    return folder / PackageFileName;
}

// Substring test used for the parts of refusal messages.
bool holds(const std::string& message, const std::string& part) {
    return message.find(part) != std::string::npos;
}

// The current effective uid is passed as the user, so ownership always matches and only the mode
// bits decide each case.
TEST(PackagePlaceTest, APackageInAFolderOthersCanWriteIsRefused) {
    using P = fs::perms;
    const P folder755 = P::owner_all | P::group_read | P::group_exec | P::others_read | P::others_exec;
    const P package644 = P::owner_read | P::owner_write | P::group_read | P::others_read;
    struct Case {
        const char* name;
        P folderMode;
        P packageMode;
        const char* problem; // "" when it may be installed
    };
    // Group write counts like world write, and a sticky bit does not make the package's own folder
    // acceptable.
    const Case cases[] = {
        {"OnlyTheOwnerWrites", folder755, package644, ""},
        {"WorldWritableFolder", P::all, package644, "the folder"},
        {"StickyWorldWritableFolder", P::all | P::sticky_bit, package644, "the folder"},
        {"GroupWritableFolder", folder755 | P::group_write, package644, "the folder"},
        {"PackageWritableByOthers", folder755, package644 | P::others_write, "its package"},
        {"PackageWritableByTheGroup", folder755, package644 | P::group_write, "its package"},
    };
    for (const Case& c : cases) {
        // A fresh top folder for every case, so the folder and modes left by one case never meet
        // the next.
        const testing::TempFolder top;
        const fs::path package = placePackage(top, c.folderMode, c.packageMode);
        const std::string message = packagePlaceProblem(package, ::geteuid());
        if (*c.problem == '\0') {
            EXPECT_EQ(message, "") << c.name;
            continue;
        }
        // The phrase must be followed by a space, where the message goes on to name the path.
        EXPECT_TRUE(holds(message, std::string(c.problem) + " ")) << c.name << ": " << message;
        EXPECT_TRUE(holds(message, "can be written by other users")) << c.name << ": " << message;
    }
}

TEST(PackagePlaceTest, AMissingPackageOrALinkToOneIsNotInstalled) {
    const testing::TempFolder top;
    const fs::path folder = top.path() / "q";
    fs::create_directory(folder);
    // A missing package gets exactly the message missingPackageMessage builds for that path.
    EXPECT_EQ(packagePlaceProblem(folder / PackageFileName, ::geteuid()),
              missingPackageMessage(folder / PackageFileName));
    top.write("elsewhere.deb", "package\n");
    // The link points at a real package, yet it is still refused.
    fs::create_symlink(top.path() / "elsewhere.deb", folder / PackageFileName);
    EXPECT_TRUE(holds(packagePlaceProblem(folder / PackageFileName, ::geteuid()), "is a symbolic link"));
}

TEST(PackagePlaceTest, ThePackageAndItsFolderMustBelongToTheUserOrRoot) {
    if (::geteuid() != 0) GTEST_SKIP() << "handing files to other users needs root; CI runs as root";
    // The account RunAsOrdinaryUser becomes, and one that nobody runs as.
    const passwd* account = ::getpwnam("nobody");
    // Falls back to 65534 when no "nobody" account is found.
    const uid_t ordinary = account ? account->pw_uid : 65534;
    constexpr uid_t Someone = 54321;
    using P = fs::perms;
    const P folder755 = P::owner_all | P::group_read | P::group_exec | P::others_read | P::others_exec;
    const P package644 = P::owner_read | P::owner_write | P::group_read | P::others_read;
    struct Case {
        const char* name;
        uid_t folderOwner, packageOwner;
        const char* asOrdinaryUser; // what the ordinary user is told; "" when it may be installed
        const char* asRoot;
    };
    // Read from the cases: for the ordinary user, files owned by root or by themselves pass; for
    // root, anything owned by another uid is refused, so only AllRoots passes twice.
    const Case cases[] = {
        {"AllTheUsers", ordinary, ordinary, "", "its package"},
        {"RootsFolderUsersPackage", 0, ordinary, "", "its package"},
        {"UsersFolderRootsPackage", ordinary, 0, "", "the folder"},
        {"AllRoots", 0, 0, "", ""},
        {"FolderOfSomeoneElse", Someone, ordinary, "the folder", "its package"},
        {"PackageOfSomeoneElse", ordinary, Someone, "its package", "its package"},
    };
    for (const Case& c : cases) {
        const testing::TempFolder top;
        // Opens the top folder so the ordinary user can reach the package inside it.
        fs::permissions(top.path(), folder755); // the ordinary user may pass through
        const fs::path package = placePackage(top, folder755, package644);
        // A group of -1 leaves the group as it is and changes only the owner.
        ASSERT_EQ(::chown(package.c_str(), c.packageOwner, static_cast<gid_t>(-1)), 0);
        ASSERT_EQ(::chown(package.parent_path().c_str(), c.folderOwner, static_cast<gid_t>(-1)), 0);

        // Asks with whatever the effective uid is at the call, so the same check gives the
        // ordinary user's answer inside RunAsOrdinaryUser and root's outside it.
        const auto told = [&package](const char* expected) {
            const std::string message = packagePlaceProblem(package, ::geteuid());
            if (*expected == '\0') return message.empty();
            return holds(message, std::string(expected) + " ") && holds(message, "belongs to another user");
        };
        // The result comes back as an exit code: 0 when the message matched what the ordinary user
        // should be told.
        EXPECT_EQ(testing::RunAsOrdinaryUser([&] { return told(c.asOrdinaryUser) ? 0 : 1; }), 0) << c.name;
        EXPECT_TRUE(told(c.asRoot)) << c.name << " as root";
    }
}

} // namespace
} // namespace quorp::setup
