#pragma once
#include "setup/SetupRules.h"

#include <QWidget>

class QAbstractButton;
class QLabel;

namespace quorp::setup {

// The removal window: what it will do, "&Cancel" and "&Next ->".
class frmSetupUninstall : public QWidget {
    Q_OBJECT
public:
    explicit frmSetupUninstall(Edition edition, QWidget* parent = nullptr);

signals:
    void next();
    void cancelled(); // "&Cancel" or the window's close box

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QLabel* lblunin;
    QAbstractButton* cmdCancel;
    QAbstractButton* cmdnext;
    bool answered_ = false;
};

} // namespace quorp::setup
