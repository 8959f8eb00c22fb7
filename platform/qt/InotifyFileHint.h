#pragma once
#include "platform/FileChangeHint.h"

#include <QObject>
#include <QSocketNotifier>
#include <memory>
#include <string>

namespace quorp::platform {

// Learns from the kernel (inotify on the file's folder) when the file is created, written, replaced,
// renamed into place or away, or deleted. Where inotify is not available it always answers "may have
// changed".
class InotifyFileHint final : public QObject, public FileChangeHint {
    Q_OBJECT
public:
    explicit InotifyFileHint(const std::string& path, QObject* parent = nullptr);
    ~InotifyFileHint() override;
    bool mayHaveChanged() override;

private:
    void readEvents();

    std::string name_;
    int fd_ = -1;
    bool changed_ = true;
    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace quorp::platform
