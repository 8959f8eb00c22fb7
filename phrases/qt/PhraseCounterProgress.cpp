#include "phrases/qt/PhraseCounterProgress.h"
#include "platform/qt/Accessible.h"

#include "phrases/qt/frmPhraseCounter.h"

#include <QCoreApplication>
#include <QLabel>

namespace quorp::phrases {

PhraseCounterProgress::PhraseCounterProgress(std::chrono::milliseconds repaintEvery)
    : repaintEvery_(repaintEvery) {}

PhraseCounterProgress::~PhraseCounterProgress() = default;

void PhraseCounterProgress::show() {
    count_ = 0;
    if (!window_) window_ = std::make_unique<frmPhraseCounter>();
    window_->show();
    repaintCount();
}

void PhraseCounterProgress::setCount(int storedSoFar) {
    count_ = storedSoFar;
    if (window_ && sinceRepaint_.elapsed() >= repaintEvery_.count()) repaintCount();
}

void PhraseCounterProgress::close() {
    window_.reset();
}

void PhraseCounterProgress::repaintCount() {
    ui::showValue(window_->lblcount, QStringLiteral("Phrases loaded so far"), QString::number(count_));
    window_->repaint();
    // A window that has just been shown can only be drawn on once the window system has mapped and
    // exposed it, which arrives as an event: let the window system's events through, but not the user's
    // input, timers or sockets, so nothing else of the program runs in the middle of a load.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers |
                                    QEventLoop::X11ExcludeTimers);
    sinceRepaint_.start();
}

} // namespace quorp::phrases
