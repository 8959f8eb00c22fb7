#include "platform/posix/InstanceLockPath.h"
#include "tests/support/TempFolder.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace quorp::platform {
namespace {

TEST(InstanceLockPathTest, TheLockLiesInAWritableRuntimeFolderOrElseInTmp) {
    const quorp::testing::TempFolder folder;
    const std::filesystem::path& runtime = folder.path();
    const std::string inTmp = "/tmp/quorp-1234.lock";
    EXPECT_EQ(InstanceLockPath(runtime.string(), 1234), runtime / "quorp.lock");
    EXPECT_EQ(InstanceLockPath("", 1234), inTmp);
    EXPECT_EQ(InstanceLockPath((runtime / "missing").string(), 1234), inTmp);
}

} // namespace
} // namespace quorp::platform
