// What a hostile update reply costs, from the menu entry to the message box.
//
// BM_UpdateCheckOfAHugeReply: "Check for Updates" against a server on loopback that sends a well-formed
//   version file with a 15 MB version (arg 0) or 8 MB of notes (arg 1), through the real socket, up to the
//   box (recorded, not shown). Reports the length of the box's text.
// BM_MessageBoxLayout: showing a plain-text message box of the given size (one unbroken line, as a
//   hostile version is): the cost the update check keeps away from the box by capping what it shows.
#include "net/MessageBoxes.h"
#include "net/UpdateChecker.h"
#include "net/qt/QtNetFetcher.h"
#include "platform/qt/QtEventPump.h"
#include "platform/qt/SystemClock.h"

#include <QApplication>
#include <QMessageBox>
#include <QTcpServer>
#include <QTcpSocket>
#include <benchmark/benchmark.h>

namespace {

class LastBox final : public quorp::net::MessageBoxes {
public:
    void information(const std::string& boxTitle, const std::string& body) override {
        record(boxTitle, body);
    }
    bool askYesNo(const std::string& boxTitle, const std::string& body) override {
        record(boxTitle, body);
        return false;
    }
    std::string title;
    std::size_t length = 0;

private:
    void record(const std::string& t, const std::string& body) {
        title = t;
        length = body.size();
    }
};

class NoBrowser final : public quorp::net::UrlOpener {
public:
    void openUrl(const std::string&) override {}
};

void BM_UpdateCheckOfAHugeReply(benchmark::State& state) {
    const QByteArray body =
        state.range(0) == 0
            ? "CURRENTVERSION=" + QByteArray(15'000'000, '9') + "\r\nMNOTES:\r\nx\r\nENDMNOTES\r\n"
            : "CURRENTVERSION=6.0\r\nMNOTES:\r\n" + QByteArray(8'000'000, 'n') + "ENDMNOTES\r\n";
    const QByteArray reply = "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + body;
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* socket = server.nextPendingConnection()) {
            socket->setParent(&server);
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, &reply] {
                socket->readAll();
                socket->write(reply);
                socket->disconnectFromHost();
            });
        }
    });
    quorp::platform::QtEventPump pump;
    quorp::platform::SystemClock clock;
    quorp::net::NetState netState;
    quorp::net::NetOptions options;
    options.port = server.serverPort();
    quorp::net::QtNetFetcher net(netState, pump, clock, options);
    LastBox boxes;
    NoBrowser browser;
    quorp::net::UpdateChecker checker(net, boxes, browser, "127.0.0.1");
    for (auto _ : state)
        checker.CheckForUpdates();
    state.counters["box_text_bytes"] = double(boxes.length);
    state.SetLabel(boxes.title);
}
BENCHMARK(BM_UpdateCheckOfAHugeReply)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_MessageBoxLayout(benchmark::State& state) {
    const QString text(qsizetype(state.range(0)), QLatin1Char('9'));
    for (auto _ : state) {
        QMessageBox box(QMessageBox::NoIcon, "QuorpNet: Update available!", text,
                        QMessageBox::Yes | QMessageBox::No);
        box.setTextFormat(Qt::PlainText);
        box.show();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_MessageBoxLayout)->Arg(4'200)->Arg(100'000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
