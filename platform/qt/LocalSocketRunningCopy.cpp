#include "platform/qt/LocalSocketRunningCopy.h"

#include <QElapsedTimer>
#include <QLocalSocket>
#include <QTimer>
#include <QtGlobal>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorp::platform {

namespace {

const char* AnswerWord(CommandAnswer answer) {
    switch (answer) {
    case CommandAnswer::Done:
        return "done";
    case CommandAnswer::NotDone:
        return "not-done";
    case CommandAnswer::Refused:
        break;
    }
    return "refused";
}

std::optional<CommandAnswer> AnswerFromWord(const QByteArray& word) {
    for (const CommandAnswer answer : {CommandAnswer::Done, CommandAnswer::NotDone, CommandAnswer::Refused})
        if (word == AnswerWord(answer)) return answer;
    return std::nullopt;
}

// A command line as the channel takes it: lower-case letters and dashes, nothing else.
bool IsCommandWord(const QByteArray& word) {
    if (word.isEmpty()) return false;
    for (const char c : word)
        if (!((c >= 'a' && c <= 'z') || c == '-')) return false;
    return true;
}

// True when the process at the other end of a connected local socket runs as this process's user.
bool PeerIsThisUser(qintptr descriptor) {
    ucred peer{};
    socklen_t size = sizeof peer;
    if (::getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0) return false;
    return size == sizeof peer && peer.uid == ::geteuid();
}

} // namespace

LocalSocketRunningCopy::LocalSocketRunningCopy(std::filesystem::path socketPath, QObject* parent)
    : QObject(parent), path_(std::move(socketPath)) {
    connect(&server_, &QLocalServer::newConnection, this, &LocalSocketRunningCopy::onNewConnection);
}

LocalSocketRunningCopy::~LocalSocketRunningCopy() {
    // The connections still open go first, while what they report to is whole.
    for (QLocalSocket* socket : server_.findChildren<QLocalSocket*>()) {
        disconnect(socket, nullptr, this, nullptr);
        delete socket;
    }
    server_.close();
}

bool LocalSocketRunningCopy::listen(CommandHandler handler) {
    handler_ = std::move(handler);
    // Only the holder of the instance lock listens, so a socket found here was left by a copy that ended
    // without closing it: it is replaced. Anything else in its place is left alone.
    struct stat found {};
    if (::lstat(path_.c_str(), &found) == 0) {
        if (!S_ISSOCK(found.st_mode)) {
            qWarning("Quorp takes no commands from a second start: %s is not a socket", path_.c_str());
            return false;
        }
        QLocalServer::removeServer(QString::fromStdString(path_.string()));
    }
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    server_.setMaxPendingConnections(MaxPending);
    if (!server_.listen(QString::fromStdString(path_.string()))) {
        qWarning("Quorp takes no commands from a second start: cannot listen on %s (%s)", path_.c_str(),
                 qPrintable(server_.errorString()));
        return false;
    }
    return true;
}

void LocalSocketRunningCopy::onNewConnection() {
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!PeerIsThisUser(socket->socketDescriptor())) {
            refuse(socket, "a process of another user");
            continue;
        }
        if (pending_ >= MaxPending) {
            refuse(socket, "too many connections at once");
            continue;
        }
        ++pending_;
        connect(socket, &QObject::destroyed, this, [this] { --pending_; });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onReadable(socket); });
        auto* slow = new QTimer(socket); // stopped by the answer, gone with the socket
        slow->setSingleShot(true);
        connect(slow, &QTimer::timeout, this, [this, socket] { refuse(socket, "no command in time"); });
        slow->start(ReadTimeoutMs);
        if (socket->bytesAvailable() > 0) onReadable(socket);
    }
}

void LocalSocketRunningCopy::onReadable(QLocalSocket* socket) {
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > MaxLine) refuse(socket, "an overlong command");
        return;
    }
    QByteArray line = socket->readLine(MaxLine + 2);
    if (!line.endsWith('\n')) {
        refuse(socket, "an overlong command");
        return;
    }
    line.chop(1);
    if (!IsCommandWord(line)) {
        refuse(socket, "a malformed command");
        return;
    }
    const CommandAnswer answer = handler_ ? handler_(line.toStdString()) : CommandAnswer::Refused;
    if (answer == CommandAnswer::Refused) {
        ++refusals_;
        qWarning("Quorp refused the command \"%s\" from a second start", line.constData());
    }
    finish(socket, AnswerWord(answer));
}

void LocalSocketRunningCopy::finish(QLocalSocket* socket, const char* answer) {
    // One command a connection: what else comes is not read, and no timer refuses it any more.
    disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
    for (QTimer* timer : socket->findChildren<QTimer*>())
        timer->stop();
    socket->write(answer);
    socket->write("\n");
    socket->disconnectFromServer(); // after the answer is written; then the socket deletes itself
}

void LocalSocketRunningCopy::refuse(QLocalSocket* socket, const char* why) {
    if (socket->state() == QLocalSocket::UnconnectedState) return;
    ++refusals_;
    qWarning("Quorp refused a connection on its command socket: %s", why);
    disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
    socket->abort();
    socket->deleteLater();
}

std::optional<CommandAnswer> LocalSocketRunningCopy::send(const std::string& word) {
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(path_.string()));
    if (!socket.waitForConnected(SendTimeoutMs)) return std::nullopt;
    socket.write(QByteArray::fromStdString(word + "\n"));
    if (!socket.waitForBytesWritten(SendTimeoutMs)) return std::nullopt;
    QByteArray answer;
    QElapsedTimer waited;
    waited.start();
    while (!answer.contains('\n') && answer.size() <= MaxLine) {
        const qint64 left = SendTimeoutMs - waited.elapsed();
        if (left <= 0 || !socket.waitForReadyRead(static_cast<int>(left))) break;
        answer += socket.read(MaxLine + 1 - answer.size());
    }
    answer += socket.read(MaxLine + 1 - answer.size()); // what came with the close
    const qsizetype end = answer.indexOf('\n');
    if (end < 0) return std::nullopt;
    return AnswerFromWord(answer.left(end));
}

std::filesystem::path RunningCopySocketPath(const std::filesystem::path& lockPath) {
    return lockPath.parent_path() / "quorp.socket";
}

} // namespace quorp::platform
