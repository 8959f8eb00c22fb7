#pragma once
#include "oracle/Oracle.h"

#include <QImage>
#include <QLabel>
#include <QWidget>
#include <functional>
#include <string>

class QPlainTextEdit;
class QPushButton;

namespace quorp::oracle {

// The psychic oracle's window: type a question, submit it with a click on the label or with Enter, and
// the character says an answer. A fixed-size window centred on the screen, with a full-window picture
// behind its controls; deleted when closed (the oracle's memory lives on in PsychicOracle).
class OracleWindow final : public QWidget {
    Q_OBJECT
public:
    struct Parts {
        PsychicOracle& oracle;
        // SpeakForOracle: says the text and returns when it has been said, the focus back on this window.
        std::function<void(const std::string&)> psychic;
    };
    explicit OracleWindow(Parts parts, QWidget* parent = nullptr);

    // Submits the question in the box (a click on the label, or Enter in the box).
    void Submit();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void selectWholeQuestion();

    PsychicOracle& oracle_;
    std::function<void(const std::string&)> psychic_;
    QImage background_;

    QLabel* lblask;
    QPlainTextEdit* txtask;
    QPushButton* cmdclose;
    QWidget* askViewport_;
};

} // namespace quorp::oracle
