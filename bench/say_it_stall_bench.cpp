// How long the Say it window's event loop stands still while it fetches and shows a large page.
//
// A server on loopback (a thread of its own, so its writing is not counted) answers every request with the
// page of the case. For each case the window's "GO!" is clicked and a 10 ms timer of the event loop records
// the largest gap between its ticks, from the click until 500 ms after the text is in the box (so laying the
// text out and painting it count too). Reported per case, as medians over the runs:
//   stall_ms   the largest gap between two ticks minus the timer's 10 ms (what a user sees as a freeze),
//   text_ms    the time from the click to the text in the box (when the window hands it to the voice),
//   busy_ms    the most CPU time the event thread used between two ticks: the freeze the program makes
//              itself; on a busy machine stall_ms is larger, the rest being the wait for a core,
//   stall_at   when the largest gap ended, from the click (before text_ms: while fetching or filtering).
// The pages: a tiny page (the noise of a busy machine's scheduling), plain text (words, one line), a
// generated web page (tags, entities, blocks), a page of nothing but "<", at 1, 10 and 15 MiB; and one word
// of 1 MiB.
//
// Run: bench_say_it_stall [runs per case, default 5]; the platform is offscreen unless QT_QPA_PLATFORM says
// otherwise.
#include "net/qt/QtNetFetcher.h"
#include "platform/qt/QtEventPump.h"
#include "platform/qt/SystemClock.h"
#include "reader/qt/frmQuorpSpeak.h"
#include "tests/support/GeneratedPages.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::size_t MiB = 1024 * 1024;
constexpr int TickMs = 10;

// Answers each connection with `reply` once the request's blank line has arrived, then closes.
class PageServer {
public:
    PageServer() {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 4);
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~PageServer() {
        stopping_ = true;
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
        thread_.join();
    }
    std::uint16_t port() const { return port_; }
    std::shared_ptr<const std::string> reply;

private:
    void serve() {
        while (!stopping_) {
            const int connection = ::accept(listener_, nullptr, nullptr);
            if (connection < 0) return;
            std::string request;
            char buffer[4096];
            while (request.find("\r\n\r\n") == std::string::npos) {
                const ssize_t got = ::read(connection, buffer, sizeof buffer);
                if (got <= 0) break;
                request.append(buffer, static_cast<std::size_t>(got));
            }
            const std::shared_ptr<const std::string> page = std::atomic_load(&reply);
            std::size_t sent = 0;
            while (page && sent < page->size()) {
                const ssize_t put =
                    ::send(connection, page->data() + sent, page->size() - sent, MSG_NOSIGNAL);
                if (put <= 0) break;
                sent += static_cast<std::size_t>(put);
            }
            ::close(connection);
        }
    }

    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

std::string plainText(std::size_t size) {
    const char* const words[] = {"river ", "market ", "evening ", "report ", "garden ", "train. "};
    std::string text;
    text.reserve(size + 16);
    for (std::size_t i = 0; text.size() < size; ++i)
        text += words[(i * 7 + i / 11) % 6];
    text.resize(size);
    return text;
}

struct Case {
    std::string name;
    std::string reply;
};

std::vector<Case> cases() {
    const std::string head = "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n";
    // The machine's own noise: a page too small to take any time.
    std::vector<Case> all{{"tiny page", head + "Hello there."}};
    for (const std::size_t mib : {1u, 10u, 15u}) {
        const std::string size = std::to_string(mib) + " MiB";
        all.push_back({"plain text " + size, head + plainText(mib * MiB)});
        std::string page = quorp::testing::GeneratedWebPage(mib * MiB, 2026);
        all.push_back({"web page " + size, page});
        all.push_back({"all '<' " + size, head + std::string(mib * MiB, '<')});
    }
    all.push_back({"one word 1 MiB", head + "Some text and then " + std::string(MiB, 'w')});
    return all;
}

struct Run {
    double stallMs = 0;
    double textMs = 0;
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The CPU time the calling (event) thread has used.
qint64 threadCpuNs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

double loadAverage() {
    double load[1] = {0};
    return getloadavg(load, 1) == 1 ? load[0] : -1;
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

    PageServer server;
    quorp::platform::QtEventPump pump;
    quorp::platform::SystemClock clock;
    quorp::net::NetState netState;
    quorp::net::NetOptions options;
    options.port = server.port();
    quorp::net::QtNetFetcher net(netState, pump, clock, options);

    QElapsedTimer elapsed;
    elapsed.start();
    qint64 lastTick = 0;
    qint64 largestGap = 0;
    qint64 largestGapEnd = 0;
    qint64 lastCpu = 0;
    qint64 largestBusy = 0;
    bool measuring = false;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = elapsed.nsecsElapsed();
        const qint64 cpu = threadCpuNs();
        if (measuring) largestBusy = std::max(largestBusy, cpu - lastCpu);
        lastCpu = cpu;
        if (measuring && now - lastTick > largestGap) {
            largestGap = now - lastTick;
            largestGapEnd = now;
        }
        lastTick = now;
    });
    ticker.start(TickMs);

    std::printf("load average at start: %.2f; %d runs per case; timer %d ms\n", loadAverage(), runs, TickMs);
    std::printf("%-22s %10s %10s %10s %10s %10s %10s\n", "page", "stall_ms", "max_stall", "busy_ms",
                "max_busy", "text_ms", "stall_at");
    for (const Case& c : cases()) {
        std::atomic_store(&server.reply, std::make_shared<const std::string>(c.reply));
        std::vector<double> stalls;
        std::vector<double> texts;
        std::vector<double> stallAt;
        std::vector<double> busy;
        for (int run = 0; run < runs; ++run) {
            bool MayInterrupt = true;
            qint64 textAt = -1;
            auto* window = new quorp::reader::frmQuorpSpeak({MayInterrupt,
                                                             [&](const std::string& text) {
                                                                 if (!text.empty() && textAt < 0)
                                                                     textAt = elapsed.nsecsElapsed();
                                                             },
                                                             [](const std::string&) {}, net});
            window->show();
            window->findChild<QLineEdit*>("txturl")->setText(QStringLiteral("127.0.0.1"));
            QEventLoop settle;
            QTimer::singleShot(200, &settle, &QEventLoop::quit);
            settle.exec();

            const qint64 start = elapsed.nsecsElapsed();
            lastTick = start;
            largestGap = 0;
            largestBusy = 0;
            lastCpu = threadCpuNs();
            measuring = true;
            window->findChild<QPushButton*>("cmdret")->click(); // returns with the text in the box
            QEventLoop after;
            QTimer::singleShot(500, &after, &QEventLoop::quit);
            after.exec();
            measuring = false;

            stalls.push_back(double(largestGap) / 1e6 - TickMs);
            texts.push_back(textAt < 0 ? -1 : double(textAt - start) / 1e6);
            stallAt.push_back(double(largestGapEnd - start) / 1e6);
            busy.push_back(double(largestBusy) / 1e6);
            window->close();
            delete window;
        }
        std::printf("%-22s %10.1f %10.1f %10.1f %10.1f %10.1f %10.1f\n", c.name.c_str(), median(stalls),
                    *std::max_element(stalls.begin(), stalls.end()), median(busy),
                    *std::max_element(busy.begin(), busy.end()), median(texts), median(stallAt));
        std::fflush(stdout);
    }
    std::printf("load average at end: %.2f\n", loadAverage());
    return 0;
}
