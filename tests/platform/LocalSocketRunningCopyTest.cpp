// The channel to the running copy on a real local socket: the listening side on this thread's event loop,
// the second start on a thread (or, for another user, a process) of its own, as it is a program of its own.
#include "platform/qt/LocalSocketRunningCopy.h"
#include "core/CommandLine.h"
#include "platform/qt/LockFileInstanceGuard.h"
#include "tests/support/OrdinaryUser.h"
#include "tests/support/TempFolder.h"

#include <QCoreApplication>
#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

using quorp::platform::CommandAnswer;
using quorp::platform::LocalSocketRunningCopy;
using quorp::testing::TempFolder;

namespace {

// Runs `body` on a thread of its own while this thread's event loop serves, and returns its result.
template <typename Body> auto WhileServing(Body body) {
    auto result = std::async(std::launch::async, body);
    while (result.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::processEvents(); // what the last answer left behind (the closed connection)
    return result.get();
}

std::optional<CommandAnswer> SendFromAnotherStart(const std::filesystem::path& socket,
                                                  const std::string& word) {
    return WhileServing([&] { return LocalSocketRunningCopy(socket).send(word); });
}

// The running copy's side as the program has it: the closed set of words, each recorded.
struct RecordingCopy {
    explicit RecordingCopy(const std::filesystem::path& socket) : channel(socket) {}
    bool listen() {
        return channel.listen([this](const std::string& word) {
            heard.push_back(word);
            const auto command = quorp::core::ParseCommandWord(word);
            if (!command) return CommandAnswer::Refused;
            return *command == quorp::core::CopyCommand::Exit ? CommandAnswer::NotDone : CommandAnswer::Done;
        });
    }
    LocalSocketRunningCopy channel;
    std::vector<std::string> heard;
};

// Connects a plain Unix socket to `path`, writes `bytes` and returns what comes back before the other side
// closes (at most a few seconds); "<no connection>" when it cannot connect.
std::string RawExchange(const std::filesystem::path& path, const std::string& bytes) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        if (fd >= 0) ::close(fd);
        return "<no connection>";
    }
    if (!bytes.empty() && ::write(fd, bytes.data(), bytes.size()) < 0) {
        ::close(fd);
        return "<not written>";
    }
    std::string answer;
    pollfd readable{fd, POLLIN, 0};
    char buffer[64];
    while (::poll(&readable, 1, 8000) > 0) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got <= 0) break;
        answer.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return answer;
}

// A socket file with nobody listening, as a copy that crashed leaves it.
void LeaveStaleSocket(const std::filesystem::path& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
}

TEST(RunningCopyChannel, CommandsArriveAndTheAnswersGoBack) {
    const TempFolder folder;
    RecordingCopy copy(folder.file("quorp.socket"));
    ASSERT_TRUE(copy.listen());
    // The socket is the user's alone, whatever the folder allows.
    struct stat socket {};
    ASSERT_EQ(::stat(folder.file("quorp.socket").c_str(), &socket), 0);
    EXPECT_TRUE(S_ISSOCK(socket.st_mode));
    EXPECT_EQ(socket.st_mode & 077, 0u);

    EXPECT_EQ(SendFromAnotherStart(copy.channel.path(), "menu"), CommandAnswer::Done);
    EXPECT_EQ(SendFromAnotherStart(copy.channel.path(), "control-panel"), CommandAnswer::Done);
    EXPECT_EQ(SendFromAnotherStart(copy.channel.path(), "exit"), CommandAnswer::NotDone);
    EXPECT_EQ(SendFromAnotherStart(copy.channel.path(), "say-it"), CommandAnswer::Done);
    EXPECT_EQ(copy.heard, (std::vector<std::string>{"menu", "control-panel", "exit", "say-it"}));
    EXPECT_EQ(copy.channel.refusals(), 0);
}

// A word that names no command is refused by the program; a line that is no word never reaches it.
TEST(RunningCopyChannel, RefusesWhatIsNoCommand) {
    const TempFolder folder;
    RecordingCopy copy(folder.file("quorp.socket"));
    ASSERT_TRUE(copy.listen());
    const auto path = copy.channel.path();

    // A well-formed word that names no command: the program looks at it and refuses it.
    EXPECT_EQ(SendFromAnotherStart(path, "format-disk"), CommandAnswer::Refused);
    EXPECT_EQ(copy.heard, std::vector<std::string>{"format-disk"});

    // Lines that are no word at all are cut off without an answer, before the program sees them.
    const std::string malformed[] = {
        "MENU\n",    "menu now\n", "/tmp/x\n", "\n", std::string(40, 'a') + "\n", std::string(4000, 'a'),
        "say-it\r\n"};
    for (const std::string& line : malformed)
        EXPECT_EQ(WhileServing([&] { return RawExchange(path, line); }), "") << line.substr(0, 20);
    // One that never ends its line is cut off after a while.
    EXPECT_EQ(WhileServing([&] { return RawExchange(path, "men"); }), "");
    EXPECT_EQ(copy.heard, std::vector<std::string>{"format-disk"});
    EXPECT_EQ(copy.channel.refusals(), 1 + static_cast<int>(std::size(malformed)) + 1);

    // One command a connection: what follows the first line is not read.
    EXPECT_EQ(WhileServing([&] { return RawExchange(path, "menu\nexit\n"); }), "done\n");
    EXPECT_EQ(copy.heard, (std::vector<std::string>{"format-disk", "menu"}));
}

TEST(RunningCopyChannel, AProcessOfAnotherUserIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "a client of another user needs the test to run as root";
    const TempFolder folder;
    RecordingCopy copy(folder.file("quorp.socket"));
    ASSERT_TRUE(copy.listen());
    // The private folder would keep the other user out anyway: open it here, so that only the check of the
    // peer's user stands in the way.
    ::chmod(folder.path().c_str(), 0711);
    ::chmod(copy.channel.path().c_str(), 0777);

    const int outcome = WhileServing([&] {
        return quorp::testing::RunAsOrdinaryUser([&] {
            const std::string answer = RawExchange(copy.channel.path(), "control-panel\n");
            if (answer == "<no connection>") return 2;
            return answer.empty() ? 0 : 1;
        });
    });
    EXPECT_EQ(outcome, 0) << "1: answered, 2: could not connect";
    EXPECT_TRUE(copy.heard.empty());
    EXPECT_EQ(copy.channel.refusals(), 1);
    // This user is still served.
    EXPECT_EQ(SendFromAnotherStart(copy.channel.path(), "control-panel"), CommandAnswer::Done);
}

TEST(RunningCopyChannel, AStaleSocketIsTakenOverOnlyByTheLockHolder) {
    const TempFolder folder;
    const auto lock = folder.file("quorp.lock");
    const auto path = quorp::platform::RunningCopySocketPath(lock);
    EXPECT_EQ(path, folder.file("quorp.socket"));
    LeaveStaleSocket(path);

    // A second start finds nobody there and says so; the file stays.
    EXPECT_EQ(SendFromAnotherStart(path, "menu"), std::nullopt);
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(path)));

    quorp::platform::LockFileInstanceGuard holder(lock);
    ASSERT_TRUE(holder.acquire());
    RecordingCopy copy(path);
    ASSERT_TRUE(copy.listen());
    EXPECT_EQ(SendFromAnotherStart(path, "phrases"), CommandAnswer::Done);
    EXPECT_EQ(copy.heard, std::vector<std::string>{"phrases"});
}

TEST(RunningCopyChannel, SomethingElseInTheSocketsPlaceIsLeftAlone) {
    const TempFolder folder;
    folder.write("quorp.socket", "not a socket");
    RecordingCopy copy(folder.file("quorp.socket"));
    EXPECT_FALSE(copy.listen());
    EXPECT_EQ(folder.read("quorp.socket"), "not a socket");
    EXPECT_EQ(SendFromAnotherStart(copy.channel.path(), "menu"), std::nullopt);
}

} // namespace
