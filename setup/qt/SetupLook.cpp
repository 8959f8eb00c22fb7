/*
 * Gives both installer windows the same look. makeSetupWindow sets a window's object name, title,
 * dialog flags and dark blue background; whiteType recolours a label; setupButton makes a named
 * push button. centreOnScreen then fixes the finished window's size and centres it. Both window
 * constructors call centreOnScreen last, once their layouts are built, because it sizes the window
 * from its size hint.
 */
#include "setup/qt/SetupLook.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

namespace quorp::setup {

void makeSetupWindow(QWidget& window, const QString& name, const QString& caption) {
    window.setObjectName(name);
    window.setWindowTitle(caption);
    window.setAccessibleName(caption);
    window.setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, SetupBackground);
    window.setPalette(palette);
    window.setAutoFillBackground(true);
}

void whiteType(QWidget& label) {
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label.setPalette(palette);
}

void centreOnScreen(QWidget& window) {
    window.adjustSize();
    window.setFixedSize(window.sizeHint());
    // When there is no primary screen, the window keeps its fixed size but is not moved.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = window.frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window.move(frame.topLeft());
    }
}

QAbstractButton* setupButton(QWidget* parent, const char* name, const QString& caption) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAccessibleName(QString(caption).remove(QLatin1Char('&')));
    return button;
}

} // namespace quorp::setup
