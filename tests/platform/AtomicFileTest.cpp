/*
 * Checks the atomic file helpers against a real folder: saving through a temporary that a later
 * sweep removes if its writer died, the sweep's rules for which names count as stale, and a copy
 * that replaces its target whole or not at all. Each test gets a fresh temporary folder from the
 * fixture, fills it with the write helper and judges the outcome by the set of names left in it.
 * Crashed and ended writers come from fork: a child killed by its file size limit in mid-write,
 * and a child that exits and is reaped at once.
 */
#include "platform/posix/AtomicFile.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace quorp::platform {
namespace {

namespace fs = std::filesystem;

class AtomicFileTest : public ::testing::Test {
protected:
    void write(const fs::path& path, const std::string& content) const {
        // Creates or truncates the file; binary mode keeps the bytes exactly as given, zero bytes
        // included.
        std::ofstream(path, std::ios::binary) << content;
    }
    std::string read(const fs::path& path) const {
        std::ifstream in(path, std::ios::binary);
        // Reads the whole file; a missing file gives a failed stream and so reads as an empty
        // string.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::set<std::string> names() const {
        // A sorted set, so callers can compare listings whole and pick entries by their order.
        std::set<std::string> found;
        for (const auto& entry : fs::directory_iterator(folder))
            found.insert(entry.path().filename().string());
        return found;
    }

    quorp::testing::TempFolder temp;
    // Must stay declared after temp: members are initialised in declaration order, and this reads
    // temp's path.
    const fs::path folder = temp.path();
};

// The id of a process that has ended (and been reaped).
pid_t endedProcess() {
    const pid_t child = ::fork();
    // The child leaves at once without running exit handlers; the parent reaps it, so the id names
    // no running process unless the system hands it out again.
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

TEST_F(AtomicFileTest, SaveKilledHalfWayLeavesItsTemporaryForTheNextSweep) {
    const fs::path target = folder / "quorp.ini";
    write(target, "old");
    // The child's file size limit ends it with SIGXFSZ in the middle of writing the temporary file.
    const pid_t child = ::fork();
    if (child == 0) {
        // No core dump is written when SIGXFSZ ends the child.
        const rlimit noCore{0, 0};
        // 64 KiB against the 256 KiB written below: the write crosses the limit a quarter of the
        // way in, so the temporary is left partial.
        const rlimit small{64 * 1024, 64 * 1024};
        ::setrlimit(RLIMIT_CORE, &noCore);
        ::setrlimit(RLIMIT_FSIZE, &small);
        // The default action ends the process; had the parent ignored the signal, the write would
        // fail with EFBIG instead of killing the child.
        std::signal(SIGXFSZ, SIG_DFL);
        writeFileAtomically(target, std::string(256 * 1024, 'x'));
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The child must have died of the signal rather than exited, or the checks below prove
    // nothing.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ);

    const std::set<std::string> left = names();
    ASSERT_EQ(left.size(), 2u);
    // The target's name is a prefix of the temporary's, so it sorts first and the second name is
    // the temporary.
    const std::string temporary = *std::next(left.begin());
    // rfind from position 0 matches only at the start: the name must begin with the target, .tmp-,
    // the child's id and a dash.
    EXPECT_EQ(temporary.rfind("quorp.ini.tmp-" + std::to_string(child) + "-", 0), 0u) << temporary;
    EXPECT_EQ(read(target), "old");

    // The sweep returns how many files it removed, here the dead child's temporary alone.
    EXPECT_EQ(removeStaleTemporaries(folder), 1);
    EXPECT_EQ(names(), std::set<std::string>{"quorp.ini"});
}

TEST_F(AtomicFileTest, SweepRemovesOnlyTemporariesOfProcessesThatNoLongerRun) {
    const std::string ended = std::to_string(endedProcess());
    const std::string own = std::to_string(::getpid());
    const std::set<std::string> removed = {
        "quorp.ini.tmp-" + ended + "-12345", "phrases.phraseFile.tmp-" + ended + "-7",
        "phrases.phraseFile.tmp-" + own + "-99", // an earlier process had this id
    };
    // Each kept name breaks one part of the pattern target, .tmp-, decimal id of a process that
    // does not run, dash, decimal digits: a running id, a missing or non-decimal suffix, text
    // before the id, id 0, an empty target or an id too large to hold.
    const std::set<std::string> kept = {
        "quorp.ini",
        "phrases.phraseFile.tmp-1-5", // pid 1 always runs
        "notes.tmp-" + ended,
        "notes.tmp-" + ended + "-",
        "notes.tmp-" + ended + "-1a",
        "notes.tmp-x" + ended + "-1",
        "notes.tmp--" + ended + "-1",
        "notes.tmp-0-1",
        ".tmp-" + ended + "-1", // names no target
        "notes.tmp-99999999999999999999-1",
    };
    for (const auto& name : removed)
        write(folder / name, "partial");
    for (const auto& name : kept)
        write(folder / name, "keep");
    // Neither a folder nor a link carrying such a name is ours to remove, nor what a link points to.
    fs::create_directory(folder / ("folder.tmp-" + ended + "-1"));
    // The link points at the real settings file, which must keep its content after the sweep.
    fs::create_symlink(folder / "quorp.ini", folder / ("link.tmp-" + ended + "-1"));

    // Only the regular files named in removed count towards the result.
    EXPECT_EQ(removeStaleTemporaries(folder), static_cast<int>(removed.size()));
    std::set<std::string> expected = kept;
    expected.insert({"folder.tmp-" + ended + "-1", "link.tmp-" + ended + "-1"});
    EXPECT_EQ(names(), expected);
    EXPECT_EQ(read(folder / "quorp.ini"), "keep");
    // A folder that does not exist yields 0.
    EXPECT_EQ(removeStaleTemporaries(folder / "missing"), 0);
}

TEST_F(AtomicFileTest, CopyReplacesTheTargetWholeOrNotAtAll) {
    std::string content(200 * 1024 + 7, '\0');
    // Varying bytes, zeros included, over a length that is no round number: byte 251 is (1757 + 1)
    // mod 256 = 222.
    for (std::size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>(i * 7 + i / 251);
    write(folder / "from", content);
    write(folder / "to", "earlier");
    ASSERT_TRUE(copyFileAtomically(folder / "from", folder / "to"));
    EXPECT_EQ(read(folder / "to"), content);

    fs::create_directory(folder / "a folder");
    // Neither a missing source nor a folder can be copied; both must fail and leave the target's
    // earlier content.
    for (const fs::path& from : {folder / "missing", folder / "a folder"}) {
        SCOPED_TRACE(from.string());
        write(folder / "to", "earlier");
        EXPECT_FALSE(copyFileAtomically(from, folder / "to"));
        EXPECT_EQ(read(folder / "to"), "earlier");
    }
    // The failed copies left no temporary behind.
    EXPECT_EQ(names(), (std::set<std::string>{"a folder", "from", "to"}));
}

} // namespace
} // namespace quorp::platform
