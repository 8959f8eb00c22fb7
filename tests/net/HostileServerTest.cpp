// The network features against hostile servers on loopback, through the real socket, the real NetTimer and
// the real clock: every server ends in the feature's failure report within the bound of its two waits,
// events keep running meanwhile, and the memory stays small whatever the server sends. (The web text
// browser reads any reply the server ends by closing, bytes and all, as a page; the others fail it.)
#include "net/UpdateCheck.h"
#include "net/UpdateChecker.h"
#include "net/qt/QtNetFetcher.h"
#include "platform/qt/QtEventPump.h"
#include "platform/qt/SystemClock.h"
#include "reader/WebReader.h"
#include "tests/support/RecordingWeatherActions.h"
#include "weather/WeatherReporter.h"
#include "weather/WindvaneSource.h"

#include <QWidget> // used by the shared test support below

#include "NetTestSupport.h"

#include <QElapsedTimer>
#include <QProcess>

#include <sys/resource.h>

namespace quorp::net {
namespace {

using test::LoopbackServer;

// The server script in a process of its own, so that what it sends never passes through this one.
class HostileServer {
public:
    explicit HostileServer(const std::string& mode) {
        process_.start("python3", {QUORP_HOSTILE_SERVER, QString::fromStdString(mode)});
        if (!process_.waitForStarted() || !process_.waitForReadyRead(10'000)) {
            ADD_FAILURE() << "the server did not start";
            return;
        }
        port_ = static_cast<quint16>(process_.readLine().trimmed().toUInt());
    }
    ~HostileServer() {
        process_.kill();
        process_.waitForFinished();
    }
    quint16 port() const { return port_; }

private:
    QProcess process_;
    quint16 port_ = 0;
};

enum class Feature { UpdateCheck, Weather, WebText };

struct HostileCase {
    const char* name;
    Feature feature;
    const char* mode; // "refuse": nothing listens
};

void PrintTo(const HostileCase& c, std::ostream* out) {
    *out << c.name << ' ' << c.mode;
}

// Each wait is cut off after 15 seconds: the connect phase, then the receive phase.
constexpr qint64 BothWaitsMs = 30'000;
constexpr qint64 SlackMs = 3'000;
constexpr long MemoryLimitKb = 100 * 1024;

class HostileServerTest : public test::QtTest, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(HostileServerTest, EndsInTheFailureReportInTime) {
    const HostileCase& c = GetParam();
    std::optional<HostileServer> server;
    quint16 port = 0;
    if (std::string(c.mode) == "refuse") {
        port = LoopbackServer::refusingPort();
    } else {
        server.emplace(c.mode);
        port = server->port();
        ASSERT_NE(port, 0);
    }
    NetState state;
    platform::QtEventPump pump;
    platform::SystemClock clock;
    QtNetFetcher net(state, pump, clock, NetOptions{nullptr, port});

    // Another handler of the program (the tray menu, a tick) runs while the feature waits.
    int handled = 0;
    QTimer other;
    QObject::connect(&other, &QTimer::timeout, [&] { ++handled; });
    other.start(100);
    QElapsedTimer elapsed;
    elapsed.start();

    if (c.feature == Feature::UpdateCheck) {
        test::RecordingBoxes boxes;
        test::RecordingBrowser browser;
        UpdateChecker(net, boxes, browser, "127.0.0.1").CheckForUpdates();
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].title, NotConnectedReport().title);
        EXPECT_TRUE(browser.opened.empty());
    } else if (c.feature == Feature::WebText) {
        const std::string mode = c.mode;
        const bool closedByServer = mode == "random" || mode == "long_line" || mode == "mid_headers";
        const reader::WebPage page = reader::WebReader(net).Fetch(
            reader::NormaliseAddress("127.0.0.1/page.html"), reader::FilterChoices{});
        EXPECT_EQ(page.outcome,
                  closedByServer ? reader::WebPage::Outcome::Read : reader::WebPage::Outcome::Failed);
        if (!closedByServer) {
            EXPECT_EQ(page.text, reader::ConnectFailedText);
        }
    } else {
        testing::RecordingWeatherActions actions;
        settings::Settings settings;
        std::string lastPhrase;
        int failCount = 0;
        const weather::WindvaneSource source("127.0.0.1");
        weather::WeatherReporter({net, settings, actions, lastPhrase, failCount, source})
            .WeatherQuorpWithProgress("62701");
        EXPECT_EQ(actions.spoken,
                  std::vector<std::string>{weather::FailurePhrase(1, weather::WeatherSiteName)});
    }
    const qint64 took = elapsed.elapsed();

    EXPECT_LE(took, BothWaitsMs + SlackMs);
    EXPECT_FALSE(net.busy());
    EXPECT_EQ(net.socket()->state(), QAbstractSocket::UnconnectedState);
    EXPECT_TRUE(state.NetReply.empty());
    // Not a measure of speed: a wait that blocked the event thread would let no timer through at all.
    EXPECT_GE(handled, took / 1000);
#if !defined(__SANITIZE_ADDRESS__)
    // (AddressSanitizer keeps freed memory in quarantine, so the figure means nothing in that build.)
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    EXPECT_LT(usage.ru_maxrss, MemoryLimitKb);
#endif
}

std::vector<HostileCase> allCases() {
    std::vector<HostileCase> cases;
    for (const char* mode :
         {"refuse", "silent", "drip", "never_close", "gigabyte", "random", "long_line", "mid_headers"}) {
        cases.push_back({"update_check", Feature::UpdateCheck, mode});
        cases.push_back({"weather", Feature::Weather, mode});
        cases.push_back({"web_text", Feature::WebText, mode});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Servers, HostileServerTest, ::testing::ValuesIn(allCases()),
                         [](const ::testing::TestParamInfo<HostileCase>& param) {
                             return std::string(param.param.name) + "_" + param.param.mode;
                         });

} // namespace
} // namespace quorp::net
