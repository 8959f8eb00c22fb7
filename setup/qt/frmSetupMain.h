#pragma once
#include "setup/SetupRules.h"

#include <QWidget>

class QAbstractButton;
class QLabel;
class QPlainTextEdit;

namespace quorp::setup {

// The licence window: the edition's title, the licence to read, and "I DISAGREE!" / "I AGREE!".
class frmSetupMain : public QWidget {
    Q_OBJECT
public:
    explicit frmSetupMain(Edition edition, QWidget* parent = nullptr);

signals:
    void agreed();
    void disagreed(); // "I DISAGREE!" or the window's close box

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QLabel* lbltitle;
    QPlainTextEdit* txteula;
    QAbstractButton* cmdcancel;
    QAbstractButton* cmdagree;
    bool answered_ = false;
};

} // namespace quorp::setup
