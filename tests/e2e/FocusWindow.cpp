// A plain window for the end-to-end tests on Wayland desktops: run with QT_QPA_PLATFORM=wayland it is a
// native Wayland window, and it writes "in" or "out" on standard output, one a line, whenever the compositor
// makes it the active window or takes that away. The tests open it before the program and watch that it stays
// active.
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
    FocusWindow window;
    window.setTitle(QStringLiteral("focus holder"));
    window.resize(400, 300);
    QObject::connect(&window, &QWindow::activeChanged, [&window] {
        std::puts(window.isActive() ? "in" : "out");
        std::fflush(stdout);
    });
    window.show();
    return QGuiApplication::exec();
}
