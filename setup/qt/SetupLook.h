#pragma once
#include <QColor>
#include <QString>

class QAbstractButton;
class QWidget;

namespace quorp::setup {

// Both windows: white type on dark blue, a fixed single border, no minimize or maximize button, centred.
inline const QColor SetupBackground{0x00, 0x00, 0x80};

void makeSetupWindow(QWidget& window, const QString& name, const QString& caption);
// Labels on the blue window are written in white.
void whiteType(QWidget& label);
void centreOnScreen(QWidget& window);
// A button named by its control name, with its caption as text and (without the "&") as accessible name.
QAbstractButton* setupButton(QWidget* parent, const char* name, const QString& caption);

} // namespace quorp::setup
