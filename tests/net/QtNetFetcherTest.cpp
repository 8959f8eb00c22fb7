// The fetch protocol over a real socket against a real HTTP server on loopback.
#include "net/qt/QtNetFetcher.h"
#include "net/qt/frmNetStat.h"
#include "platform/qt/QtEventPump.h"
#include "platform/qt/SystemClock.h"
#include "tests/support/DrivenWait.h"

#include "NetTestSupport.h"

#include <QTimer>

namespace quorp::net {
namespace {

using quorp::testing::DrivenWait;
using test::LoopbackServer;
using test::ServerScript;

// Each test gets a fresh fixture, but the tests that loop over cases reuse this one NetState for
// all their cases.
class QtNetFetcherTest : public test::QtTest {
protected:
    // Only host, path and version are set. The port is not part of the request; it comes from the
    // NetOptions each fetcher is built with.
    FetchRequest request(const std::string& path = "/page.html", HttpVersion version = HttpVersion::Http11) {
        FetchRequest r;
        r.host = "127.0.0.1";
        r.path = path;
        r.version = version;
        return r;
    }
    NetState state;
    DrivenWait wait;
};

// Runs twice on the real pump and clock: once with the whole reply in one write over HTTP/1.1,
// once over HTTP/1.0 with the reply cut into 40 writes 2 ms apart.
TEST_F(QtNetFetcherTest, SendsTheRequestTextAndCollectsTheWholeReply) {
    struct Case {
        const char* name;
        HttpVersion version;
        int pieces;
        int pieceDelayMs;
    };
    // The body is 6 + 3000 + 7 = 3013 bytes. With the 86 header bytes httpReply adds, the reply is
    // 3099 bytes, so 40 pieces come to 77 or 78 bytes each.
    const QByteArray body = QByteArray("<html>") + QByteArray(3000, 'x') + "</html>";
    for (const Case& c :
         {Case{"one_piece", HttpVersion::Http11, 1, 0}, Case{"many_pieces", HttpVersion::Http10, 40, 2}}) {
        LoopbackServer server(ServerScript::answer(test::httpReply(body), c.pieces, c.pieceDelayMs));
        platform::QtEventPump pump;
        platform::SystemClock clock;
        // The real pump and system clock make the waits run in real time. The first option stays
        // null here, where the driven tests pass their DrivenWait.
        QtNetFetcher net(state, pump, clock, NetOptions{nullptr, server.port()});
        int arrivals = 0;
        // Counts readyRead signals on the fetcher's own socket; that is how the test sees that the
        // many-pieces reply really arrived in parts.
        QObject::connect(net.socket(), &QTcpSocket::readyRead, [&] { ++arrivals; });

        EXPECT_EQ(net.fetch(request("/a/b?c=d", c.version)), FetchOutcome::Complete) << c.name;

        // The server keeps the first request up to its blank line, so this compares the exact
        // request text, query included, with what BuildRequest makes.
        EXPECT_EQ(server.request().toStdString(), BuildRequest("127.0.0.1", "/a/b?c=d", c.version)) << c.name;
        EXPECT_EQ(QByteArray::fromStdString(state.NetReply), test::httpReply(body)) << c.name;
        EXPECT_TRUE(state.NetClosed);
        if (c.pieces > 1) {
            EXPECT_GT(arrivals, 1) << "the reply should have come in several pieces";
        }
        // takeReply hands the reply over and leaves NetReply empty, which also clears it for the
        // next case of the loop.
        EXPECT_EQ(net.takeReply(), test::httpReply(body).toStdString());
        EXPECT_EQ(state.NetReply, "");
    }
}

// The reply carries no HTTP headers: bytes 0 to 255 twice, 512 bytes, and the server closes after
// one write.
TEST_F(QtNetFetcherTest, EveryByteValueArrivesUnchanged) {
    QByteArray bytes;
    for (int b = 0; b < 256; ++b)
        bytes.append(char(b));
    LoopbackServer server(ServerScript::answer(bytes + bytes));
    QtNetFetcher net(state, wait, wait, NetOptions{&wait, server.port()});
    EXPECT_EQ(net.fetch(request()), FetchOutcome::Complete);
    // toStdString keeps the length, so the zero bytes are compared too.
    EXPECT_EQ(state.NetReply, (bytes + bytes).toStdString());
}

// Nothing listens, or the server accepts and never answers: the connect phase gives up 30 NetTimer ticks
// after the connection stands, or after the start when there is none.
TEST_F(QtNetFetcherTest, ConnectPhaseEndsFifteenSecondsAfterTheConnection) {
    // The limit is 30 ticks of the 500 ms NetTimer, 30 × 500 = 15 000 ms. In silent_slow_connect
    // the connection stands only after at least 10 × 500 = 5 000 ms, and the 15 000 ms count from
    // that moment.
    struct Case {
        const char* name;
        bool listening;
        int heldPumps; // NetTimer ticks before the connection can stand
    };
    for (const Case& c :
         {Case{"refused", false, 0}, Case{"silent", true, 0}, Case{"silent_slow_connect", true, 10}}) {
        LoopbackServer server(ServerScript::silent());
        // refusingPort takes a free port and closes it again, so nothing listens there.
        const quint16 port = c.listening ? server.port() : LoopbackServer::refusingPort();
        DrivenWait driven;
        driven.heldPumps = c.heldPumps;
        QtNetFetcher net(state, driven, driven, NetOptions{&driven, port});
        std::uint32_t connectedAt = 0;
        // Zero stays the mark for a connection that never stood.
        QObject::connect(net.socket(), &QTcpSocket::connected, [&] { connectedAt = driven.tickCountMs(); });
        const std::uint32_t start = driven.tickCountMs();

        EXPECT_EQ(net.fetch(request()), FetchOutcome::NoData) << c.name;

        // Before it returns, the fetch has stopped the timer and dropped the socket.
        EXPECT_FALSE(driven.timerRunning()) << c.name;
        EXPECT_EQ(net.socket()->state(), QAbstractSocket::UnconnectedState) << c.name;
        if (c.listening) {
            ASSERT_NE(connectedAt, 0u) << c.name;
            EXPECT_EQ(driven.tickCountMs() - connectedAt, 15'000u) << c.name;
            EXPECT_GE(connectedAt - start, std::uint32_t(c.heldPumps) * 500) << c.name;
            // There is exactly one connection: the fetch does not try a second time.
            EXPECT_EQ(server.connections(), 1) << c.name;
        } else {
            EXPECT_EQ(connectedAt, 0u) << c.name;
            EXPECT_EQ(driven.tickCountMs() - start, 15'000u) << c.name;
        }
    }
}

// A server that sends and never closes: the receive phase runs out; the reply so far stays.
TEST_F(QtNetFetcherTest, ReceivePhaseOfAServerThatNeverClosesIsBounded) {
    // The server answers once and keeps the socket open, so the fetch can end only when NetTicks
    // runs out.
    LoopbackServer server(ServerScript::answer(test::httpReply("partial"), 1, 0, true));
    wait.idleStepMs = 250;
    QtNetFetcher net(state, wait, wait, NetOptions{&wait, server.port()});
    std::uint32_t dataAt = 0;
    // dataAt is sampled only during pumps, so it can trail the true arrival; hence the tolerance
    // on the 15 000 ms below.
    wait.duringPump = [&] {
        if (dataAt == 0 && state.NetDataArrived) dataAt = wait.tickCountMs();
    };

    EXPECT_EQ(net.fetch(request()), FetchOutcome::NotClosed);

    EXPECT_EQ(state.NetReply, test::httpReply("partial").toStdString());
    // Reaching the maximum is what ended the wait; the bytes received so far stay in NetReply.
    EXPECT_GE(state.NetTicks, NetTicksMax);
    ASSERT_NE(dataAt, 0u);
    EXPECT_NEAR(double(wait.tickCountMs() - dataAt), 15'000.0, 1'000.0);
    EXPECT_FALSE(ReplyUsable(FetchOutcome::NotClosed, false));
}

// Each fetch names its cap; one that names none gets MaxReplyBytes.
TEST_F(QtNetFetcherTest, AReplyLargerThanTheFetchsCapFailsAndIsDropped) {
    // Each case pairs a cap with that many 'z' bytes and no HTTP headers. Exactly at the cap
    // completes and one byte over fails. endless_stream keeps the socket open with three times the
    // cap, so TooLarge must come before any close.
    struct Case {
        const char* name;
        std::size_t cap;
        std::size_t size;
        bool keepOpen;
        FetchOutcome outcome;
    };
    // One real pump and clock serve every case.
    platform::QtEventPump pump;
    platform::SystemClock clock;
    for (const Case& c :
         {Case{"at_the_default_cap", MaxReplyBytes, MaxReplyBytes, false, FetchOutcome::Complete},
          Case{"one_byte_over", MaxReplyBytes, MaxReplyBytes + 1, false, FetchOutcome::TooLarge},
          Case{"endless_stream", MaxReplyBytes, 3 * MaxReplyBytes, true, FetchOutcome::TooLarge},
          Case{"at_a_small_cap", 1000, 1000, false, FetchOutcome::Complete},
          Case{"over_a_small_cap", 1000, 1001, false, FetchOutcome::TooLarge},
          Case{"much_over_a_small_cap", 1000, 15'000'000, false, FetchOutcome::TooLarge}}) {
        LoopbackServer server(ServerScript::answer(QByteArray(qsizetype(c.size), 'z'), 1, 0, c.keepOpen));
        QtNetFetcher net(state, pump, clock, NetOptions{nullptr, server.port()});
        FetchRequest r = request();
        // The default cases leave maxReplyBytes untouched, so they exercise the fallback for an
        // unset cap.
        if (c.cap != MaxReplyBytes) r.maxReplyBytes = c.cap;

        EXPECT_EQ(net.fetch(r), c.outcome) << c.name;

        if (c.outcome == FetchOutcome::TooLarge) {
            EXPECT_EQ(state.NetReply.size(), 0u) << c.name;
            // A clear alone may keep the buffer; a capacity below 64 shows the storage itself was
            // released.
            EXPECT_LT(state.NetReply.capacity(), 64u) << c.name << ": the memory should be given back";
            EXPECT_EQ(net.socket()->state(), QAbstractSocket::UnconnectedState) << c.name;
        } else {
            EXPECT_EQ(state.NetReply.size(), c.size) << c.name;
        }
    }
}

// StripTags and the browser's filters add to NetTicks during a wait; past the maximum the wait ends and
// the bar stays at its maximum.
TEST_F(QtNetFetcherTest, NetTicksPushedPastTheMaximumEndsEitherWait) {
    // Runs twice, once while the connect phase waits and once while the receive phase waits.
    for (bool keepOpenAfterData : {false, true}) {
        // false: a silent server, so the connect phase waits; true: data then silence, so the receive
        // phase waits.
        LoopbackServer server(keepOpenAfterData ? ServerScript::answer("data", 1, 0, true)
                                                : ServerScript::silent());
        DrivenWait driven;
        driven.ticking = false; // only the other writer moves NetTicks
        driven.idleStepMs = 0;
        QtNetFetcher net(state, driven, driven, NetOptions{&driven, server.port()});
        net.showStatusWindow("Connecting...");
        int shownAbove = 0;
        driven.duringPump = [&] {
            // At the 20th pump NetTicks is set 50 below 1 500 000. The bounds below imply that one
            // NetFilterStep takes it to 1 500 050, while the second call, made at or above the
            // maximum, adds nothing.
            if (driven.pumps == 20) {
                state.NetTicks = 1'499'950;
                net.addNetTicks(NetFilterStep);
                net.addNetTicks(NetFilterStep); // no longer below the maximum: ignored
            }
            // Checked on every pump: the bar never shows a value past NetTicksMax, even while
            // NetTicks itself is above it.
            if (net.statusWindow()->netprogbar->value() > NetTicksMax) ++shownAbove;
        };

        const FetchOutcome outcome = net.fetch(request());

        EXPECT_EQ(outcome, keepOpenAfterData ? FetchOutcome::NotClosed : FetchOutcome::NoData);
        // The wait ends on the very pump that pushed NetTicks over.
        EXPECT_EQ(driven.pumps, 20);
        EXPECT_GE(state.NetTicks, 1'500'050);
        EXPECT_LE(state.NetTicks, 1'500'051); // plus the receive phase's own count of that pass
        EXPECT_EQ(net.statusWindow()->netprogbar->value(), NetTicksMax);
        EXPECT_EQ(shownAbove, 0);
        // The window outlives the fetch, so it is unloaded before the next pass.
        net.unloadStatusWindow();
    }
}

TEST_F(QtNetFetcherTest, ASecondFetchWhileOneWaitsIsRefusedAndChangesNothing) {
    // Ten writes 5 ms apart leave several pumps in which the inner fetch can be tried.
    LoopbackServer first(ServerScript::answer(test::httpReply("first reply"), 10, 5));
    LoopbackServer second(ServerScript::answer(test::httpReply("second reply")));
    QtNetFetcher net(state, wait, wait, NetOptions{&wait, first.port()});
    FetchRequest other = request("/other");
    other.host = "localhost";
    std::vector<FetchOutcome> inner;
    wait.duringPump = [&] {
        // The inner fetch names another host and path. It is tried on the first pump and on every
        // pump after data arrived, and NetHost must keep the outer fetch's host throughout.
        if (wait.pumps == 1 || state.NetDataArrived) inner.push_back(net.fetch(other));
        EXPECT_EQ(state.NetHost, "127.0.0.1");
    };

    EXPECT_EQ(net.fetch(request("/first")), FetchOutcome::Complete);

    ASSERT_FALSE(inner.empty());
    for (FetchOutcome outcome : inner)
        EXPECT_EQ(outcome, FetchOutcome::Busy);
    EXPECT_EQ(state.NetReply, test::httpReply("first reply").toStdString());
    EXPECT_EQ(second.connections(), 0);
    // Once the outer fetch has returned, the fetcher is free again.
    EXPECT_FALSE(net.busy());
}

TEST_F(QtNetFetcherTest, CancelEndsTheWaitAndDropsTheConnection) {
    LoopbackServer server(ServerScript::silent());
    QtNetFetcher net(state, wait, wait, NetOptions{&wait, server.port()});
    // With ticking off, only cancel can end the wait on the silent server, so the fetch ends on
    // pump 5 exactly.
    wait.ticking = false;
    wait.duringPump = [&] {
        if (wait.pumps == 5) net.cancel();
    };
    EXPECT_EQ(net.fetch(request()), FetchOutcome::Cancelled);
    EXPECT_EQ(wait.pumps, 5);
    EXPECT_EQ(net.socket()->state(), QAbstractSocket::UnconnectedState);
    net.cancel(); // no fetch: nothing to end, and the next one runs normally
    wait.duringPump = {};
    // With ticking back on, the second fetch on the silent server runs to its normal NoData end.
    wait.ticking = true;
    EXPECT_EQ(net.fetch(request()), FetchOutcome::NoData);
}

// An empty host, a host with a blank, and a path holding CR LF are each turned down before
// anything runs: no pump and no window, although the connecting window is asked for. A request
// that did go out to the refusing port would end NoData instead.
TEST_F(QtNetFetcherTest, AHostOrPathThatCannotBeSentFailsAtOnce) {
    QtNetFetcher net(state, wait, wait, NetOptions{&wait, LoopbackServer::refusingPort()});
    for (const auto& [host, path] : std::vector<std::pair<std::string, std::string>>{
             {"", "/"}, {"bad host", "/"}, {"127.0.0.1", "/a\r\nX: y"}}) {
        FetchRequest r = request(path);
        r.host = host;
        r.showConnectingWindow = true;
        EXPECT_EQ(net.fetch(r), FetchOutcome::CannotStart) << host;
        EXPECT_EQ(wait.pumps, 0);
        EXPECT_EQ(net.statusWindow(), nullptr);
    }
}

// Five writes 20 ms apart keep the fetch waiting long enough for both status texts to be seen.
TEST_F(QtNetFetcherTest, StatusWindowDuringAFetch) {
    LoopbackServer server(ServerScript::answer(test::httpReply("body"), 5, 20));
    wait.idleStepMs = 1;
    QtNetFetcher net(state, wait, wait, NetOptions{&wait, server.port()});
    std::vector<std::string> statuses;
    wait.duringPump = [&] {
        frmNetStat* window = net.statusWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isVisible());
        EXPECT_FALSE(window->isModal());
        const std::string status = window->lblnetstat->text().toStdString();
        // Only changes are kept, so the list names each status once, in the order shown.
        if (statuses.empty() || statuses.back() != status) statuses.push_back(status);
        EXPECT_GE(window->netprogbar->value(), 1);
        EXPECT_LE(window->netprogbar->value(), NetTicksMax);
    };
    FetchRequest r = request();
    r.showConnectingWindow = true;
    r.receiveStatus = "Retrieving Web Page...";

    EXPECT_EQ(net.fetch(r), FetchOutcome::Complete);

    // "Connecting..." comes first, then the request's receiveStatus once data comes in.
    EXPECT_EQ(statuses, (std::vector<std::string>{"Connecting...", "Retrieving Web Page..."}));
    frmNetStat* window = net.statusWindow();
    ASSERT_NE(window, nullptr) << "the feature unloads the window itself";
    EXPECT_EQ(window->objectName(), "frmNetStat");
    EXPECT_EQ(window->windowTitle(), "QuorpNet Connecting...");
    EXPECT_EQ(window->netprogbar->objectName(), "netprogbar");
    // The bar runs from 1 to 1 500 000 and is left full after a completed fetch.
    EXPECT_EQ(window->netprogbar->minimum(), 1);
    EXPECT_EQ(window->netprogbar->maximum(), 1'500'000);
    EXPECT_EQ(window->netprogbar->value(), 1'500'000);
    // The title bar offers no close, minimise or maximise button.
    EXPECT_FALSE(window->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMinMaxButtonsHint);
    net.unloadStatusWindow();
    EXPECT_EQ(net.statusWindow(), nullptr);
}

TEST_F(QtNetFetcherTest, NetTimerIsAHalfSecondTimerThatRunsOnlyWhileConnecting) {
    LoopbackServer server(ServerScript::answer(test::httpReply("x"), 2, 30));
    platform::QtEventPump pump;
    platform::SystemClock clock;
    QtNetFetcher net(state, pump, clock, NetOptions{nullptr, server.port()});
    // The timer is found by its object name among the fetcher's children; it is idle both before
    // and after a completed fetch.
    auto* timer = net.findChild<QTimer*>("NetTimer");
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->interval(), 500);
    EXPECT_FALSE(timer->isActive());
    EXPECT_EQ(net.socket()->objectName(), "QuorpNet");
    EXPECT_EQ(net.fetch(request()), FetchOutcome::Complete);
    EXPECT_FALSE(timer->isActive());
}

} // namespace
} // namespace quorp::net
