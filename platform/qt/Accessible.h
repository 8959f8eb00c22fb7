#pragma once

#include <QString>

class QCheckBox;
class QLabel;
class QPushButton;
class QWidget;

namespace quorp::ui {

// Gives a control its object name (its control name) and, when a caption is given, the caption as its
// accessible name, so that screen readers and tests find it as the window shows it.
void setNames(QWidget* control, const char* name, const QString& caption);
template <typename Control> Control* named(Control* control, const char* name, const QString& caption) {
    setNames(control, name, caption);
    return control;
}
// A push button and a check box showing `caption`, named (see setNames).
QPushButton* button(QWidget* parent, const char* name, const QString& caption);
QCheckBox* checkBox(QWidget* parent, const char* name, const QString& caption);

// Shows a value in a label and keeps what a screen reader reads in step with it: the label's accessible
// name is what the value is followed by the value ("Player 1 cash: $100"), or only what it is while there
// is no value.
void showValue(QLabel* label, const QString& caption, const QString& value);

// Lists (combo boxes) that carry an accessible name of their own give it to screen readers as their name,
// and their current entry as their value; by default the toolkit names a list after its current entry on
// this desktop. Installed once for the program; windows with lists call it as they open.
void installListAccessibility();

} // namespace quorp::ui
