// quorp-say: the command's rules in process, and the installed binary run beside a fake program folder.
#include "tools/quorp-say/QuorpSay.h"
#include "core/inbox/Inbox.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quorp::tools {
namespace {

// Reads the whole file as bytes; a missing file gives an empty string.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A program folder and a runtime folder of their own for every test.
class QuorpSayTest : public ::testing::Test {
protected:
    // Gives each test its own folders: the inbox is expected beside the executable in bin and the
    // lock in the runtime folder, while the home path is named but never created.
    void SetUp() override {
        std::filesystem::create_directories(root / "bin");
        std::filesystem::create_directories(root / "run");
        environment.executableFolder = root / "bin";
        environment.xdgRuntimeDir = (root / "run").string();
        environment.home = (root / "home").string();
        environment.uid = ::getuid();
        inbox = root / "bin" / core::InboxFileName;
        lock = root / "run" / "quorp.lock";
    }
    // The lock holds a process id on its first line followed by two more lines; the tests vary
    // only that first line, which decides whether quorp counts as running.
    void writeLock(const std::string& firstLine) { std::ofstream(lock) << firstLine << "\nquorp\nhost\n"; }
    // The test process's own id is certain to be alive, so a lock naming it reads as a running
    // quorp.
    void pretendRunning() { writeLock(std::to_string(::getpid())); }

    // Runs the command in process with input as standard input and returns its exit code; out and
    // err are cleared first so each call's messages can be inspected alone.
    int say(const std::vector<std::string>& arguments, const std::string& input = "") {
        std::istringstream in(input);
        out.str("");
        err.str("");
        return RunQuorpSay(arguments, in, out, err, environment);
    }

    quorp::testing::TempFolder folder;
    // Initialised from folder.path(), so folder must stay declared before root, as members are
    // built in declaration order.
    const std::filesystem::path root = folder.path();
    std::filesystem::path inbox;
    std::filesystem::path lock;
    SayEnvironment environment;
    std::ostringstream out;
    std::ostringstream err;
};

TEST_F(QuorpSayTest, WithoutARunningQuorpNothingIsWrittenAndTheUserIsTold) {
    // The child exits at once and waitpid reaps it, leaving a process id known to have no live
    // process, for the dead-owner case.
    pid_t exited = ::fork();
    ASSERT_GE(exited, 0);
    if (exited == 0) ::_exit(0);
    ::waitpid(exited, nullptr, 0); // a process id that just died

    struct Case {
        std::string name;
        std::optional<std::string> lockLine;
    };
    // Every lock that does not name a live process must mean not running, including a live id
    // followed by other characters, which shows the whole line must be a number.
    for (const Case& c :
         {Case{"no lock file", std::nullopt}, Case{"a dead owner", std::to_string(exited)},
          Case{"process id 0", "0"}, Case{"a negative id", "-1"}, Case{"no number", "quorp"},
          Case{"an empty lock", ""}, Case{"digits and more", std::to_string(::getpid()) + "x"}}) {
        SCOPED_TRACE(c.name);
        // Removed before each case, so a case without a lock line really runs with no lock file.
        std::filesystem::remove(lock);
        if (c.lockLine) writeLock(*c.lockLine);
        EXPECT_EQ(say({"Hello"}), NotRunning);
        EXPECT_NE(err.str().find("quorp is not running"), std::string::npos) << err.str();
        EXPECT_FALSE(std::filesystem::exists(inbox));
    }
}

TEST_F(QuorpSayTest, TheTextGoesIntoTheInboxAsOneQuotedLine) {
    struct Case {
        std::vector<std::string> arguments;
        std::string input;
        std::string record;
    };
    pretendRunning();
    // Arguments are joined by one space, "--" lets a text start with "-", double quotes become
    // single quotes, standard input is read when there are no arguments and loses its trailing
    // line ends but keeps an inner newline, and arguments that are not UTF-8 are read as
    // Windows-1252.
    for (const Case& c : {
             Case{{"Hello,", "world"}, "", "\"Hello, world\"\n"},
             Case{{"--", "-5 degrees"}, "", "\"-5 degrees\"\n"},
             Case{{"He said \"hi\""}, "", "\"He said 'hi'\"\n"},
             Case{{}, "from standard input\n\n", "\"from standard input\"\n"},
             Case{{}, "two\nlines\r\n", "\"two\nlines\"\n"},
             Case{{"caf\xC3\xA9 \xE2\x82\xAC"}, "", "\"caf\xC3\xA9 \xE2\x82\xAC\"\n"},
             Case{{"caf\xE9", "\x80"}, "", "\"caf\xC3\xA9 \xE2\x82\xAC\"\n"},
         }) {
        SCOPED_TRACE(c.record);
        // Removed before each case, so the file holds only this case's record and can be compared
        // whole.
        std::filesystem::remove(inbox);
        EXPECT_EQ(say(c.arguments, c.input), Said) << err.str();
        EXPECT_EQ(readFile(inbox), c.record);
    }
}

TEST_F(QuorpSayTest, UsageErrorsWriteNothing) {
    struct Case {
        std::vector<std::string> arguments;
        std::string input;
    };
    pretendRunning();
    // Usage errors: an unknown option, no text at all, text of blanks only from arguments or
    // input, one byte over InboxTextLimit in an argument, and ten times the limit on input.
    for (const Case& c : {Case{{"--loud", "Hello"}, ""}, Case{{}, ""}, Case{{}, "  \n"}, Case{{"   "}, ""},
                          Case{{std::string(core::InboxTextLimit + 1, 'x')}, ""},
                          Case{{}, std::string(10 * core::InboxTextLimit, 'x')}}) {
        // Only the first 20 characters label a case, since some texts are many times
        // InboxTextLimit long.
        SCOPED_TRACE(c.arguments.empty() ? c.input.substr(0, 20) : c.arguments[0].substr(0, 20));
        EXPECT_EQ(say(c.arguments, c.input), UsageError);
        EXPECT_FALSE(err.str().empty());
        EXPECT_FALSE(std::filesystem::exists(inbox));
    }
    // --help is no usage error: it returns Said and prints its help on out, which must mention the
    // exit codes and the double-quote rule.
    EXPECT_EQ(say({"--help"}), Said);
    EXPECT_NE(out.str().find("Exit codes"), std::string::npos);
    EXPECT_NE(out.str().find("double quote"), std::string::npos);
}

TEST_F(QuorpSayTest, AFullInboxIsReportedAndLeftAsItWas) {
    pretendRunning();
    // An inbox already holding InboxKeepLimit bytes refuses even a short record, and the unchanged
    // size after the call shows nothing was added or cut off.
    const std::string waiting(core::InboxKeepLimit, 'x');
    std::ofstream(inbox, std::ios::binary) << waiting;
    EXPECT_EQ(say({"one more"}), InboxFull);
    EXPECT_EQ(std::filesystem::file_size(inbox), waiting.size());
}

TEST_F(QuorpSayTest, AnInboxThatIsASymbolicLinkIsNotWrittenThrough) {
    pretendRunning();
    const auto target = root / "someone-elses.txt";
    std::ofstream(target, std::ios::binary) << "keep me\n";
    // Both a link to an existing file and a dangling link must be refused; the checks after the
    // loop show the target keeps its text and nothing was created through the dangling link.
    for (const auto& pointsTo : {target, root / "missing.txt"}) {
        SCOPED_TRACE(pointsTo);
        std::filesystem::remove(inbox);
        std::filesystem::create_symlink(pointsTo, inbox);
        EXPECT_EQ(say({"Hello"}), InboxFailed);
        EXPECT_NE(err.str().find("symbolic link"), std::string::npos) << err.str();
    }
    EXPECT_EQ(readFile(target), "keep me\n");
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(root / "missing.txt")));
}

TEST_F(QuorpSayTest, AnInboxThatIsAHardLinkIsNotWritten) {
    pretendRunning();
    const auto notes = root / "notes.txt";
    std::ofstream(notes, std::ios::binary) << "my notes\n";
    // A hard link is the same file under a second name, so writing the inbox would change
    // notes.txt; the command must notice the second name and refuse.
    std::filesystem::create_hard_link(notes, inbox);
    EXPECT_EQ(say({"Hello"}), InboxFailed);
    EXPECT_NE(err.str().find("hard link"), std::string::npos) << err.str();
    EXPECT_EQ(readFile(notes), "my notes\n");
}

// Whatever stands in the lock's place that is not a lock file of the user's says that quorp is not running,
// at once: a pipe there must not hold quorp-say up.
TEST_F(QuorpSayTest, ALockThatIsNoRegularFileMeansNotRunning) {
    // Opening a FIFO for reading waits for a writer, so getting NotRunning back here shows the
    // lock is judged without blocking; a directory in its place is tried next.
    ASSERT_EQ(::mkfifo(lock.c_str(), 0600), 0);
    EXPECT_EQ(say({"Hello"}), NotRunning);
    std::filesystem::remove(lock);
    std::filesystem::create_directory(lock);
    EXPECT_EQ(say({"Hello"}), NotRunning);
    EXPECT_FALSE(std::filesystem::exists(inbox));
}

// Valid UTF-8 is kept under any charset; other bytes are converted from the named charset, or read
// as Windows-1252 when the charset is unknown, cannot hold them (ANSI_X3.4-1968), or ends cut
// short in them, as the lone SHIFT_JIS byte shows.
TEST(TerminalTextToUtf8Test, Utf8StaysOtherTextComesFromTheLocalesCharacterSetOrWindows1252) {
    struct Case {
        std::string in;
        std::string charset;
        std::string out;
    };
    for (const Case& c : {
             Case{"plain", "UTF-8", "plain"},
             Case{"caf\xC3\xA9 \xF0\x9F\x98\x80", "UTF-8", "caf\xC3\xA9 \xF0\x9F\x98\x80"},
             Case{"caf\xC3\xA9", "ISO-8859-1", "caf\xC3\xA9"}, // valid UTF-8 wins everywhere
             Case{"caf\xE9 \x80", "UTF-8", "caf\xC3\xA9 \xE2\x82\xAC"},
             Case{"caf\xE9 \x80", "ANSI_X3.4-1968", "caf\xC3\xA9 \xE2\x82\xAC"},
             Case{"\xA4 caf\xE9", "ISO-8859-15", "\xE2\x82\xAC caf\xC3\xA9"},
             Case{"\xC1\xD2\xC2\xD5\xDA", "KOI8-R", "\xD0\xB0\xD1\x80\xD0\xB1\xD1\x83\xD0\xB7"},
             Case{"caf\xE9", "NO-SUCH-CHARSET", "caf\xC3\xA9"}, Case{"\x82\xA0", "SHIFT_JIS", "\xE3\x81\x82"},
             Case{"\x82", "SHIFT_JIS", "\xE2\x80\x9A"}, // cut short in it: Windows-1252
         }) {
        SCOPED_TRACE(c.in + " in " + c.charset);
        EXPECT_EQ(TerminalTextToUtf8(c.in, c.charset), c.out);
    }
}

// The built binary, copied into a folder of its own as an unpacked copy would lie, with its environment.
class QuorpSayBinaryTest : public QuorpSayTest {
protected:
    struct Result {
        int exitCode = -1;
        std::string errors;
    };

    // Copies the built binary into bin beside the expected inbox and runs it as a child process;
    // the result carries the exit code and everything the child wrote to standard error.
    Result run(const std::vector<std::string>& arguments) {
        const auto binary = root / "bin" / "quorp-say";
        std::filesystem::copy_file(QUORP_SAY_EXECUTABLE, binary,
                                   std::filesystem::copy_options::overwrite_existing);
        const auto errors = root / "stderr";
        // Only these three variables reach the child: the runtime folder and home point into the
        // test's folder, and LANG fixes a UTF-8 locale.
        std::vector<std::string> env{"XDG_RUNTIME_DIR=" + environment.xdgRuntimeDir,
                                     "HOME=" + environment.home, "LANG=C.UTF-8"};
        const pid_t child = ::fork();
        // In the child, standard error goes to a file the parent reads afterwards and standard
        // input comes from /dev/null, so the command sees only its arguments; 127 is returned only
        // when execve fails.
        if (child == 0) {
            const int fd = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(fd, 2);
            const int null = ::open("/dev/null", O_RDONLY);
            ::dup2(null, 0);
            // argv[0] is the copied binary's path; the pointers stay valid because binary,
            // arguments and env all live until execve.
            std::vector<char*> argv{const_cast<char*>(binary.c_str())};
            for (const auto& argument : arguments)
                argv.push_back(const_cast<char*>(argument.c_str()));
            argv.push_back(nullptr);
            std::vector<char*> envp;
            for (auto& entry : env)
                envp.push_back(entry.data());
            envp.push_back(nullptr);
            ::execve(binary.c_str(), argv.data(), envp.data());
            ::_exit(127);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        // A child ended by a signal reports -1, which no expected exit code matches.
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readFile(errors)};
    }
};

TEST_F(QuorpSayBinaryTest, HandsTheTextToTheRunningProgramsInboxBesideIt) {
    pretendRunning();
    EXPECT_EQ(run({"Hello, world"}).exitCode, 0);
    EXPECT_EQ(run({"and \"more\""}).exitCode, 0);
    // Two runs append two records in order, each with its double quotes turned into single quotes.
    EXPECT_EQ(readFile(inbox), "\"Hello, world\"\n\"and 'more'\"\n");
    // Reading through core::Inbox gives the records back without their surrounding quotes, in
    // order, then nullopt once none remain, and leaves the file empty.
    core::Inbox reader(inbox);
    EXPECT_EQ(reader.TakeNext(), "Hello, world");
    EXPECT_EQ(reader.TakeNext(), "and 'more'");
    EXPECT_EQ(reader.TakeNext(), std::nullopt);
    EXPECT_EQ(std::filesystem::file_size(inbox), 0u);
}

TEST_F(QuorpSayBinaryTest, TellsWhenNoQuorpRuns) {
    const Result result = run({"Hello"});
    // No lock file was written, so the binary must exit with 2 and say so on standard error.
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.errors.find("quorp is not running"), std::string::npos) << result.errors;
    EXPECT_FALSE(std::filesystem::exists(inbox));
}

} // namespace
} // namespace quorp::tools
