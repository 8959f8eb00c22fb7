// How the network waits spend their time.
//
// BM_TightPassWithProgressBar: one pass of a loop that shows a count on the status window's bar and lets
//   pending events run without ever sleeping, the loop the receive phase's pass count was made for. Its
//   time per pass is what ReceivePassesPerMs (100 passes a millisecond, 10 us a pass) stands for.
// BM_SilentWaitCpu: a fetch waiting on a server that accepted and says nothing, in the connect phase and
//   in the receive phase, cut off after 2 s; reports the CPU time the process used as a fraction of one
//   core (cpu_per_wall). A spinning wait would show about 1.0; the waits sleep until an event or a short
//   timeout, so it should stay near 0.
#include "net/qt/QtNetFetcher.h"
#include "net/qt/frmNetStat.h"
#include "platform/qt/QtEventPump.h"
#include "platform/qt/SystemClock.h"

#include <QApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <ctime>

namespace {

double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

double wallSeconds() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

void BM_TightPassWithProgressBar(benchmark::State& state) {
    quorp::net::frmNetStat window;
    window.show();
    QApplication::processEvents();
    int ticks = 0;
    for (auto _ : state) {
        ticks = ticks % quorp::net::NetTicksMax + 1;
        window.setProgress(ticks);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    state.counters["nominal_us"] = 1000.0 / quorp::net::ReceivePassesPerMs;
}
BENCHMARK(BM_TightPassWithProgressBar)->Unit(benchmark::kMicrosecond);

void BM_SilentWaitCpu(benchmark::State& state) {
    const bool receivePhase = state.range(0) == 1;
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* socket = server.nextPendingConnection()) {
            socket->setParent(&server);
            if (receivePhase) socket->write("HTTP/1.1 200 OK\r\n"); // then silence, never a close
        }
    });
    quorp::platform::QtEventPump pump;
    quorp::platform::SystemClock clock;
    quorp::net::NetState netState;
    quorp::net::NetOptions options;
    options.port = server.serverPort();
    quorp::net::QtNetFetcher net(netState, pump, clock, options);
    quorp::net::FetchRequest request;
    request.host = "127.0.0.1";
    request.path = "/";
    request.showConnectingWindow = true;
    double cpu = 0;
    double wall = 0;
    for (auto _ : state) {
        QTimer::singleShot(2000, [&] { net.cancel(); });
        const double cpu0 = cpuSeconds();
        const double wall0 = wallSeconds();
        net.fetch(request);
        cpu += cpuSeconds() - cpu0;
        wall += wallSeconds() - wall0;
        net.unloadStatusWindow();
    }
    state.counters["cpu_per_wall"] = cpu / wall;
    state.SetLabel(receivePhase ? "receive phase" : "connect phase");
}
BENCHMARK(BM_SilentWaitCpu)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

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
