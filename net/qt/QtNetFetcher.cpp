#include "net/qt/QtNetFetcher.h"

#include "net/qt/QtNetTimer.h"
#include "net/qt/frmNetStat.h"

#include <QMetaObject>
#include <QSignalBlocker>

#include <atomic>
#include <mutex>
#include <sys/resource.h>
#include <unistd.h>

namespace quorp::net {

namespace {

// The socket reads at most this much from the system between two DataArrival events, so a fast server
// cannot fill memory faster than the reply cap is checked.
constexpr qint64 SocketReadBuffer = 1024 * 1024;

// Clears a flag when the scope ends, however it ends.
class ScopedFlag {
public:
    explicit ScopedFlag(bool& flag) : flag_(flag) { flag_ = true; }
    ~ScopedFlag() { flag_ = false; }
    ScopedFlag(const ScopedFlag&) = delete;
    ScopedFlag& operator=(const ScopedFlag&) = delete;

private:
    bool& flag_;
};

// The niceness of the thread of runAside (the event thread keeps the program's).
constexpr int AsideNice = 10;

} // namespace

// What the thread of runAside shares with the socket: whether the work is done, and whom to wake then (none
// once the socket is gone).
struct QtNetFetcher::AsideWork {
    std::atomic<bool> done{false};
    std::mutex wakeLock;
    QtNetFetcher* wake = nullptr;
};

QtNetFetcher::QtNetFetcher(NetState& state, platform::EventPump& pump, const platform::Clock& clock,
                           NetOptions options, QObject* parent)
    : QObject(parent), state_(state), port_(options.port), pump_(pump), clock_(clock), timer_(options.timer),
      socket_(new QTcpSocket(this)) {
    setObjectName("QuorpNetClient");
    if (timer_ == nullptr) {
        ownTimer_ = std::make_unique<QtNetTimer>(this);
        timer_ = ownTimer_.get();
    }
    timer_->setHandler([this] { onNetTimer(); });

    socket_->setObjectName("QuorpNet"); // the socket's control name, as tests know it
    socket_->setReadBufferSize(SocketReadBuffer);
    connect(socket_, &QTcpSocket::connected, this, &QtNetFetcher::onConnected);
    connect(socket_, &QTcpSocket::readyRead, this, &QtNetFetcher::onReadyRead);
    connect(socket_, &QTcpSocket::disconnected, this, &QtNetFetcher::onDisconnected);
}

QtNetFetcher::~QtNetFetcher() {
    timer_->stop();
    timer_->setHandler({});
    socket_->disconnect(this);
    closeSocket();
    delete window_.data();
    if (aside_) {
        const std::lock_guard<std::mutex> lock(aside_->wakeLock);
        aside_->wake = nullptr;
    }
    // Work left behind by a cancelled wait ends with the process: the program does not wait for it to exit.
    if (asideThread_.joinable()) asideThread_.detach();
}

FetchOutcome QtNetFetcher::fetch(const FetchRequest& request) {
    if (fetching_) return FetchOutcome::Busy;
    ScopedFlag fetching(fetching_);
    cancelled_ = false;

    // 1. A fresh socket and fresh flags.
    closeSocket();
    state_.NetClosed = false;
    state_.NetDataArrived = false;

    // 2. The request.
    PrepareFetch(state_, request.host, request.path, request.version);
    maxReplyBytes_ = request.maxReplyBytes;
    if (!CanStartFetch(request.host, request.path)) return FetchOutcome::CannotStart;

    // 3. The connection; it is established (or not) while the connect phase lets events run.
    socket_->connectToHost(QString::fromLatin1(request.host.data(), qsizetype(request.host.size())), port_);
    if (request.showConnectingWindow) showStatusWindow("Connecting...");

    // 4. Connect phase: NetTimer counts 15 seconds, restarted by the Connect handler.
    state_.NetTicks = 0;
    timer_->start();
    while (!ConnectPhaseDone(state_) && !cancelled_)
        pump_.pumpEvents();
    timer_->stop();

    // 5. No data, no reply.
    if (cancelled_) {
        closeSocket();
        return FetchOutcome::Cancelled;
    }
    if (!state_.NetDataArrived) {
        // A connection that stands up late must not send a request nobody waits for.
        closeSocket();
        return FetchOutcome::NoData;
    }

    // 6. Receive phase, until the server closes or the passes run out.
    if (request.fullBarBeforeReceive) showProgress(NetTicksMax);
    if (!request.receiveStatus.empty()) setStatus(request.receiveStatus);
    state_.NetTicks = 0;
    std::uint32_t last = clock_.tickCountMs();
    while (!ReceivePhaseDone(state_) && !cancelled_) {
        pump_.pumpEvents();
        const std::uint32_t now = clock_.tickCountMs();
        CountReceivePass(state_, now - last);
        last = now;
        showProgress(state_.NetTicks);
    }
    showProgress(NetTicksMax);

    if (cancelled_) {
        closeSocket();
        return FetchOutcome::Cancelled;
    }
    const FetchOutcome outcome = ReceiveOutcome(state_);
    if (outcome == FetchOutcome::TooLarge) closeSocket();
    return outcome;
}

// The one thread of the socket's own. The work it is given is a pure function of data it owns (the web
// browser's filters on a page of up to 16 MiB, which take up to seconds): run on the event thread, it would
// freeze every window and the end of the session meanwhile. Its result is taken back on the event thread
// only, once `done` is seen; the wake-up is an event posted to the socket, which a thread may do.
bool QtNetFetcher::runAside(std::function<void()> work, const std::function<void()>& eachPass) {
    if (fetching_) { // never from the web browser, whose own fetch is over; the work is done in place
        work();
        if (eachPass) eachPass();
        return true;
    }
    ScopedFlag waiting(fetching_);
    cancelled_ = false;
    if (asideThread_.joinable()) asideThread_.join(); // work left by a cancelled wait (rare: a test's cancel)
    auto shared = std::make_shared<AsideWork>();
    shared->wake = this;
    aside_ = shared;
    asideThread_ = std::thread([shared, work = std::move(work)] {
        // Behind the event thread: on a busy machine the two share one process's part of the cores, and a
        // window that waits for its turn behind the work freezes all the same.
        setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), AsideNice);
        work();
        shared->done = true;
        const std::lock_guard<std::mutex> lock(shared->wakeLock);
        if (shared->wake != nullptr)
            QMetaObject::invokeMethod(
                shared->wake, [] {}, Qt::QueuedConnection);
    });
    while (!shared->done && !cancelled_) {
        pump_.pumpEvents();
        if (eachPass) eachPass();
    }
    if (cancelled_) return false;
    asideThread_.join();
    if (eachPass) eachPass();
    return true;
}

void QtNetFetcher::cancel() {
    if (fetching_) cancelled_ = true;
}

void QtNetFetcher::closeSocket() {
    // A close of our own is no event of the server's: the handlers stay out of it.
    const QSignalBlocker quiet(socket_);
    socket_->abort();
}

std::string QtNetFetcher::takeReply() {
    std::string reply = std::move(state_.NetReply);
    state_.NetReply.clear();
    return reply;
}

void QtNetFetcher::showStatusWindow(const std::string& status) {
    if (window_.isNull()) window_ = new frmNetStat;
    setStatus(status);
    window_->centreOnScreen();
    window_->show();
}

void QtNetFetcher::setStatus(const std::string& status) {
    if (window_) window_->setStatus(QString::fromLatin1(status.data(), qsizetype(status.size())));
}

void QtNetFetcher::showProgress(std::int32_t netTicks) {
    if (window_) window_->setProgress(ProgressBarValue(netTicks));
}

void QtNetFetcher::setNetTicks(std::int32_t netTicks) {
    state_.NetTicks = netTicks;
    showProgress(netTicks);
}

void QtNetFetcher::addNetTicks(std::int32_t amount) {
    if (AddNetTicks(state_, amount)) showProgress(state_.NetTicks);
}

frmNetStat* QtNetFetcher::statusWindow() const {
    return window_.data();
}

void QtNetFetcher::unloadStatusWindow() {
    delete window_.data();
}

void QtNetFetcher::onConnected() {
    OnConnect(state_);
    socket_->write(state_.NetRequest.data(), qint64(state_.NetRequest.size()));
}

void QtNetFetcher::onReadyRead() {
    state_.NetDataArrived = true;
    if (state_.NetTooLarge) return; // left in the socket's bounded buffer until the fetch drops it
    const QByteArray data = socket_->readAll();
    OnDataArrival(state_, std::string_view(data.constData(), std::size_t(data.size())), maxReplyBytes_);
}

void QtNetFetcher::onDisconnected() {
    // Whatever arrived together with the close is part of the reply.
    if (socket_->bytesAvailable() > 0) onReadyRead();
    OnClose(state_);
}

void QtNetFetcher::onNetTimer() {
    OnNetTimerTick(state_);
    showProgress(state_.NetTicks);
}

} // namespace quorp::net
