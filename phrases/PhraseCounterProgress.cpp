/*
 * Shows a counter window while phrases are stored. Repaints of the count are throttled to one per
 * repaintEvery interval, so calling setCount for every phrase stays cheap. show creates the window
 * on first use and close destroys it.
 */
#include "phrases/PhraseCounterProgress.h"

#include "phrases/frmPhraseCounter.h"

#include <QLabel>

namespace quorp::phrases {

PhraseCounterProgress::PhraseCounterProgress(std::chrono::milliseconds repaintEvery)
    : repaintEvery_(repaintEvery) {}

PhraseCounterProgress::~PhraseCounterProgress() = default;

void PhraseCounterProgress::show() {
    // Each showing counts afresh from zero.
    count_ = 0;
    if (!window_) window_ = std::make_unique<frmPhraseCounter>();
    window_->show();
    repaintCount();
}

void PhraseCounterProgress::setCount(int storedSoFar) {
    count_ = storedSoFar;
    // window_ is null before show and after close, so the count is then only recorded; between
    // repaints the newest value simply waits for the next one.
    if (window_ && sinceRepaint_.elapsed() >= repaintEvery_.count()) repaintCount();
}

void PhraseCounterProgress::close() {
    window_.reset();
}

void PhraseCounterProgress::repaintCount() {
    window_->lblcount->setText(QString::number(count_));
    // repaint paints at once instead of waiting for the event loop, which the load may keep busy.
    window_->repaint();
    sinceRepaint_.start();
}

} // namespace quorp::phrases
