// A plain window for the end-to-end tests on Wayland desktops: run with QT_QPA_PLATFORM=wayland it is a
// native Wayland window, and it writes "in" or "out" on standard output, one a line, whenever the compositor
// makes it the active window or takes that away. The tests open it before the program and watch that it stays
// active. Options: --title TEXT (else "focus holder"), --fullscreen (shown full screen), --app-id NAME
// (the application id the compositor is told).
#include <QGuiApplication>
#include <QPainter>
#include <QRasterWindow>

#include <cstdio>

namespace {

class FocusWindow : public QRasterWindow {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(QRect(QPoint(0, 0), size()), QColor(0x33, 0x66, 0x99));
    }
};

} // namespace

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    const QStringList arguments = QGuiApplication::arguments();
    const qsizetype titleAt = arguments.indexOf(QStringLiteral("--title"));
    if (const qsizetype appIdAt = arguments.indexOf(QStringLiteral("--app-id"));
        appIdAt > 0 && appIdAt + 1 < arguments.size())
        QGuiApplication::setDesktopFileName(arguments[appIdAt + 1]);
    FocusWindow window;
    window.setTitle(titleAt > 0 && titleAt + 1 < arguments.size() ? arguments[titleAt + 1]
                                                                  : QStringLiteral("focus holder"));
    window.resize(400, 300);
    QObject::connect(&window, &QWindow::activeChanged, [&window] {
        std::puts(window.isActive() ? "in" : "out");
        std::fflush(stdout);
    });
    if (arguments.contains(QStringLiteral("--fullscreen")))
        window.showFullScreen();
    else
        window.show();
    return QGuiApplication::exec();
}
