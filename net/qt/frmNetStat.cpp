/*
 * Builds the network status window: a plain-text label above a bar running from NetBarMin to
 * NetTicksMax, in a layout of fixed size. setStatus and setProgress only update those two widgets,
 * and centreOnScreen sizes and places the window.
 */
#include "net/qt/frmNetStat.h"

#include "net/NetState.h"
#include "platform/qt/Accessible.h"
#include "platform/qt/WindowFit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace quorp::net {

frmNetStat::frmNetStat(QWidget* parent)
    : QWidget(parent,
              Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName("frmNetStat");
    setWindowTitle("QuorpNet Connecting...");

    lblnetstat = new QLabel(this);
    lblnetstat->setObjectName("lblnetstat");
    lblnetstat->setAccessibleName("Network status");
    // Plain text, so a status string is never taken as rich-text markup.
    lblnetstat->setTextFormat(Qt::PlainText);

    netprogbar = new QProgressBar(this);
    netprogbar->setObjectName("netprogbar");
    netprogbar->setAccessibleName("Network progress");
    // A fetch's tick count goes straight into setProgress, so this range is the one its ticks must
    // stay within.
    netprogbar->setRange(NetBarMin, NetTicksMax);
    netprogbar->setValue(NetBarMin);
    netprogbar->setTextVisible(false);
    netprogbar->setMinimumWidth(320);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblnetstat);
    layout->addWidget(netprogbar);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void frmNetStat::setStatus(const QString& status) {
    ui::showValue(lblnetstat, QStringLiteral("Network status"), status);
}

void frmNetStat::setProgress(int value) {
    netprogbar->setValue(value);
}

void frmNetStat::centreOnScreen() {
    // The size is settled first, so the placement works with the size the layout asks for.
    adjustSize();
    ui::fitAndPlace(this);
}

} // namespace quorp::net
