#pragma once
#include "platform/RunningCopy.h"

#include <QLocalServer>
#include <QObject>
#include <filesystem>

class QLocalSocket;

namespace quorp::platform {

// The channel to the running copy on a local (Unix domain) socket beside the instance lock, in the user's
// private runtime folder. The listening side takes a connection only from a process of the same user
// (SO_PEERCRED), reads one line of at most MaxLine bytes made of lower-case letters and dashes, answers
// with one word ("done", "not-done", "refused") and closes. Anything else is refused and logged.
class LocalSocketRunningCopy final : public QObject, public RunningCopy {
    Q_OBJECT
public:
    explicit LocalSocketRunningCopy(std::filesystem::path socketPath, QObject* parent = nullptr);
    ~LocalSocketRunningCopy() override;
    bool listen(CommandHandler handler) override;
    std::optional<CommandAnswer> send(const std::string& word) override;

    const std::filesystem::path& path() const { return path_; }
    // Connections turned away so far (another user, a malformed or unknown command, too slow).
    int refusals() const { return refusals_; }

    static constexpr int MaxLine = 32;
    static constexpr int MaxPending = 8;       // connections being read at once
    static constexpr int ReadTimeoutMs = 3000; // for a connection that sends no whole line
    static constexpr int SendTimeoutMs = 5000; // for the running copy's answer

private:
    void onNewConnection();
    void onReadable(QLocalSocket* socket);
    void finish(QLocalSocket* socket, const char* answer);
    void refuse(QLocalSocket* socket, const char* why);

    std::filesystem::path path_;
    QLocalServer server_;
    CommandHandler handler_;
    int pending_ = 0;
    int refusals_ = 0;
};

// Where the channel's socket lies: beside the instance lock (InstanceLockPath), in the same folder.
std::filesystem::path RunningCopySocketPath(const std::filesystem::path& lockPath);

} // namespace quorp::platform
