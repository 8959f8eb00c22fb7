#pragma once
#include "net/NetTimerSource.h"

#include <QTimer>

namespace quorp::net {

// NetTimer as a QTimer named "NetTimer", every NetTimerIntervalMs.
class QtNetTimer final : public NetTimerSource {
public:
    // The QTimer becomes a child of `parent`; this object must not outlive it.
    explicit QtNetTimer(QObject* parent);
    ~QtNetTimer() override;
    void setHandler(std::function<void()> onTick) override;
    void start() override;
    void stop() override;

private:
    QTimer* timer_;
    std::function<void()> onTick_;
};

} // namespace quorp::net
