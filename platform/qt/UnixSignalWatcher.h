#pragma once
#include <QObject>
#include <QSocketNotifier>
#include <functional>
#include <memory>

namespace quorp::platform {

// Turns SIGTERM, SIGINT and SIGHUP into a call on the event thread (through a self-pipe), so the program
// ends the same way as through its menu. A second signal while that is under way ends the process at once.
class UnixSignalWatcher final : public QObject {
    Q_OBJECT
public:
    explicit UnixSignalWatcher(std::function<void()> onTerminate, QObject* parent = nullptr);
    ~UnixSignalWatcher() override;

private:
    std::function<void()> onTerminate_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace quorp::platform
