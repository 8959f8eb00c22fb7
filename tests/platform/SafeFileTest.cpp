// Opening files by name safely: what stands in a file's place decides whether it is opened at all.
#include "platform/posix/SafeFile.h"
#include "platform/posix/AtomicFile.h"
#include "platform/posix/SmallFile.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace quorp::platform {
namespace {

namespace fs = std::filesystem;

// What the test puts at the file's place ("file"), beside a regular file "other" holding "other's text".
struct PlaceCase {
    // The name also becomes each instance's suffix through the name generator below, so it must be
    // a valid test-name fragment.
    const char* name;
    std::function<void(const quorp::testing::TempFolder&)> make;
    FileRefusal reading;         // openForReading
    FileRefusal writing;         // openForWriting, creating, with one name only
    FileRefusal writingAnyLinks; // openForWriting, creating, other names allowed
};

void fifo(const quorp::testing::TempFolder& folder) {
    ASSERT_EQ(::mkfifo(folder.file("file").c_str(), 0600), 0);
}

// Worked rows: Missing is refused for reading but accepted for writing because O_CREAT makes the
// file; HardLink gives "file" and "other" one inode with two names, so only the open that demands
// one name refuses it; a link to a fifo fails reading as NotRegular once the link is followed, yet
// writing refuses the link itself.
const PlaceCase PlaceCases[] = {
    {"Missing", [](const auto&) {}, FileRefusal::Missing, FileRefusal::None, FileRefusal::None},
    {"RegularFile", [](const auto& f) { f.write("file", "text"); }, FileRefusal::None, FileRefusal::None,
     FileRefusal::None},
    {"Fifo", fifo, FileRefusal::NotRegular, FileRefusal::NotRegular, FileRefusal::NotRegular},
    {"Folder", [](const auto& f) { fs::create_directory(f.file("file")); }, FileRefusal::NotRegular,
     FileRefusal::NotRegular, FileRefusal::NotRegular},
    {"LinkToAFile", [](const auto& f) { fs::create_symlink(f.file("other"), f.file("file")); },
     FileRefusal::None, FileRefusal::SymbolicLink, FileRefusal::SymbolicLink},
    {"LinkToAFifo",
     [](const auto& f) {
         ASSERT_EQ(::mkfifo(f.file("pipe").c_str(), 0600), 0);
         fs::create_symlink(f.file("pipe"), f.file("file"));
     },
     FileRefusal::NotRegular, FileRefusal::SymbolicLink, FileRefusal::SymbolicLink},
    {"DanglingLink", [](const auto& f) { fs::create_symlink(f.file("nowhere"), f.file("file")); },
     FileRefusal::SymbolicLink, FileRefusal::SymbolicLink, FileRefusal::SymbolicLink},
    {"HardLink", [](const auto& f) { fs::create_hard_link(f.file("other"), f.file("file")); },
     FileRefusal::None, FileRefusal::HardLink, FileRefusal::None},
};

class SafeFilePlaceTest : public ::testing::TestWithParam<PlaceCase> {};

// A FIFO opened by a plain blocking open waits for its other end, so a run that finishes shows
// that no open here blocked on the Fifo rows.
TEST_P(SafeFilePlaceTest, OpensOnlyWhatMayBeOpenedAndNeverWaits) {
    const PlaceCase& c = GetParam();
    const quorp::testing::TempFolder folder;
    folder.write("other", "other's text");
    c.make(folder);
    const fs::path file = folder.file("file");

    EXPECT_EQ(openForReading(file).refusal, c.reading);
    std::string content;
    FileRefusal refusal = FileRefusal::Failed;
    // The refusal is preset to Failed, which no row expects, so the check proves readSmallFile
    // reported through the pointer rather than leaving it untouched.
    EXPECT_EQ(readSmallFile(file, content, 100, &refusal), c.reading == FileRefusal::None);
    EXPECT_EQ(refusal, c.reading);
    EXPECT_EQ(readFileBytes(file).has_value(), c.reading == FileRefusal::None);

    // The one-name open runs first; in the Missing row it creates "file", so the second open meets
    // a regular file, which both columns accept.
    for (const bool singleLink : {true, false}) {
        const OpenedFile opened = openForWriting(file, {O_WRONLY | O_APPEND | O_CREAT, 0600, singleLink});
        const FileRefusal expected = singleLink ? c.writing : c.writingAnyLinks;
        EXPECT_EQ(opened.refusal, expected) << "one name only: " << singleLink;
        EXPECT_EQ(static_cast<bool>(opened), expected == FileRefusal::None);
        if (opened) {
            // One "!" per accepted open: in the HardLink row only the any-names open succeeds, so
            // "other" ends as "other's text!", while a symbolic link is refused in both columns
            // and leaves it unchanged.
            EXPECT_EQ(::write(opened.file.get(), "!", 1), 1);
        }
    }
    // Nothing was written through a link, and a dangling link made no file where it points.
    EXPECT_EQ(folder.read("other"),
              c.writingAnyLinks == FileRefusal::None && std::string(c.name) == "HardLink" ? "other's text!"
                                                                                          : "other's text");
    // An O_CREAT open that followed the dangling link would have created "nowhere", so its absence
    // shows the link was refused before anything was made.
    EXPECT_FALSE(fs::exists(folder.file("nowhere")));
}

INSTANTIATE_TEST_SUITE_P(Places, SafeFilePlaceTest, ::testing::ValuesIn(PlaceCases),
                         [](const ::testing::TestParamInfo<PlaceCase>& param) {
                             return std::string(param.param.name);
                         });

TEST(SafeFileTest, AnotherUsersFileIsReadButNeverWritten) {
    const quorp::testing::TempFolder folder;
    folder.write("theirs", "their text");
    const fs::path theirs = folder.file("theirs");
    // Root (as in CI) hands the file to `nobody`; an ordinary user's test has only files of its own.
    const bool another = ::geteuid() == 0 && ::chown(theirs.c_str(), 65534, 65534) == 0;
    // Reading accepts another user's file; only writing is expected to refuse it.
    EXPECT_EQ(openForReading(theirs).refusal, FileRefusal::None);
    EXPECT_EQ(openForWriting(theirs, {O_WRONLY | O_APPEND, 0600, false}).refusal,
              another ? FileRefusal::NotOwned : FileRefusal::None);
    EXPECT_EQ(folder.read("theirs"), "their text");
}

TEST(SafeFileTest, AtomicWritesNeverReplaceWhatIsNoRegularFile) {
    const quorp::testing::TempFolder folder;
    fifo(folder);
    EXPECT_FALSE(writeFileAtomically(folder.file("file"), "text"));
    EXPECT_FALSE(copyFileAtomically(folder.file("file"), folder.file("copy")));
    struct stat found {};
    // lstat looks at the place itself, so finding the fifo still there shows neither call replaced
    // it with a regular file.
    ASSERT_EQ(::lstat(folder.file("file").c_str(), &found), 0);
    EXPECT_TRUE(S_ISFIFO(found.st_mode));
    EXPECT_FALSE(fs::exists(folder.file("copy")));
}

TEST(SafeFileTest, AtomicWritesTakeTheOldModeOrTheUmasks) {
    const quorp::testing::TempFolder folder;
    folder.write("file", "old");
    fs::permissions(folder.file("file"), fs::perms::owner_write);
    // The old mode is owner-write alone and the umask is 022: the default keeps owner-write alone,
    // while FromUmask gives rw-r--r--, what the umask 022 leaves of read and write for all.
    const mode_t umask = ::umask(022);
    ASSERT_TRUE(writeFileAtomically(folder.file("file"), "kept mode"));
    EXPECT_EQ(fs::status(folder.file("file")).permissions(), fs::perms::owner_write);
    ASSERT_TRUE(writeFileAtomically(folder.file("file"), "new mode", FileMode::FromUmask));
    EXPECT_EQ(fs::status(folder.file("file")).permissions(), fs::perms::owner_read | fs::perms::owner_write |
                                                                 fs::perms::group_read |
                                                                 fs::perms::others_read);
    ::umask(umask);
}

TEST(SafeFileTest, NewFoldersAreTheUsersAlone) {
    const quorp::testing::TempFolder folder;
    const fs::path deep = folder.path() / "a" / "b" / "c";
    // With the umask at zero, the owner-only mode found on each level cannot come from the umask,
    // so it shows that createPrivateFolders sets it.
    const mode_t umask = ::umask(0);
    EXPECT_TRUE(createPrivateFolders(deep));
    ::umask(umask);
    for (const fs::path& made : {folder.path() / "a", folder.path() / "a" / "b", deep})
        EXPECT_EQ(fs::status(made).permissions(), fs::perms::owner_all) << made;
    // Folders that already exist count as success, but a regular file in the path's place makes it
    // fail.
    EXPECT_TRUE(createPrivateFolders(deep)); // already there
    folder.write("file", "");
    EXPECT_FALSE(createPrivateFolders(folder.file("file")));
}

TEST(SafeFileTest, AFolderIsTheUsersAloneWhenOwnedByThemAndWritableByNobodyElse) {
    const quorp::testing::TempFolder folder;
    const uid_t me = ::geteuid();
    struct Case {
        const char* name;
        fs::perms perms;
        bool alone;
    };
    for (const Case& c : {Case{"private", fs::perms::owner_all, true},
                          Case{"readable by all",
                               fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                   fs::perms::others_read | fs::perms::others_exec,
                               true},
                          Case{"group-writable", fs::perms::owner_all | fs::perms::group_all, false},
                          Case{"world-writable", fs::perms::all, false},
                          Case{"sticky and world-writable", fs::perms::all | fs::perms::sticky_bit, false}}) {
        SCOPED_TRACE(c.name);
        const fs::path place = folder.path() / c.name;
        fs::create_directory(place);
        fs::permissions(place, c.perms);
        EXPECT_EQ(isFolderOfUserAlone(place, me, false), c.alone);
        EXPECT_FALSE(isFolderOfUserAlone(place, me + 1, false)); // another user's
    }
    // A link to the private folder is refused unless the third argument allows following it, as
    // the next two checks show.
    fs::create_directory_symlink(folder.path() / "private", folder.path() / "link");
    EXPECT_FALSE(isFolderOfUserAlone(folder.path() / "link", me, false));
    EXPECT_TRUE(isFolderOfUserAlone(folder.path() / "link", me, true));
    // The default accepts read and execute for group and others, as the readable-by-all row shows;
    // this mask makes any group or other bit disqualify, so the same folder is refused.
    EXPECT_FALSE(isFolderOfUserAlone(folder.path() / "readable by all", me, false, S_IRWXG | S_IRWXO));
}

} // namespace
} // namespace quorp::platform
