// A small accessible program for the accessibility bus's tests: a Qt main window (a frame) driven by lines on
// standard input, answering each with "ok" once done. Run it with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 on an
// X server (Qt's accessibility support comes with its X platform).
//     title TEXT   shows the window (opening it the first time) titled TEXT
//     close        closes (hides) and destroys the window
//     quit         ends the program
#include <QApplication>
#include <QMainWindow>
#include <QSocketNotifier>

#include <cstdio>
#include <memory>
#include <unistd.h>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("accessible-window"));
    app.setQuitOnLastWindowClosed(false); // closing the window leaves the program on the bus
    std::unique_ptr<QMainWindow> window;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[4096];
        const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) {
            app.quit();
            return;
        }
        pending.append(buffer, got);
        for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            const QString line = QString::fromUtf8(pending.left(end));
            pending.remove(0, end + 1);
            if (line.startsWith(QLatin1String("title "))) {
                if (!window) {
                    window = std::make_unique<QMainWindow>();
                    window->resize(200, 100);
                }
                window->setWindowTitle(line.mid(6));
                window->show();
            } else if (line == QLatin1String("close")) {
                if (window) window->close(); // hidden first, as a closed window is, then destroyed
                window.reset();
            } else if (line == QLatin1String("quit")) {
                app.quit();
            }
            std::puts("ok");
            std::fflush(stdout);
        }
    });
    return app.exec();
}
