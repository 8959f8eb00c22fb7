/*
 * Tests the fetch logic's plain functions one call at a time, with no socket or clock. The calls
 * cover the request text BuildRequest makes and how OnConnect, OnDataArrival, OnClose and
 * OnNetTimerTick change a NetState. NetTicks is the one counter both waits of a fetch share. In
 * the connect phase each NetTimer tick adds 50,000, so 30 ticks reach the maximum of 1,500,000. In
 * the receive phase CountReceivePass adds 1 per busy pass or 100 per millisecond slept, so 15
 * seconds of waiting reach the same maximum. ReceiveOutcome and ReplyUsable then decide whether a
 * caller may read NetReply.
 */
#include "net/NetState.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace quorp::net {
namespace {

// One request the fetcher sends, with the whole expected text.
struct RequestCase {
    const char* name;
    std::string host;
    std::string path;
    HttpVersion version;
    std::string expected;
};

class RequestText : public testing::TestWithParam<RequestCase> {};

// Both cases expect the same eight CRLF-ended lines, with empty header values and "Connection:
// close " keeping its trailing space. Only the path, the version word and the host differ.
TEST_P(RequestText, IsEightLinesByteForByte) {
    const RequestCase& c = GetParam();
    EXPECT_EQ(BuildRequest(c.host, c.path, c.version), c.expected);
}

// The path goes into the request line as given, with its query, ampersand and space, and nothing
// escaped.
INSTANTIATE_TEST_SUITE_P(Requests, RequestText,
                         testing::Values(RequestCase{"update_check", "updates.quorp.example",
                                                     "/quorp/quorp.upd", HttpVersion::Http11,
                                                     "GET /quorp/quorp.upd HTTP/1.1\r\n"
                                                     "Accept: text/html\r\n"
                                                     "Host: updates.quorp.example\r\n"
                                                     "Connection: close \r\n"
                                                     "User-Agent: \r\n"
                                                     "Referer: \r\n"
                                                     "Cookie: \r\n"
                                                     "\r\n"},
                                         RequestCase{"browser_with_query", "example.org",
                                                     "/a/b.html?q=1&r=x y", HttpVersion::Http10,
                                                     "GET /a/b.html?q=1&r=x y HTTP/1.0\r\n"
                                                     "Accept: text/html\r\n"
                                                     "Host: example.org\r\n"
                                                     "Connection: close \r\n"
                                                     "User-Agent: \r\n"
                                                     "Referer: \r\n"
                                                     "Cookie: \r\n"
                                                     "\r\n"}),
                         [](const auto& param) { return std::string(param.param.name); });

// OnConnect starts a new reply: it clears what the last connection received and the three flags,
// and puts NetTicks back to 0 so the connect wait counts from the connection. Host and request,
// set before connecting, are kept.
TEST(Handlers, ConnectResetsTheReplyAndRestartsTheCount) {
    NetState state;
    state.NetHost = "h";
    state.NetRequest = "GET";
    state.NetReply = "old reply";
    state.NetChunk = "old";
    state.NetDataArrived = true;
    state.NetClosed = true;
    state.NetTooLarge = true;
    state.NetTicks = 1'234'567;

    OnConnect(state);

    EXPECT_EQ(state.NetReply, "");
    EXPECT_EQ(state.NetChunk, "");
    EXPECT_FALSE(state.NetDataArrived);
    EXPECT_FALSE(state.NetClosed);
    EXPECT_FALSE(state.NetTooLarge);
    EXPECT_EQ(state.NetTicks, 0);
    EXPECT_EQ(state.NetHost, "h"); // what to send stays
    EXPECT_EQ(state.NetRequest, "GET");
}

// Every byte from 0 to 255 once, NUL included, so the reply must be kept as raw bytes rather than
// as a C string.
std::string allByteValues() {
    std::string bytes;
    for (int b = 0; b < 256; ++b)
        bytes.push_back(static_cast<char>(b));
    return bytes;
}

// The pieces arrive in turn under cap. reply and lastChunk are the expected NetReply and NetChunk
// after the last piece.
struct ArrivalCase {
    const char* name;
    std::vector<std::string> pieces;
    std::size_t cap;
    std::string reply;
    std::string lastChunk;
    bool tooLarge;
};

class DataArrival : public testing::TestWithParam<ArrivalCase> {};

// Each case starts from OnConnect. Even an empty piece sets NetDataArrived.
TEST_P(DataArrival, JoinsPiecesInOrderWithinTheCap) {
    const ArrivalCase& c = GetParam();
    NetState state;
    OnConnect(state);
    for (const std::string& piece : c.pieces)
        OnDataArrival(state, piece, c.cap);
    EXPECT_TRUE(state.NetDataArrived);
    EXPECT_EQ(state.NetReply, c.reply);
    EXPECT_EQ(state.NetChunk, c.lastChunk);
    EXPECT_EQ(state.NetTooLarge, c.tooLarge);
    EXPECT_FALSE(state.NetClosed);
}

// The pieces are "0," up to "199,", all different, so a lost, doubled or reordered piece changes
// the joined text.
std::vector<std::string> manyPieces() {
    std::vector<std::string> pieces;
    for (int i = 0; i < 200; ++i)
        pieces.push_back(std::to_string(i) + ",");
    return pieces;
}

std::string joined(const std::vector<std::string>& pieces) {
    std::string all;
    for (const auto& p : pieces)
        all += p;
    return all;
}

// The cap is inclusive: 10 bytes under a cap of 10 are kept. Reaching 11 in total clears NetReply
// and NetChunk and sets NetTooLarge, and later pieces are not taken: "ab" after an 11-byte piece
// still leaves the reply empty. NetChunk holds only the latest piece, for example "199," after 200
// pieces.
INSTANTIATE_TEST_SUITE_P(
    Pieces, DataArrival,
    testing::Values(
        ArrivalCase{"one_piece",
                    {"HTTP/1.1 200 OK\r\n\r\nbody"},
                    MaxReplyBytes,
                    "HTTP/1.1 200 OK\r\n\r\nbody",
                    "HTTP/1.1 200 OK\r\n\r\nbody",
                    false},
        ArrivalCase{"many_pieces", manyPieces(), MaxReplyBytes, joined(manyPieces()), "199,", false},
        ArrivalCase{"empty_piece_changes_nothing", {"ab", "", "cd"}, MaxReplyBytes, "abcd", "cd", false},
        ArrivalCase{"only_an_empty_piece", {""}, MaxReplyBytes, "", "", false},
        ArrivalCase{"every_byte_value",
                    {allByteValues(), allByteValues()},
                    MaxReplyBytes,
                    allByteValues() + allByteValues(),
                    allByteValues(),
                    false},
        ArrivalCase{"exactly_the_cap", {"12345", "67890"}, 10, "1234567890", "67890", false},
        ArrivalCase{"one_byte_over_the_cap_drops_the_reply", {"12345", "678901"}, 10, "", "", true},
        ArrivalCase{"nothing_is_taken_after_the_cap", {"12345678901", "ab"}, 10, "", "", true}),
    [](const auto& param) { return std::string(param.param.name); });

// OnClose only records the close. The reply and the data flag stay, so what the server sent before
// closing can still be read.
TEST(Handlers, CloseSetsOnlyTheClosedFlag) {
    NetState state;
    OnConnect(state);
    OnDataArrival(state, "abc");
    OnClose(state);
    EXPECT_TRUE(state.NetClosed);
    EXPECT_EQ(state.NetReply, "abc");
    EXPECT_TRUE(state.NetDataArrived);
}

// Each tick adds 50,000, and the sum stops at int32's largest value instead of wrapping: from max
// − 10, one tick ends at max.
TEST(Handlers, NetTimerAddsFiftyThousandAndNeverOverflows) {
    NetState state;
    OnNetTimerTick(state);
    EXPECT_EQ(state.NetTicks, 50'000);
    state.NetTicks = std::numeric_limits<std::int32_t>::max() - 10;
    OnNetTimerTick(state);
    EXPECT_EQ(state.NetTicks, std::numeric_limits<std::int32_t>::max());
}

// The connect phase as a timeline of handler calls: NetTimer ticks before the connection stands count
// for nothing once it does; from then on the server has 30 ticks, 15 seconds, for its first data.
TEST(ConnectPhase, LastsThirtyTicksFromTheConnection) {
    for (int ticksBeforeConnect : {0, 1, 10, 29}) {
        NetState state;
        PrepareFetch(state, "h", "/", HttpVersion::Http11);
        state.NetTicks = 0;
        int ticks = 0;
        // Up to 29 ticks, or 1,450,000, the phase is not yet over, and OnConnect then starts the
        // count again from 0.
        for (; ticks < ticksBeforeConnect; ++ticks) {
            OnNetTimerTick(state);
            ASSERT_FALSE(ConnectPhaseDone(state));
        }
        OnConnect(state);
        int afterConnect = 0;
        while (!ConnectPhaseDone(state)) {
            OnNetTimerTick(state);
            ++afterConnect;
        }
        EXPECT_EQ(afterConnect, 30) << ticksBeforeConnect;
        // 30 ticks make 15,000 ms, so NetTimerIntervalMs is 500.
        EXPECT_EQ(afterConnect * NetTimerIntervalMs, 15'000);
    }
}

// The phase ends on NetDataArrived, not on the amount of data, so an empty first piece ends it at
// once.
TEST(ConnectPhase, EndsOnTheFirstDataEvenWhenEmpty) {
    NetState state;
    OnConnect(state);
    EXPECT_FALSE(ConnectPhaseDone(state));
    OnDataArrival(state, "");
    EXPECT_TRUE(ConnectPhaseDone(state));
}

// With no OnConnect the count begun by PrepareFetch also runs out after 30 ticks.
TEST(ConnectPhase, WithoutAConnectionLastsThirtyTicks) {
    NetState state;
    PrepareFetch(state, "h", "/", HttpVersion::Http11);
    int ticks = 0;
    while (!ConnectPhaseDone(state)) {
        OnNetTimerTick(state);
        ++ticks;
    }
    EXPECT_EQ(ticks, 30);
}

// before and amount go into AddNetTicks. after is the expected NetTicks, and added is its expected
// result.
struct TicksCase {
    std::int32_t before;
    std::int32_t amount;
    std::int32_t after;
    bool added;
};

// AddNetTicks adds only while NetTicks is below the maximum and reports whether it did. One add
// may carry it past, as in 1,499,950 + 100 = 1,500,050, and after that nothing is added. A
// negative count is added to like any count below the maximum: −100 + 100 = 0.
TEST(OtherWriters, AddOnlyWhileBelowTheMaximum) {
    const std::vector<TicksCase> cases = {
        {0, 100, 100, true},
        {1'499'950, 100, 1'500'050, true}, // may pass the maximum once: that ends a wait
        {1'500'000, 100, 1'500'000, false},
        {1'500'050, 100, 1'500'050, false},
        {-100, 100, 0, true},
    };
    for (const TicksCase& c : cases) {
        NetState state;
        state.NetTicks = c.before;
        EXPECT_EQ(AddNetTicks(state, c.amount), c.added) << c.before;
        EXPECT_EQ(state.NetTicks, c.after) << c.before;
    }
}

// Another writer pushing NetTicks to the maximum ends both waits at once. The bar shows full, and
// the outcome is NotClosed because the server neither closed nor went over the cap.
TEST(OtherWriters, PushingPastTheMaximumEndsBothWaits) {
    NetState state;
    OnConnect(state);
    state.NetTicks = 1'499'950;
    EXPECT_FALSE(ConnectPhaseDone(state));
    EXPECT_FALSE(ReceivePhaseDone(state));
    AddNetTicks(state, NetFilterStep);
    EXPECT_TRUE(ConnectPhaseDone(state));
    EXPECT_TRUE(ReceivePhaseDone(state));
    EXPECT_EQ(ProgressBarValue(state.NetTicks), NetTicksMax);
    EXPECT_EQ(ReceiveOutcome(state), FetchOutcome::NotClosed);
}

// ProgressBarValue clamps to the range 1 to 1,500,000: zero and negative counts, down to int32's
// minimum, show as 1, and anything past the maximum shows as full.
TEST(ProgressBar, ShowsOnlyValuesInItsRange) {
    const std::vector<std::pair<std::int32_t, int>> cases = {
        {std::numeric_limits<std::int32_t>::min(), 1},
        {-5, 1},
        {0, 1},
        {1, 1},
        {750'000, 750'000},
        {1'500'000, 1'500'000},
        {1'500'050, 1'500'000},
        {std::numeric_limits<std::int32_t>::max(), 1'500'000}};
    for (const auto& [ticks, shown] : cases)
        EXPECT_EQ(ProgressBarValue(ticks), shown) << ticks;
}

// A pass that slept 0 ms adds 1, and any other pass adds 100 per millisecond: passes of 0, 2 and 0
// ms give 1 + 200 + 1 = 202. The sum saturates, so a pass of 4,294,967,295 ms ends at int32's
// maximum.
TEST(ReceivePhase, CountsPassesAndTheTimeSpentWaiting) {
    struct Case {
        std::vector<std::uint32_t> passMs;
        std::int32_t ticks;
    };
    const std::vector<Case> cases = {
        {{0}, 1},
        {{0, 0, 0}, 3},
        {{1}, 100},
        {{0, 2, 0}, 202},
        {{15'000}, 1'500'000},
        {{std::numeric_limits<std::uint32_t>::max()}, std::numeric_limits<std::int32_t>::max()},
    };
    for (const Case& c : cases) {
        NetState state;
        for (std::uint32_t ms : c.passMs)
            CountReceivePass(state, ms);
        EXPECT_EQ(state.NetTicks, c.ticks);
    }
}

// Once data has arrived only the receive wait is left. Each 20 ms pass adds 2,000, so after 750
// passes the count reaches 1,500,000 and the fetch ends as NotClosed.
TEST(ReceivePhase, SilentServerIsCutOffAfterFifteenSecondsOfWaiting) {
    NetState state;
    OnConnect(state);
    OnDataArrival(state, "partial");
    int passes = 0;
    while (!ReceivePhaseDone(state)) {
        CountReceivePass(state, 20); // each pass slept 20 ms waiting for events that never came
        ++passes;
    }
    EXPECT_EQ(passes * 20, 15'000);
    EXPECT_EQ(ReceiveOutcome(state), FetchOutcome::NotClosed);
}

// Passes that slept 0 ms add one each, so a loop kept busy without a close ends exactly on pass
// number NetTicksMax.
TEST(ReceivePhase, BusyPassesAreCountedOneByOne) {
    NetState state;
    OnConnect(state);
    OnDataArrival(state, "x");
    for (int i = 0; i < NetTicksMax - 1; ++i)
        CountReceivePass(state, 0);
    EXPECT_FALSE(ReceivePhaseDone(state));
    CountReceivePass(state, 0);
    EXPECT_TRUE(ReceivePhaseDone(state));
}

// The receive phase ends when the reply is closed or too large, and TooLarge wins over closed. A
// reply that stopped without a close may be read only when ReplyUsable's second argument is true,
// as for the update check; every other caller needs Complete. Outcomes with no reply at all are
// never usable.
TEST(ReceivePhase, OutcomeAndWhoMayReadTheReply) {
    struct Case {
        bool closed;
        bool tooLarge;
        FetchOutcome outcome;
        bool usableByUpdateCheck;
        bool usableByOthers;
    };
    const std::vector<Case> cases = {
        {true, false, FetchOutcome::Complete, true, true},
        {false, false, FetchOutcome::NotClosed, true, false},
        {true, true, FetchOutcome::TooLarge, false, false},
        {false, true, FetchOutcome::TooLarge, false, false},
    };
    for (const Case& c : cases) {
        NetState state;
        state.NetClosed = c.closed;
        state.NetTooLarge = c.tooLarge;
        EXPECT_EQ(ReceivePhaseDone(state), c.closed || c.tooLarge);
        EXPECT_EQ(ReceiveOutcome(state), c.outcome);
        EXPECT_EQ(ReplyUsable(c.outcome, true), c.usableByUpdateCheck);
        EXPECT_EQ(ReplyUsable(c.outcome, false), c.usableByOthers);
    }
    for (FetchOutcome failed :
         {FetchOutcome::NoData, FetchOutcome::CannotStart, FetchOutcome::Busy, FetchOutcome::Cancelled}) {
        EXPECT_FALSE(ReplyUsable(failed, true));
    }
}

// PrepareFetch clears the three flags and stores the host, the path and the request text
// BuildRequest makes. NetReply is cleared only by OnConnect, so until a new connection it still
// holds the previous fetch's reply.
TEST(Fetch, PrepareResetsFlagsButKeepsTheLastReply) {
    NetState state;
    state.NetReply = "reply of a failed fetch";
    state.NetDataArrived = true;
    state.NetClosed = true;
    state.NetTooLarge = true;
    PrepareFetch(state, "example.org", "/x", HttpVersion::Http10);
    EXPECT_FALSE(state.NetDataArrived);
    EXPECT_FALSE(state.NetClosed);
    EXPECT_FALSE(state.NetTooLarge);
    EXPECT_EQ(state.NetHost, "example.org");
    EXPECT_EQ(state.NetPath, "/x");
    EXPECT_EQ(state.NetRequest, BuildRequest("example.org", "/x", HttpVersion::Http10));
    EXPECT_EQ(state.NetReply, "reply of a failed fetch"); // only a new connection clears it
}

// Hosts are refused when empty, when they hold a space, CR, LF or slash, or when they are 254
// characters long. Bracketed IPv6, hyphens and underscores pass. Paths may hold spaces and a query
// but not CR LF, which would start a header line of its own, nor NUL.
TEST(Fetch, RefusesAtOnceWhatCannotBeAHostOrBreaksTheRequestLines) {
    const std::vector<std::tuple<std::string, std::string, bool>> cases = {
        {"updates.quorp.example", "/quorp/quorp.upd", true},
        {"127.0.0.1", "/", true},
        {"[::1]", "/", true},
        {"my-host_1.example", "/a b?c=d", true},
        {"", "/", false},
        {"bad host", "/", false},
        {"host\r\nX-Injected: 1", "/", false},
        {"host/path", "/", false},
        {std::string(254, 'a'), "/", false},
        {"example.org", "/a\r\nX-Injected: 1", false},
        {"example.org", std::string("/a\0b", 4), false},
    };
    for (const auto& [host, path, ok] : cases)
        EXPECT_EQ(CanStartFetch(host, path), ok) << host << path;
}

} // namespace
} // namespace quorp::net
