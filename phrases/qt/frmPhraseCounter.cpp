/*
 * Builds the "Loading Phrases..." window: a drawn speech bubble beside a caption and the count
 * label, laid out in one row and placed with ui::fitAndPlace. Its owner fills lblcount, and closes
 * asked for by the window system are refused.
 */
#include "phrases/qt/frmPhraseCounter.h"
#include "platform/qt/WindowFit.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace quorp::phrases {

namespace {

// A speech bubble with three dots, standing in for the character's picture.
QPixmap speechBubble(int side) {
    // The transparent fill means only the bubble shows on the label's background.
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);

    // Drawing uses a grid of 32 units scaled to side: a side of 32 gives a unit of one pixel, and
    // a side of 64 gives two.
    const qreal unit = side / 32.0;
    QPainterPath bubble;
    bubble.addRoundedRect(QRectF(2 * unit, 3 * unit, 28 * unit, 19 * unit), 6 * unit, 6 * unit);
    QPainterPath tail;
    tail.moveTo(8 * unit, 20 * unit);
    tail.lineTo(6 * unit, 29 * unit);
    tail.lineTo(15 * unit, 21 * unit);
    tail.closeSubpath();
    // Joined into one path, so the outline runs around the bubble and the tail together, with no
    // line across the join.
    bubble = bubble.united(tail);

    painter.setPen(QPen(QColor(40, 70, 140), 1.5 * unit));
    painter.setBrush(QColor(235, 242, 255));
    painter.drawPath(bubble);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(40, 70, 140));
    // The dots sit at 10, 16 and 22 units across, on the bubble's middle line.
    for (int dot = 0; dot < 3; ++dot)
        painter.drawEllipse(QPointF((10 + 6 * dot) * unit, 12.5 * unit), 1.8 * unit, 1.8 * unit);
    return pixmap;
}

} // namespace

// A dialog-type window with only a title bar, which never takes keyboard focus.
frmPhraseCounter::frmPhraseCounter(QWidget* parent)
    : QWidget(parent,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowDoesNotAcceptFocus),
      imgquorp(new QLabel(this)), lblphrasesloaded(new QLabel(QStringLiteral("Phrases Loaded:"), this)),
      lblcount(new QLabel(QStringLiteral("0"), this)) {
    setObjectName(QStringLiteral("frmPhraseCounter"));
    setWindowTitle(QStringLiteral("Loading Phrases..."));
    // It only shows progress, at every start among others: the window the user is typing in keeps the keys.
    setAttribute(Qt::WA_ShowWithoutActivating);
    imgquorp->setObjectName(QStringLiteral("imgquorp"));
    lblphrasesloaded->setObjectName(QStringLiteral("lblphrasesloaded"));
    lblcount->setObjectName(QStringLiteral("lblcount"));
    imgquorp->setAccessibleName(QStringLiteral("The Quorp"));
    lblphrasesloaded->setAccessibleName(lblphrasesloaded->text());
    lblcount->setAccessibleName(QStringLiteral("Phrases loaded so far"));

    imgquorp->setPixmap(speechBubble(32));
    imgquorp->setFixedSize(32, 32);
    // Wide enough for ten digits, and any int count fits in ten (at most 2,147,483,647), so the
    // label never widens as the count grows.
    lblcount->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("0000000000")));

    auto* texts = new QHBoxLayout;
    texts->addWidget(lblphrasesloaded);
    texts->addWidget(lblcount);
    texts->addStretch();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(12);
    row->addWidget(imgquorp);
    row->addLayout(texts, 1);

    ui::fitAndPlace(this);
}

void frmPhraseCounter::closeEvent(QCloseEvent* event) {
    // Ignored, so the user cannot close the window; it goes when its owner destroys it.
    event->ignore();
}

} // namespace quorp::phrases
