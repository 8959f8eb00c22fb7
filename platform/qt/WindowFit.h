#pragma once

#include <QRect>

class QMessageBox;
class QObject;
class QWidget;

namespace quorp::ui {

// The one rule for putting a window on the screen, used by every window of the program (the character's
// own window excepted, which places itself in a corner). A window asks for its preferred size (its size
// hint) and can go down to its smallest (its minimum size hint, or a minimum size set on it). It gets the
// preferred size where that fits the available area of its screen with room for the window manager's frame,
// else as much as fits, and it keeps that size (windows are not resized by the user). A window whose
// smallest size does not fit either shows its content in a scroll area of the size that fits. It is then
// centred over its owner (or on the screen when it has none) and moved to lie wholly inside the available
// area.
void fitAndPlace(QWidget* window, const QWidget* owner = nullptr);

// The area of the screen the window is, or will be, shown on that is not taken by panels and docks.
QRect availableArea(const QWidget* window, const QWidget* owner = nullptr);

// The room the window manager's frame takes around a window's client area. Known once a window has been
// shown; before that, a generous guess from the title font.
QMargins frameAllowance(const QWidget* window);

// Widens a message box so that the window manager can show its whole title (beside the title bar's icon
// and buttons). Done before the box lays itself out.
void fitTitle(QMessageBox* box);

// Widens every message box of the program for its title as it is shown: an application-wide event filter,
// installed once (main.cpp, and tests that show message boxes).
void installMessageBoxTitleFit(QObject* application);

} // namespace quorp::ui
