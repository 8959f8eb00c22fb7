/*
 * Checks TempFolder through its public members: two objects in one test get distinct, existing,
 * empty folders whose names carry the running test's name, write and read return arbitrary bytes
 * unchanged, and destruction removes a folder even after the test locked parts of it, while a
 * symbolic link's target outside is left as it was. The second test runs its body through
 * RunAsOrdinaryUser and expects the body's integer result, 0.
 */
#include "tests/support/TempFolder.h"
#include "tests/support/OrdinaryUser.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace quorp::testing {
namespace {

namespace fs = std::filesystem;

TEST(TempFolderTest, EachFolderIsFreshAndOfTheRunningTest) {
    const TempFolder one, two;
    EXPECT_NE(one.path(), two.path());
    for (const TempFolder* folder : {&one, &two}) {
        EXPECT_TRUE(fs::is_directory(folder->path()));
        EXPECT_TRUE(fs::is_empty(folder->path()));
        EXPECT_NE(
            folder->path().filename().string().find("TempFolderTest.EachFolderIsFreshAndOfTheRunningTest"),
            std::string::npos);
    }
    // Twelve bytes given with an explicit length, so the embedded NUL and the CR LF pair both
    // reach the file; read must return them unchanged, which rules out any text-mode translation.
    one.write("a.txt", std::string("bytes\r\n\0kept", 12));
    EXPECT_EQ(one.read("a.txt"), std::string("bytes\r\n\0kept", 12));
    EXPECT_EQ(one.file("a.txt"), one.path() / "a.txt");
    EXPECT_EQ(one.read("missing.txt"), "");
}

// Root may remove anything, so an ordinary user makes the folder, locks parts of it and lets it go.
TEST(TempFolderTest, EverythingGoesEvenWhatTheTestLockedAwayButNotWhatALinkPointsAt) {
    // The body returns 1 if the locked folder outlived its object and 2 if the link's target no
    // longer has exactly owner_read; only 0 passes.
    EXPECT_EQ(RunAsOrdinaryUser([] {
                  const TempFolder outside;
                  outside.write("elsewhere", "x");
                  fs::permissions(outside.file("elsewhere"), fs::perms::owner_read);
                  fs::path kept;
                  {
                      const TempFolder folder;
                      kept = folder.path();
                      fs::create_directories(folder.path() / "locked" / "deeper");
                      folder.write("locked/deeper/file", "x");
                      fs::create_symlink(outside.file("elsewhere"), folder.file("link"));
                      fs::permissions(folder.path() / "locked" / "deeper", fs::perms::none);
                      fs::permissions(folder.path() / "locked", fs::perms::none);
                      // The folder itself is left without write permission, so the destructor must
                      // give owner rights back from the top down before remove_all can delete the
                      // entries below.
                      fs::permissions(folder.path(), fs::perms::owner_read | fs::perms::owner_exec);
                  }
                  if (fs::exists(kept)) return 1;
                  return fs::status(outside.file("elsewhere")).permissions() == fs::perms::owner_read ? 0 : 2;
              }),
              0);
}

} // namespace
} // namespace quorp::testing
