#pragma once
#include "net/NetFetcher.h"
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
#include <thread>

namespace quorp::net {

class frmNetStat;

// What the program leaves as it is and tests change: a null timer gets the QTimer `NetTimer` (500 ms, a
// child of QtNetFetcher); tests drive the connect phase with their own and point the socket at another port.
// The program always uses HttpPort.
struct NetOptions {
    NetTimerSource* timer = nullptr;
    std::uint16_t port = HttpPort;
};

// The socket `QtNetFetcher` with its handlers, `NetTimer`, the status window `frmNetStat` and the fetch
// protocol. Everything runs on the event thread, but for the work given to runAside; a fetch waits in place,
// letting events run.
//
// One fetch at a time: a fetch started while another one waits (from a timer or a click handled inside
// that wait) is refused at once with FetchOutcome::Busy and changes nothing, so no feature can read
// another's reply as its own.
class QtNetFetcher final : public QObject, public NetFetcher {
    Q_OBJECT
public:
    // The waits let events run through `pump`; the receive phase measures its passes with `clock`.
    QtNetFetcher(NetState& state, platform::EventPump& pump, const platform::Clock& clock,
                 NetOptions options = {}, QObject* parent = nullptr);
    ~QtNetFetcher() override;

    FetchOutcome fetch(const FetchRequest& request) override;
    bool busy() const { return fetching_; }
    // Ends a waiting fetch as FetchOutcome::Cancelled (for shutdown); does nothing otherwise.
    void cancel();

    void closeSocket() override;
    std::string takeReply() override;
    bool runAside(std::function<void()> work, const std::function<void()>& eachPass) override;
    NetState& state() { return state_; }

    void showStatusWindow(const std::string& status) override;
    void setStatus(const std::string& status) override;
    void unloadStatusWindow() override;
    void showProgress(std::int32_t netTicks) override;
    void setNetTicks(std::int32_t netTicks) override;
    void addNetTicks(std::int32_t amount) override;
    frmNetStat* statusWindow() const;

    QTcpSocket* socket() const { return socket_; }

private:
    void onConnected();
    void onReadyRead();
    void onDisconnected();
    void onNetTimer();

    NetState& state_;
    std::uint16_t port_;
    std::size_t maxReplyBytes_ = MaxReplyBytes; // the current fetch's
    platform::EventPump& pump_;
    const platform::Clock& clock_;
    std::unique_ptr<NetTimerSource> ownTimer_;
    NetTimerSource* timer_;
    QTcpSocket* socket_;
    QPointer<frmNetStat> window_;
    bool fetching_ = false;
    bool cancelled_ = false;
    struct AsideWork;
    std::shared_ptr<AsideWork> aside_; // the last work run aside, with its thread
    std::thread asideThread_;
};

} // namespace quorp::net
