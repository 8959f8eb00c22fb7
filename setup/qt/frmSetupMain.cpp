/*
 * Builds the licence window from the edition's texts: a large white title, the read-only licence
 * with an always-visible scroll bar, and the two buttons at the bottom right. It then fixes the
 * window's size and centres it. Both buttons and the close box set answered_ before they emit, so
 * the close box adds disagreed only when no button answered first.
 */
#include "setup/qt/frmSetupMain.h"

#include "setup/qt/SetupLook.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace quorp::setup {

frmSetupMain::frmSetupMain(Edition edition, QWidget* parent) : QWidget(parent) {
    const SetupTexts& texts = textsFor(edition);
    makeSetupWindow(*this, QStringLiteral("frmSetupMain"), QString::fromStdString(texts.mainCaption));

    const QString title = QString::fromStdString(texts.title);
    lbltitle = new QLabel(title, this);
    lbltitle->setObjectName(QStringLiteral("lbltitle"));
    lbltitle->setAccessibleName(title);
    // The fourth argument makes the title italic as well as bold, at 26 points, with a serif
    // fallback if that family is missing.
    QFont titleFont(QStringLiteral("Serif"), 26, QFont::Bold, true);
    titleFont.setStyleHint(QFont::Serif);
    lbltitle->setFont(titleFont);
    whiteType(*lbltitle);
    lbltitle->setAlignment(Qt::AlignCenter);

    txteula = new QPlainTextEdit(this);
    txteula->setObjectName(QStringLiteral("txteula"));
    txteula->setAccessibleName(QStringLiteral("Licence agreement"));
    txteula->setPlainText(QString::fromStdString(texts.licence));
    txteula->setReadOnly(true);
    txteula->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txteula->setMinimumSize(520, 300);

    cmdcancel = setupButton(this, "cmdcancel", QString::fromStdString(texts.disagree));
    cmdagree = setupButton(this, "cmdagree", QString::fromStdString(texts.agree));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdcancel);
    buttons->addWidget(cmdagree);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 16);
    layout->addWidget(lbltitle);
    layout->addWidget(txteula, 1);
    layout->addLayout(buttons);

    connect(cmdagree, &QAbstractButton::clicked, this, [this] {
        answered_ = true;
        emit agreed();
    });
    connect(cmdcancel, &QAbstractButton::clicked, this, [this] {
        answered_ = true;
        emit disagreed();
    });
    centreOnScreen(*this);
}

// Closing counts as disagreeing only while no button has answered, so a close after "I AGREE!"
// does not also emit disagreed. The event is accepted in every case, so the window always closes.
void frmSetupMain::closeEvent(QCloseEvent* event) {
    if (!answered_) {
        answered_ = true;
        emit disagreed();
    }
    event->accept();
}

} // namespace quorp::setup
