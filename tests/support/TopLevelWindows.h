#pragma once
// Tearing down the windows a Qt test left open.
#include <QApplication>
#include <QList>
#include <QPointer>
#include <QWidget>

namespace quorp::testing {

// Deletes every window that has no owner. Deleting an owner deletes the windows (menus, tool windows) it
// owns, which may come later in the list, so each is held by a guarded pointer.
inline void deleteTopLevelWindows() {
    QList<QPointer<QWidget>> windows;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->parentWidget() == nullptr) windows << window;
    for (const QPointer<QWidget>& window : windows)
        delete window.data();
}

} // namespace quorp::testing
