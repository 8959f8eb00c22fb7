#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quorp::net {

// Every request of the program goes to this port.
inline constexpr std::uint16_t HttpPort = 80;
// The wait counter's end value; also the progress bar's maximum (its minimum is 1).
inline constexpr std::int32_t NetTicksMax = 1'500'000;
inline constexpr std::int32_t NetBarMin = 1;
// NetTimer: every 500 ms it adds 50,000, so an unanswered connect phase lasts 30 ticks, 15 seconds.
inline constexpr int NetTimerIntervalMs = 500;
inline constexpr std::int32_t NetTimerStep = 50'000;
// What StripTags and the browser's block filters add to NetTicks per piece removed.
inline constexpr std::int32_t NetFilterStep = 100;
// A reply longer than a fetch's cap ends the receive phase as a failure and what arrived is dropped; this
// is the cap of a fetch that names none.
inline constexpr std::size_t MaxReplyBytes = 16u * 1024u * 1024u;
// The receive phase counts passes of its wait loop. A pass that waits for events, rather than spin, counts
// as the passes a tight loop would have made meanwhile: one for every 10 microseconds it took. So a server
// that sends and then stays silent is cut off after 1,500,000 passes or 15 seconds, whichever comes first.
inline constexpr std::int32_t ReceivePassesPerMs = 100;

enum class HttpVersion { Http10, Http11 };

// The shared network state: one instance for the whole program. Texts hold bytes as single-byte
// (Latin-1) characters, exactly as they went over the wire.
struct NetState {
    std::string NetHost;    // host of the current request; also the Host header
    std::string NetPath;    // request target: absolute path, with query where there is one
    std::string NetRequest; // the complete request text
    std::string NetReply;   // everything received for the current request, in arrival order
    std::string NetChunk;   // the piece last read from the socket
    bool NetDataArrived = false;
    bool NetClosed = false;
    std::int32_t NetTicks = 0; // wait counter; also what the progress bar shows
    // The current reply grew past MaxReplyBytes: it was dropped and the rest is ignored.
    bool NetTooLarge = false;
};

// The request text: eight lines, each ended by CR LF, the last one empty.
std::string BuildRequest(std::string_view host, std::string_view path, HttpVersion version);

// The socket's event handlers and NetTimer's tick, as effects on the shared state.
// Connect: resets the reply state and restarts the wait count; the caller then sends NetRequest.
void OnConnect(NetState& state);
// DataArrival: `chunk` is everything that was waiting. Sets NetTooLarge (and drops the reply) when the
// reply would grow past `maxReplyBytes`; returns false then, so the caller stops receiving.
bool OnDataArrival(NetState& state, std::string_view chunk, std::size_t maxReplyBytes = MaxReplyBytes);
void OnClose(NetState& state);
void OnNetTimerTick(NetState& state);

// Adds `amount` to NetTicks only while NetTicks is below NetTicksMax (StripTags and the browser's
// filters do this); returns whether it was added, i.e. whether the bar needs the new value.
bool AddNetTicks(NetState& state, std::int32_t amount);
// The value the progress bar shows for a tick count: never outside 1..NetTicksMax.
int ProgressBarValue(std::int32_t netTicks);

// The fetch protocol's decisions.

// Before connecting (the socket is closed): resets the flags, sets host and path, builds the request.
void PrepareFetch(NetState& state, std::string_view host, std::string_view path, HttpVersion version);
// Whether a request can be started at all. A host that could not be a host name (empty, blanks, control
// characters...) is refused at once, and so is a path with control characters, which would break the
// request's lines apart; such a fetch fails without waiting.
bool CanStartFetch(std::string_view host, std::string_view path);
// The wait for the connection and the first data ends when data came or NetTicks has reached NetTicksMax.
bool ConnectPhaseDone(const NetState& state);
// One pass of the wait for the rest of the reply: counts the pass, crediting `elapsedMs` spent waiting in it
// (see ReceivePassesPerMs).
void CountReceivePass(NetState& state, std::uint32_t elapsedMs);
// The wait for the rest of the reply ends when the server closed, the reply grew too large, or NetTicks has
// reached NetTicksMax.
bool ReceivePhaseDone(const NetState& state);

enum class FetchOutcome {
    Complete,    // the server closed: NetReply holds the whole reply
    NotClosed,   // the receive phase ran out before the server closed: NetReply holds what arrived
    NoData,      // nothing arrived in the connect phase (no such host, refused, or a silent server)
    TooLarge,    // the reply grew past MaxReplyBytes
    CannotStart, // the connection could not even be started (an empty host name, for one)
    Busy,        // another fetch was waiting; this one was refused and touched nothing
    Cancelled,   // the wait was ended from outside (the program is closing)
};

// The outcome once the receive phase has ended.
FetchOutcome ReceiveOutcome(const NetState& state);
// Whether a feature may read NetReply after this outcome. The update check reads what arrived even when
// the server never closed; the weather reporter and the web browser need a closed connection.
bool ReplyUsable(FetchOutcome outcome, bool acceptUnclosed);

} // namespace quorp::net
