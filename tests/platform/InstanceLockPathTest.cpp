#include "platform/posix/InstanceLockPath.h"
#include "platform/posix/InstanceLock.h"
#include "tests/support/OrdinaryUser.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace quorp::platform {
namespace {

namespace fs = std::filesystem;

TEST(InstanceLockPathTest, TheLockLiesInAPrivateRuntimeFolderOrElseInTheProgramsFolder) {
    const quorp::testing::TempFolder folder;
    const fs::path runtime = folder.path() / "run";
    const fs::path tmp = folder.path() / "tmp";
    const fs::path program = folder.path() / "program";
    for (const fs::path& made : {runtime, tmp, program})
        fs::create_directory(made);
    fs::permissions(runtime, fs::perms::owner_all);
    fs::permissions(tmp, fs::perms::all | fs::perms::sticky_bit);
    const uid_t me = ::getuid();
    const fs::path own = tmp / ("quorp-" + std::to_string(me));

    EXPECT_EQ(InstanceLockPath(runtime.string(), me, program, true, tmp), runtime / "quorp.lock");
    // Without a usable runtime folder: a folder of its own in tmp, made 0700, only by the program itself.
    for (const std::string& unusable :
         {std::string(), (folder.path() / "missing").string(), std::string("run")}) {
        SCOPED_TRACE(unusable);
        fs::remove(own);
        EXPECT_EQ(InstanceLockPath(unusable, me, program, false, tmp), program / "quorp.lock");
        EXPECT_FALSE(fs::exists(own));
        EXPECT_EQ(InstanceLockPath(unusable, me, program, true, tmp), own / "quorp.lock");
        EXPECT_EQ(fs::symlink_status(own).permissions(), fs::perms::owner_all);
        EXPECT_EQ(InstanceLockPath(unusable, me, program, false, tmp), own / "quorp.lock");
    }
    // A runtime folder others may write to is not private.
    fs::permissions(runtime, fs::perms::all | fs::perms::sticky_bit);
    EXPECT_EQ(InstanceLockPath(runtime.string(), me, program, true, tmp), own / "quorp.lock");
}

// What another user (or a mistake) may have put at <tmp>/quorp-<uid> before the program came: never used.
TEST(InstanceLockPathTest, AFolderInTmpThatIsNotTheUsersAloneIsNotUsed) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& own, const fs::path& elsewhere)> make;
    };
    const Case cases[] = {
        {"a pipe", [](const fs::path& own, const fs::path&) { ASSERT_EQ(::mkfifo(own.c_str(), 0600), 0); }},
        {"a link to a private folder",
         [](const fs::path& own, const fs::path& elsewhere) {
             fs::create_directory_symlink(elsewhere, own);
         }},
        {"a folder others may enter",
         [](const fs::path& own, const fs::path&) {
             fs::create_directory(own);
             fs::permissions(own, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
         }},
        {"a world-writable folder",
         [](const fs::path& own, const fs::path&) {
             fs::create_directory(own);
             fs::permissions(own, fs::perms::all);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const quorp::testing::TempFolder folder;
        const fs::path tmp = folder.path() / "tmp";
        fs::create_directory(tmp);
        fs::create_directory(folder.path() / "elsewhere");
        fs::permissions(folder.path() / "elsewhere", fs::perms::owner_all);
        const fs::path own = tmp / ("quorp-" + std::to_string(::getuid()));
        c.make(own, folder.path() / "elsewhere");
        EXPECT_FALSE(PrivateRuntimeFolder("", ::getuid(), true, tmp));
        EXPECT_EQ(InstanceLockPath("", ::getuid(), folder.path() / "program", true, tmp),
                  folder.path() / "program" / "quorp.lock");
    }
}

TEST(InstanceLockPathTest, AFolderInTmpOfAnotherUserIsNotUsed) {
    const quorp::testing::TempFolder folder;
    const fs::path tmp = folder.path() / "tmp";
    fs::create_directory(tmp);
    fs::permissions(folder.path(), fs::perms::all);
    fs::permissions(tmp, fs::perms::all | fs::perms::sticky_bit);
    // The test's user makes the folder named for `nobody` (as root), or for a user id that is not its own.
    const uid_t other = ::geteuid() == 0 ? 65534 : ::geteuid() + 1;
    const fs::path theirs = tmp / ("quorp-" + std::to_string(other));
    ASSERT_EQ(::mkdir(theirs.c_str(), 0700), 0);
    if (::geteuid() == 0) {
        EXPECT_EQ(quorp::testing::RunAsOrdinaryUser(
                      [&] { return PrivateRuntimeFolder("", other, true, tmp) ? 1 : 0; }),
                  0);
    } else {
        EXPECT_FALSE(PrivateRuntimeFolder("", other, true, tmp));
    }
}

TEST(InstanceLockTest, OneHolderAtATimeAndTheLockGoesWithIt) {
    const quorp::testing::TempFolder folder;
    const fs::path file = folder.file("quorp.lock");
    {
        InstanceLock first(file);
        EXPECT_EQ(first.acquire(), InstanceLock::State::Held);
        EXPECT_EQ(first.acquire(), InstanceLock::State::Held);
        EXPECT_EQ(folder.read("quorp.lock"), std::to_string(::getpid()) + "\n");
        InstanceLock second(file);
        EXPECT_EQ(second.acquire(), InstanceLock::State::HeldByAnother);
    }
    EXPECT_FALSE(fs::exists(file)); // removed by its holder
    // A lock file left behind by a copy that crashed (an old pid, no lock held) is taken over.
    folder.write("quorp.lock", "999999\nquorp\nhost\n");
    InstanceLock third(file);
    EXPECT_EQ(third.acquire(), InstanceLock::State::Held);
    EXPECT_EQ(folder.read("quorp.lock"), std::to_string(::getpid()) + "\n");
}

TEST(InstanceLockTest, WhatIsNoLockFileOfTheUsersIsNeitherWaitedOnNorWritten) {
    struct Case {
        const char* name;
        std::function<void(const quorp::testing::TempFolder&)> make;
    };
    const Case cases[] = {
        {"a pipe", [](const auto& f) { ASSERT_EQ(::mkfifo(f.file("quorp.lock").c_str(), 0600), 0); }},
        {"a symbolic link", [](const auto& f) { fs::create_symlink(f.file("notes"), f.file("quorp.lock")); }},
        {"a dangling link",
         [](const auto& f) { fs::create_symlink(f.file("nowhere"), f.file("quorp.lock")); }},
        {"a hard link", [](const auto& f) { fs::create_hard_link(f.file("notes"), f.file("quorp.lock")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const quorp::testing::TempFolder folder;
        folder.write("notes", "my notes");
        c.make(folder);
        InstanceLock lock(folder.file("quorp.lock"));
        EXPECT_EQ(lock.acquire(), InstanceLock::State::Unusable);
        EXPECT_EQ(folder.read("notes"), "my notes");
        EXPECT_FALSE(fs::exists(folder.file("nowhere")));
    }
}

} // namespace
} // namespace quorp::platform
