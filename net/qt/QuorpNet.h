#pragma once
#include "net/NetState.h"
#include "net/NetTimerSource.h"
#include "platform/Clock.h"
#include "platform/EventPump.h"

#include <QObject>
#include <QPointer>
#include <QTcpSocket>
#include <cstdint>
#include <memory>
#include <string>

namespace quorp::net {

class frmNetStat;

// What the program leaves as it is and tests change: a null timer gets the QTimer `NetTimer` (500 ms, a
// child of QuorpNet); tests drive the connect phase with their own and point the socket at another port.
// The program always uses HttpPort.
struct NetOptions {
    NetTimerSource* timer = nullptr;
    std::uint16_t port = HttpPort;
    std::size_t maxReplyBytes = MaxReplyBytes;
};

// One fetch of one document.
struct FetchRequest {
    std::string host;
    std::string path;
    HttpVersion version = HttpVersion::Http11;
    // Show frmNetStat with "Connecting..." right after starting the connection (the update check and the
    // web browser do; the weather reporter's callers show it themselves).
    bool showConnectingWindow = false;
    // Show the bar's maximum just before the receive phase (the weather reporter).
    bool fullBarBeforeReceive = false;
    // The status text of the receive phase; empty leaves the status as it is.
    std::string receiveStatus;
};

// The socket `QuorpNet` with its handlers, `NetTimer`, the status window `frmNetStat` and the fetch
// protocol. Everything runs on the event thread; a fetch waits in place, letting events run.
//
// One fetch at a time: a fetch started while another one waits (from a timer or a click handled inside
// that wait) is refused at once with FetchOutcome::Busy and changes nothing, so no feature can read
// another's reply as its own.
class QuorpNet final : public QObject {
    Q_OBJECT
public:
    // The waits let events run through `pump`; the receive phase measures its passes with `clock`.
    QuorpNet(NetState& state, platform::EventPump& pump, const platform::Clock& clock,
             NetOptions options = {}, QObject* parent = nullptr);
    ~QuorpNet() override;

    // Runs the fetch protocol; returns when the reply is in NetReply, or on failure. On return the status
    // window is still up when it was; the caller unloads it, reads the reply with takeReply() and closes
    // the socket when it is done.
    FetchOutcome fetch(const FetchRequest& request);
    bool busy() const { return fetching_; }
    // Ends a waiting fetch as FetchOutcome::Cancelled (for shutdown); does nothing otherwise.
    void cancel();

    // The socket's Close.
    void closeSocket();
    // NetReply, leaving it empty.
    std::string takeReply();
    NetState& state() { return state_; }

    // The status window: loaded and shown with a status text, updated while loaded, unloaded.
    void showStatusWindow(const std::string& status);
    void setStatus(const std::string& status);
    // Shows a tick count on netprogbar (within the bar's range) when the window is loaded.
    void showProgress(std::int32_t netTicks);
    // For StripTags and the browser's filters: adds to NetTicks while it is below NetTicksMax and shows it.
    void addNetTicks(std::int32_t amount);
    void unloadStatusWindow();
    frmNetStat* statusWindow() const;

    QTcpSocket* socket() const { return socket_; }

private:
    void onConnected();
    void onReadyRead();
    void onDisconnected();
    void onNetTimer();

    NetState& state_;
    std::uint16_t port_;
    std::size_t maxReplyBytes_;
    platform::EventPump& pump_;
    const platform::Clock& clock_;
    std::unique_ptr<NetTimerSource> ownTimer_;
    NetTimerSource* timer_;
    QTcpSocket* socket_;
    QPointer<frmNetStat> window_;
    bool fetching_ = false;
    bool cancelled_ = false;
};

} // namespace quorp::net
