#include "platform/qt/WindowFit.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLayout>
#include <QMainWindow>
#include <QMessageBox>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpacerItem>
#include <QStyle>
#include <QVBoxLayout>
#include <cmath>

namespace quorp::ui {

namespace {

// The title bar's font, as the window manager is likely to draw it.
QFont titleFont() {
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    return font;
}

bool fits(QSize size, QSize room) {
    return size.width() <= room.width() && size.height() <= room.height();
}

bool isFixed(const QWidget* window) {
    return window->minimumSize() == window->maximumSize();
}

// The size the window asks for: its size hint, or for a window without a layout, the size it was given.
QSize preferredSize(const QWidget* window) {
    const QSize hint = window->sizeHint();
    return hint.isValid() ? hint.expandedTo(window->minimumSize()) : window->size();
}

// The smallest size the window can take: its minimum size hint and any minimum it set itself (a window
// fixed by an earlier fit has none of its own).
QSize smallestSize(const QWidget* window) {
    QSize smallest = window->minimumSizeHint();
    if (!smallest.isValid()) smallest = isFixed(window) ? QSize(0, 0) : window->minimumSize();
    if (!isFixed(window)) smallest = smallest.expandedTo(window->minimumSize());
    return smallest;
}

// Puts the window's content into a scroll area that fills the window.
void makeScrollable(QWidget* window) {
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("scrWindow"));
    scroll->setAccessibleName(window->windowTitle());
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    if (auto* main = qobject_cast<QMainWindow*>(window)) {
        QWidget* central = main->takeCentralWidget();
        if (central == nullptr) {
            delete scroll;
            return;
        }
        scroll->setWidget(central);
        main->setCentralWidget(scroll);
        return;
    }
    QLayout* layout = window->layout();
    if (layout == nullptr) {
        delete scroll;
        return;
    }
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("fraWindowContent"));
    content->setLayout(layout); // takes the layout, and the widgets in it, from the window
    scroll->setWidget(content);
    auto* outer = new QVBoxLayout(window);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
}

class MessageBoxTitleFit final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show)
            if (auto* box = qobject_cast<QMessageBox*>(watched)) fitTitle(box);
        return false;
    }
};

} // namespace

QRect availableArea(const QWidget* window, const QWidget* owner) {
    const QScreen* screen = nullptr;
    if (owner != nullptr) screen = owner->screen();
    if (screen == nullptr && window != nullptr) screen = window->screen();
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->availableGeometry() : QRect();
}

QMargins frameAllowance(const QWidget* window) {
    if (window->isVisible()) {
        const QRect frame = window->frameGeometry();
        const QRect inner = window->geometry();
        if (frame != inner)
            return {inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                    frame.bottom() - inner.bottom()};
    }
    // The window manager draws its frame in device pixels, whatever the program's scale factor.
    const QScreen* screen = window->screen() != nullptr ? window->screen() : QGuiApplication::primaryScreen();
    const double ratio = screen != nullptr ? std::max(1.0, screen->devicePixelRatio()) : 1.0;
    const auto logical = [ratio](int devicePixels) {
        return static_cast<int>(std::ceil(devicePixels / ratio));
    };
    const int border = logical(4);
    return {border, logical(QFontMetrics(titleFont()).height() + 12), border, border};
}

void fitAndPlace(QWidget* window, const QWidget* owner) {
    window->ensurePolished();
    if (QLayout* layout = window->layout()) layout->activate();
    const QRect area = availableArea(window, owner);
    if (!area.isValid()) return;
    const QMargins frame = frameAllowance(window);
    const QSize room = area.size().shrunkBy(frame);

    QSize wanted = preferredSize(window);
    if (!fits(smallestSize(window), room)) {
        // Not even its smallest size fits: the content scrolls, with room for the scroll bars.
        const int bar = window->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, window);
        makeScrollable(window);
        wanted += QSize(wanted.width() > room.width() ? 0 : bar, wanted.height() > room.height() ? 0 : bar);
        if (QLayout* layout = window->layout()) layout->setSizeConstraint(QLayout::SetDefaultConstraint);
        window->setMinimumSize(0, 0);
    }
    const QSize size = wanted.boundedTo(room);
    window->setFixedSize(size);

    // The client area centred, its frame inside the available area.
    QRect placed(QPoint(0, 0), size);
    placed.moveCenter(owner != nullptr ? owner->geometry().center() : area.center());
    const QRect inner = area.marginsRemoved(frame);
    if (placed.right() > inner.right()) placed.moveRight(inner.right());
    if (placed.bottom() > inner.bottom()) placed.moveBottom(inner.bottom());
    if (placed.left() < inner.left()) placed.moveLeft(inner.left());
    if (placed.top() < inner.top()) placed.moveTop(inner.top());
    window->setGeometry(placed);
}

void fitTitle(QMessageBox* box) {
    auto* grid = qobject_cast<QGridLayout*>(box->layout());
    if (grid == nullptr) return;
    const QFontMetrics metrics(titleFont());
    // The title bar's icon and its buttons take about a square of its height each.
    const int titleBarButtons = 4 * (metrics.height() + 8);
    int needed = metrics.horizontalAdvance(box->windowTitle()) + titleBarButtons;
    const QRect area = availableArea(box, box->parentWidget());
    if (area.isValid()) needed = std::min(needed, area.width() - frameAllowance(box).left() * 2);
    const QMargins margins = grid->contentsMargins();
    const int spacerWidth = std::max(0, needed - margins.left() - margins.right());
    // One spacer a box, across the whole grid, below its rows: it only sets the smallest width.
    auto* spacer = static_cast<QSpacerItem*>(box->property("quorpTitleSpacer").value<void*>());
    bool inGrid = false;
    for (int i = 0; spacer != nullptr && i < grid->count(); ++i)
        inGrid = inGrid || grid->itemAt(i) == spacer;
    if (inGrid) {
        spacer->changeSize(spacerWidth, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
    } else {
        spacer = new QSpacerItem(spacerWidth, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
        grid->addItem(spacer, grid->rowCount(), 0, 1, std::max(1, grid->columnCount()));
        box->setProperty("quorpTitleSpacer", QVariant::fromValue(static_cast<void*>(spacer)));
    }
    grid->invalidate();
}

void installMessageBoxTitleFit(QObject* application) {
    application->installEventFilter(new MessageBoxTitleFit(application));
}

} // namespace quorp::ui
