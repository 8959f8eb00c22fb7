#pragma once
// Test parts for the network: a real HTTP server on loopback with scripted behaviour, and the recording
// message boxes. The driven clock and NetTimer are tests/support/DrivenWait.h.
#include "RecordingBoxes.h"

#include <QApplication>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace quorp::net::test {

// One QApplication for the whole test program, on the offscreen platform.
class QtTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "net_test";
        static char* argv[] = {name, nullptr};
        if (QApplication::instance() == nullptr) app_ = new QApplication(argc, argv);
    }
    void TearDown() override {
        for (QWidget* widget : QApplication::topLevelWidgets())
            widget->deleteLater();
        QApplication::processEvents();
    }
    static inline QApplication* app_ = nullptr;
};

// What the server does with each connection once the request (up to its blank line) has arrived.
struct ServerScript {
    enum class Mode {
        Answer, // send `reply` in `pieces` pieces, `pieceDelayMs` apart, then close unless `keepOpen`
        Silent, // accept and never answer
    };
    Mode mode = Mode::Answer;
    QByteArray reply;
    int pieces = 1;
    int pieceDelayMs = 0;
    bool keepOpen = false;

    static ServerScript silent() { return {Mode::Silent, {}, 1, 0, false}; }
    static ServerScript answer(QByteArray reply, int pieces = 1, int pieceDelayMs = 0,
                               bool keepOpen = false) {
        return {Mode::Answer, std::move(reply), pieces, pieceDelayMs, keepOpen};
    }
};

inline QByteArray httpReply(const QByteArray& body) {
    return "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
           QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

// A real HTTP server on 127.0.0.1, run by the same event loop as the client.
class LoopbackServer : public QObject {
public:
    explicit LoopbackServer(ServerScript script) : script_(std::move(script)) {
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection())
                accept(socket);
        });
        if (!server_.listen(QHostAddress::LocalHost)) ADD_FAILURE() << "cannot listen on loopback";
    }
    quint16 port() const { return server_.serverPort(); }
    // The bytes of the first request, up to and including its blank line.
    const QByteArray& request() const { return request_; }
    int connections() const { return connections_; }

    // A port on which nothing listens: connections to it are refused.
    static quint16 refusingPort() {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        const quint16 port = probe.serverPort();
        probe.close();
        return port;
    }

private:
    void accept(QTcpSocket* socket) {
        ++connections_;
        socket->setParent(this);
        auto received = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, received] {
            const bool started = received->contains("\r\n\r\n");
            received->append(socket->readAll());
            if (started || !received->contains("\r\n\r\n")) return;
            if (request_.isEmpty()) request_ = received->left(received->indexOf("\r\n\r\n") + 4);
            if (script_.mode == ServerScript::Mode::Answer) sendPiece(socket, 0);
        });
    }

    void sendPiece(QPointer<QTcpSocket> socket, int index) {
        if (socket.isNull() || socket->state() != QAbstractSocket::ConnectedState) return;
        const qsizetype size = script_.reply.size();
        const qsizetype from = size * index / script_.pieces;
        const qsizetype to = size * (index + 1) / script_.pieces;
        socket->write(script_.reply.mid(from, to - from));
        socket->flush();
        if (index + 1 < script_.pieces) {
            QTimer::singleShot(script_.pieceDelayMs, this,
                               [this, socket, index] { sendPiece(socket, index + 1); });
        } else if (!script_.keepOpen) {
            socket->disconnectFromHost();
        }
    }

    ServerScript script_;
    QTcpServer server_;
    QByteArray request_;
    int connections_ = 0;
};

} // namespace quorp::net::test
