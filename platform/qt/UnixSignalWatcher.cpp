/*
 * The constructor installs the handlers and the destructor restores the default actions. The
 * handler only counts the signal and writes one byte to the pipe, and the notifier on the pipe's
 * read end calls onTerminate_ on the event thread.
 */
#include "platform/qt/UnixSignalWatcher.h"

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace quorp::platform {

namespace {
int signalPipe[2] = {-1, -1};
volatile std::sig_atomic_t signalsSeen = 0;

void onSignal(int) {
    signalsSeen = signalsSeen + 1;
    if (signalsSeen > 1) _exit(1); // asked twice: the orderly way is taking too long
    const char byte = 1;
    [[maybe_unused]] const auto ignored = ::write(signalPipe[1], &byte, 1);
}
} // namespace

UnixSignalWatcher::UnixSignalWatcher(std::function<void()> onTerminate, QObject* parent)
    : QObject(parent), onTerminate_(std::move(onTerminate)) {
    // Without a pipe, no handler is installed and the signals keep their default actions.
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    notifier_ = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] {
        char buffer[16];
        // The read end is non-blocking, so this drains every byte and then stops, and bytes
        // already read do not wake the notifier again.
        while (::read(signalPipe[0], buffer, sizeof buffer) > 0) {
        }
        if (onTerminate_) onTerminate_();
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaction(signal, &action, nullptr);
}

UnixSignalWatcher::~UnixSignalWatcher() {
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        std::signal(signal, SIG_DFL);
}

} // namespace quorp::platform
