#pragma once
#include <QWidget>

class QLabel;

namespace quorp::phrases {

// "Loading Phrases...": a small fixed window in the middle of the screen with a picture and the number of
// phrases loaded so far in `lblcount`.
class frmPhraseCounter : public QWidget {
    Q_OBJECT
public:
    explicit frmPhraseCounter(QWidget* parent = nullptr);

    QLabel* imgquorp;
    QLabel* lblphrasesloaded;
    QLabel* lblcount;

protected:
    // The window has no control box: it goes away when the load is over, not when the user asks.
    void closeEvent(QCloseEvent* event) override;
};

} // namespace quorp::phrases
