/*
 * Builds the removal window from the edition's texts: one large, bold, white label saying what
 * will be removed, with "&Cancel" and "&Next ->" below it on the right. Its size is then fixed and
 * it is centred. The buttons and the close box share answered_, so that only the first answer is
 * signalled by the close box.
 */
#include "setup/qt/frmSetupUninstall.h"

#include "setup/qt/SetupLook.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace quorp::setup {

frmSetupUninstall::frmSetupUninstall(Edition edition, QWidget* parent) : QWidget(parent) {
    const SetupTexts& texts = textsFor(edition);
    makeSetupWindow(*this, QStringLiteral("frmSetupUninstall"),
                    QString::fromStdString(texts.uninstallCaption));

    const QString label = QString::fromStdString(texts.uninstallLabel);
    lblunin = new QLabel(label, this);
    lblunin->setObjectName(QStringLiteral("lblunin"));
    lblunin->setAccessibleName(label);
    QFont large = lblunin->font();
    large.setPointSize(16);
    large.setBold(true);
    lblunin->setFont(large);
    whiteType(*lblunin);
    lblunin->setAlignment(Qt::AlignCenter);
    lblunin->setMinimumWidth(480);

    cmdCancel = setupButton(this, "cmdCancel", QString::fromStdString(texts.cancel));
    cmdnext = setupButton(this, "cmdnext", QString::fromStdString(texts.next));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdnext);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 16, 16);
    // Stretch factor 1 gives the label the spare height above the fixed 24-pixel gap and the
    // buttons.
    layout->addWidget(lblunin, 1);
    layout->addSpacing(24);
    layout->addLayout(buttons);

    connect(cmdnext, &QAbstractButton::clicked, this, [this] {
        answered_ = true;
        emit next();
    });
    connect(cmdCancel, &QAbstractButton::clicked, this, [this] {
        answered_ = true;
        emit cancelled();
    });
    centreOnScreen(*this);
}

// The close box counts as cancelling only while neither button has answered. The close is accepted
// in every case.
void frmSetupUninstall::closeEvent(QCloseEvent* event) {
    if (!answered_) {
        answered_ = true;
        emit cancelled();
    }
    event->accept();
}

} // namespace quorp::setup
