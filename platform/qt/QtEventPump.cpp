/*
 * Lets a caller that polls its own condition drive Qt's event loop: pumpEvents waits at most
 * maxBlockMs, and runPendingEvents never waits.
 */
#include "platform/qt/QtEventPump.h"

#include <QCoreApplication>
#include <QEventLoop>

namespace quorp::platform {

QtEventPump::QtEventPump(int maxBlockMs) {
    wake_.setSingleShot(true);
    wake_.setInterval(maxBlockMs);
    wake_.setTimerType(Qt::PreciseTimer);
}

void QtEventPump::pumpEvents() {
    // The timer is started before the wait, so its event ends a wait in which nothing else
    // arrives.
    wake_.start();
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    // Anything that became ready while the first batch ran.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void QtEventPump::runPendingEvents() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

} // namespace quorp::platform
