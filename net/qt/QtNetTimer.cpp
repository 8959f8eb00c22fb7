/*
 * Wraps a QTimer as a NetTimerSource: each tick calls the handler given to setHandler, and start
 * and stop pass straight to the QTimer.
 */
#include "net/qt/QtNetTimer.h"

#include "net/NetState.h"

namespace quorp::net {

QtNetTimer::QtNetTimer(QObject* parent) : timer_(new QTimer(parent)) {
    timer_->setObjectName("NetTimer");
    timer_->setInterval(NetTimerIntervalMs);
    // The QTimer is the connection's context, so the connection ends when the destructor deletes
    // it.
    QObject::connect(timer_, &QTimer::timeout, timer_, [this] {
        if (onTick_) onTick_();
    });
}

QtNetTimer::~QtNetTimer() {
    delete timer_;
}

void QtNetTimer::setHandler(std::function<void()> onTick) {
    onTick_ = std::move(onTick);
}

void QtNetTimer::start() {
    timer_->start();
}

void QtNetTimer::stop() {
    timer_->stop();
}

} // namespace quorp::net
