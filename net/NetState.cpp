/*
 * Turns the socket's events, NetTimer's ticks and the fetch loop's passes into changes of the one
 * shared NetState, and makes the fetch protocol's decisions from that state. A fetch calls
 * PrepareFetch and CanStartFetch, then OnConnect, OnDataArrival and OnClose as events come in.
 * NetTicks, fed by OnNetTimerTick in the connect phase and by CountReceivePass in the receive
 * phase, ends each wait once it reaches NetTicksMax.
 */
#include "net/NetState.h"

#include <algorithm>
#include <limits>

namespace quorp::net {

namespace {

constexpr std::string_view CrLf = "\r\n";

// Adds in 64 bits and clamps to the int32 range, so a count near its top stays at the maximum
// instead of wrapping negative and restarting a wait.
std::int32_t saturatingAdd(std::int32_t value, std::int64_t amount) {
    const std::int64_t sum = static_cast<std::int64_t>(value) + amount;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

} // namespace

std::string BuildRequest(std::string_view host, std::string_view path, HttpVersion version) {
    std::string request;
    request.reserve(96 + host.size() + path.size());
    request.append("GET ").append(path).append(version == HttpVersion::Http10 ? " HTTP/1.0" : " HTTP/1.1");
    request.append(CrLf);
    request.append("Accept: text/html").append(CrLf);
    request.append("Host: ").append(host).append(CrLf);
    request.append("Connection: close ").append(CrLf);
    request.append("User-Agent: ").append(CrLf);
    request.append("Referer: ").append(CrLf);
    request.append("Cookie: ").append(CrLf);
    request.append(CrLf);
    return request;
}

void OnConnect(NetState& state) {
    state.NetClosed = false;
    state.NetDataArrived = false;
    // Restarting the count here gives the connect phase a fresh 15 seconds from the moment the
    // connection stands.
    state.NetTicks = 0;
    state.NetChunk.clear();
    state.NetReply.clear();
    state.NetTooLarge = false;
}

bool OnDataArrival(NetState& state, std::string_view chunk, std::size_t maxReplyBytes) {
    state.NetDataArrived = true;
    // Once the reply is dropped, later chunks are ignored but still count as arrived data.
    if (state.NetTooLarge) return false;
    // Compares against the room left rather than summing sizes, so nothing can overflow, and min
    // keeps the subtraction from wrapping. With a cap of 100 and 90 bytes held, a 20-byte chunk is
    // more than the 10 left and ends the reply.
    if (chunk.size() > maxReplyBytes - std::min(maxReplyBytes, state.NetReply.size())) {
        state.NetTooLarge = true;
        state.NetChunk.clear();
        std::string().swap(state.NetReply); // give the memory back, not just the contents
        return false;
    }
    state.NetChunk.assign(chunk);
    if (!state.NetChunk.empty()) state.NetReply.append(state.NetChunk);
    return true;
}

void OnClose(NetState& state) {
    state.NetClosed = true;
}

void OnNetTimerTick(NetState& state) {
    state.NetTicks = saturatingAdd(state.NetTicks, NetTimerStep);
}

bool AddNetTicks(NetState& state, std::int32_t amount) {
    // Once the count has reached its end it stays there, and false tells the caller no redraw is
    // needed.
    if (state.NetTicks >= NetTicksMax) return false;
    state.NetTicks = saturatingAdd(state.NetTicks, amount);
    return true;
}

int ProgressBarValue(std::int32_t netTicks) {
    // 0 shows as 1, and 2,000,000 as 1,500,000.
    return std::clamp(netTicks, NetBarMin, NetTicksMax);
}

void PrepareFetch(NetState& state, std::string_view host, std::string_view path, HttpVersion version) {
    state.NetClosed = false;
    state.NetDataArrived = false;
    state.NetTooLarge = false;
    state.NetHost.assign(host);
    state.NetPath.assign(path);
    state.NetRequest = BuildRequest(host, path, version);
}

bool CanStartFetch(std::string_view host, std::string_view path) {
    if (host.empty() || host.size() > 253) return false;
    const bool hostOk = std::all_of(host.begin(), host.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        // Letters, digits, '-', '.', '_', and the ':', '[' and ']' an IPv6 literal needs; any byte
        // from 0x80 up is refused.
        return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-' ||
               u == '.' || u == '_' || u == ':' || u == '[' || u == ']';
    });
    const bool pathOk = std::none_of(path.begin(), path.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        // Bytes from 0x80 up pass; only control bytes, CR and LF among them, are refused.
        return u < 0x20 || u == 0x7F;
    });
    return hostOk && pathOk;
}

bool ConnectPhaseDone(const NetState& state) {
    return state.NetDataArrived || state.NetTicks >= NetTicksMax;
}

void CountReceivePass(NetState& state, std::uint32_t elapsedMs) {
    // A pass that took 0 ms still counts 1; one that waited 3 ms counts 300.
    const std::int64_t credit =
        std::max<std::int64_t>(1, static_cast<std::int64_t>(elapsedMs) * ReceivePassesPerMs);
    state.NetTicks = saturatingAdd(state.NetTicks, credit);
}

bool ReceivePhaseDone(const NetState& state) {
    return state.NetClosed || state.NetTooLarge || state.NetTicks >= NetTicksMax;
}

FetchOutcome ReceiveOutcome(const NetState& state) {
    // TooLarge is checked first, so a reply that both overflowed and closed is still TooLarge.
    if (state.NetTooLarge) return FetchOutcome::TooLarge;
    return state.NetClosed ? FetchOutcome::Complete : FetchOutcome::NotClosed;
}

bool ReplyUsable(FetchOutcome outcome, bool acceptUnclosed) {
    return outcome == FetchOutcome::Complete || (acceptUnclosed && outcome == FetchOutcome::NotClosed);
}

} // namespace quorp::net
