#pragma once
#include <QLabel>
#include <QProgressBar>
#include <QWidget>

namespace quorp::net {

// The network status window: a status text above a progress bar (1..1,500,000), shown without being
// modal while a fetch waits. It has no close, minimise or maximise button and cannot be resized.
class frmNetStat final : public QWidget {
    Q_OBJECT
public:
    explicit frmNetStat(QWidget* parent = nullptr);

    void setStatus(const QString& status);
    void setProgress(int value);
    // Puts the window in the middle of the screen it is on.
    void centreOnScreen();

    QLabel* lblnetstat;
    QProgressBar* netprogbar;
};

} // namespace quorp::net
