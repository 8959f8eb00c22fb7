#pragma once
#include "phrases/PhraseFile.h"

#include <QElapsedTimer>

#include <chrono>
#include <memory>

namespace quorp::phrases {

class frmPhraseCounter;

// Shows frmPhraseCounter while a phrase file loads. The loader reports every stored text; the count is
// drawn at most once per `repaintEvery`, so that a file of a million phrases loads at nearly the speed of
// a plain read. Drawing lets pending window-system events through (the window's expose among them),
// never the user's input, timers or socket events.
class PhraseCounterProgress final : public LoadProgress {
public:
    explicit PhraseCounterProgress(std::chrono::milliseconds repaintEvery = std::chrono::milliseconds(50));
    ~PhraseCounterProgress() override;

    void show() override;
    void setCount(int storedSoFar) override;
    void close() override;

    // The window while it is shown, else null.
    frmPhraseCounter* window() const { return window_.get(); }

private:
    void repaintCount();

    std::chrono::milliseconds repaintEvery_;
    std::unique_ptr<frmPhraseCounter> window_;
    QElapsedTimer sinceRepaint_;
    int count_ = 0;
};

} // namespace quorp::phrases
