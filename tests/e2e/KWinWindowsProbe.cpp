// Follows KWin's windows through platform::KWinScriptWindowTitles on the session bus and writes its state on
// standard output, one JSON line whenever it changes: {"available": ..., "busy": ..., "titles": [...]}.
// It ends when its standard input closes (the object unloading its script as it goes). The end-to-end test
// of KWin's window list reads it.
#include "platform/qt/KWinScriptWindowTitles.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    quorp::platform::KWinScriptWindowTitles windows(QDBusConnection::sessionBus());
    QByteArray last;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        std::vector<std::string> titles = windows.titles();
        std::sort(titles.begin(), titles.end());
        QJsonArray list;
        for (const std::string& title : titles)
            list.append(QString::fromStdString(title));
        const QByteArray line =
            QJsonDocument(QJsonObject{{QStringLiteral("available"), windows.isAvailable()},
                                      {QStringLiteral("busy"), windows.isBusy()},
                                      {QStringLiteral("titles"), list}})
                .toJson(QJsonDocument::Compact);
        if (line == last) return;
        last = line;
        std::printf("%s\n", line.constData());
        std::fflush(stdout);
    });
    look.start(100);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char byte;
        if (::read(STDIN_FILENO, &byte, 1) <= 0) QCoreApplication::quit();
    });
    return QCoreApplication::exec();
}
