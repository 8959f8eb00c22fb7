#include "platform/qt/InotifyFileHint.h"
#include "tests/support/TempFolder.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace quorp::platform {
namespace {

namespace fs = std::filesystem;

class InotifyFileHintTest : public ::testing::Test {
protected:
    // Lets the kernel's notices arrive; waits at most a second for the hint to say "changed".
    static bool changedWithin(InotifyFileHint& hint, int ms = 1000) {
        QDeadlineTimer deadline(ms);
        while (!deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
            if (hint.mayHaveChanged()) return true;
        }
        return false;
    }
    static void write(const fs::path& path, const char* text) { std::ofstream(path, std::ios::app) << text; }

    quorp::testing::TempFolder temp;
    const fs::path folder = temp.path();
    const fs::path file = temp.file("quorpin.mip");
};

TEST_F(InotifyFileHintTest, TheFirstQuestionIsAlwaysYes) {
    InotifyFileHint hint(file.string());
    EXPECT_TRUE(hint.mayHaveChanged());
    EXPECT_FALSE(hint.mayHaveChanged());
}

TEST_F(InotifyFileHintTest, WritingCreatingReplacingAndDeletingTheFileAreNoticed) {
    InotifyFileHint hint(file.string());
    hint.mayHaveChanged();
    write(file, "\"created\"\n");
    EXPECT_TRUE(changedWithin(hint));
    write(file, "\"appended\"\n");
    EXPECT_TRUE(changedWithin(hint));
    write(folder / "new", "\"replaced\"\n");
    fs::rename(folder / "new", file);
    EXPECT_TRUE(changedWithin(hint));
    fs::remove(file);
    EXPECT_TRUE(changedWithin(hint));
}

TEST_F(InotifyFileHintTest, OtherFilesInTheFolderAreNotNoticed) {
    InotifyFileHint hint(file.string());
    hint.mayHaveChanged();
    write(folder / "quorp.ini", "[Quorp Settings]\n");
    EXPECT_FALSE(changedWithin(hint, 200));
}

TEST_F(InotifyFileHintTest, WithoutAFolderToWatchTheAnswerIsAlwaysYes) {
    InotifyFileHint hint((folder / "missing" / "quorpin.mip").string());
    EXPECT_TRUE(hint.mayHaveChanged());
    EXPECT_TRUE(hint.mayHaveChanged());
}

} // namespace
} // namespace quorp::platform
