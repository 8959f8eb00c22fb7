#include "platform/qt/InotifyFileHint.h"

#include <filesystem>
#include <sys/inotify.h>
#include <unistd.h>
#include <utility>

namespace quorp::platform {

InotifyFileHint::InotifyFileHint(const std::string& path, QObject* parent) : QObject(parent) {
    const std::filesystem::path file(path);
    name_ = file.filename().string();
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0) return;
    const auto folder = file.parent_path().empty() ? std::filesystem::path(".") : file.parent_path();
    if (inotify_add_watch(fd_, folder.c_str(),
                          IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO | IN_ATTRIB | IN_DELETE |
                              IN_MOVED_FROM) < 0) {
        ::close(fd_);
        fd_ = -1;
        return;
    }
    notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &InotifyFileHint::readEvents);
}

InotifyFileHint::~InotifyFileHint() {
    notifier_.reset();
    if (fd_ >= 0) ::close(fd_);
}

bool InotifyFileHint::mayHaveChanged() {
    if (fd_ < 0) return true;
    return std::exchange(changed_, false);
}

void InotifyFileHint::readEvents() {
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd_, buffer, sizeof buffer);
        if (got <= 0) return;
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->mask & IN_Q_OVERFLOW) changed_ = true;
            if (event->len > 0 && name_ == event->name) changed_ = true;
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
}

} // namespace quorp::platform
