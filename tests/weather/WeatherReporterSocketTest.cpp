// The weather report through the real socket, against a real HTTP server on loopback.
#include "weather/WeatherReporter.h"
#include "weather/WindvaneSource.h"

#include <QWidget> // used by the shared test support below

#include "../net/NetTestSupport.h"
#include "WeatherPages.h"
#include "net/qt/QtNetFetcher.h"
#include "net/qt/frmNetStat.h"
#include "tests/support/DrivenWait.h"
#include "tests/support/RecordingWeatherActions.h"

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace quorp::weather {
namespace {

using net::test::LoopbackServer;
using net::test::ServerScript;
using quorp::testing::DrivenWait;

QByteArray bytes(const std::string& text) {
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

class WeatherReporterSocketTest : public net::test::QtTest {
protected:
    // One report from the tray menu against `server`; records what the status window showed meanwhile.
    void report(quint16 port) {
        net::QtNetFetcher socket(state, wait, wait, {&wait, port});
        wait.duringPump = [&] {
            if (meanwhile) meanwhile(socket);
            if (const net::frmNetStat* window = socket.statusWindow())
                shown.insert(window->lblnetstat->text().toStdString() + " " +
                             std::to_string(window->netprogbar->value()));
        };
        const WindvaneSource source("127.0.0.1");
        WeatherReporter weather({socket, settings, actions, lastPhrase, failCount, source});
        weather.WeatherQuorpWithProgress("62701");
        EXPECT_EQ(socket.statusWindow(), nullptr);
        EXPECT_EQ(socket.socket()->state(), QAbstractSocket::UnconnectedState);
        EXPECT_TRUE(state.NetReply.empty());
    }

    net::NetState state;
    DrivenWait wait;
    settings::Settings settings;
    testing::RecordingWeatherActions actions;
    std::string lastPhrase;
    int failCount = 0;
    std::set<std::string> shown;                       // "status bar" pairs seen while the fetch waited
    std::function<void(net::QtNetFetcher&)> meanwhile; // what other handlers do while the fetch waits
};

TEST_F(WeatherReporterSocketTest, APageInManyPiecesIsReported) {
    LoopbackServer server(ServerScript::answer(bytes(test::httpReply(test::fixturePage())), 9, 3));
    report(server.port());
    EXPECT_TRUE(server.request().startsWith("GET /outlook/travel/businesstraveler/local/62701? HTTP/1.1\r\n"))
        << server.request().toStdString();
    ASSERT_EQ(actions.spoken.size(), 1u);
    EXPECT_EQ(actions.spoken[0].rfind("Here is the Windvane Weather Report for Springfield, IL .  Current "
                                      "conditions, Partly Cloudy, it's warm,",
                                      0),
              0u)
        << actions.spoken[0];
    EXPECT_EQ(lastPhrase, actions.spoken[0]);
    EXPECT_TRUE(shown.count("Retrieving Weather Information... 1500000")) << "the receive phase starts full";
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(),
                            [](const std::string& s) { return s.rfind("Connecting... ", 0) == 0; }));
}

// Every way the socket can fail the report ends in the first apology, with nothing left behind.
TEST_F(WeatherReporterSocketTest, FailuresOfTheSocketApologise) {
    const std::string page = test::httpReply(test::fixturePage());
    struct Case {
        const char* what;
        ServerScript script;
    } cases[] = {
        {"larger than the cap",
         ServerScript::answer(bytes(page + std::string(WeatherReplyMaxBytes, ' ')), 4)},
        {"never closed", ServerScript::answer(bytes(page), 1, 0, true)},
        {"silent", ServerScript::silent()},
    };
    for (const Case& c : cases) {
        LoopbackServer server(c.script);
        failCount = 0;
        actions.spoken.clear();
        report(server.port());
        EXPECT_EQ(actions.spoken, std::vector<std::string>{FailurePhrase(1, WeatherSiteName)}) << c.what;
        EXPECT_EQ(lastPhrase, "") << c.what;
    }
    actions.spoken.clear();
    failCount = 0;
    report(LoopbackServer::refusingPort());
    EXPECT_EQ(actions.spoken, std::vector<std::string>{FailurePhrase(1, WeatherSiteName)}) << "refused";
}

} // namespace
} // namespace quorp::weather

namespace quorp::weather {
namespace {

// The program ends while the page is awaited: the report returns without a word, so that no apology cuts
// into the goodbye.
TEST_F(WeatherReporterSocketTest, AReportCancelledByTheProgramsEndSaysNothing) {
    LoopbackServer server(ServerScript::silent());
    meanwhile = [](net::QtNetFetcher& socket) { socket.cancel(); };
    report(server.port());
    EXPECT_TRUE(actions.spoken.empty());
    EXPECT_EQ(failCount, 0);
}

} // namespace
} // namespace quorp::weather
