/*
 * Shows the network features' message boxes and web addresses through Qt: each box is a modal
 * QMessageBox run to its end with exec, its text converted and given line feeds.
 */
#include "net/qt/QtMessageBoxes.h"

#include "platform/qt/Utf8.h"

#include <QDesktopServices>
#include <QMessageBox>
#include <QUrl>

namespace quorp::net {

namespace {

// CR LF pairs and lone CRs become the line feeds a label breaks lines on.
QString boxText(const std::string& text) {
    QString shown = ui::toQt(text);
    // CR LF pairs go first, so each pair becomes one line feed rather than two.
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

int runBox(QMessageBox::Icon icon, const std::string& title, const std::string& text,
           QMessageBox::StandardButtons buttons) {
    QMessageBox box(icon, ui::toQt(title), boxText(text), buttons);
    box.setObjectName("QuorpNetMessage");
    // Plain text keeps markup in a server's notes from being rendered.
    box.setTextFormat(Qt::PlainText);
    return box.exec();
}

} // namespace

void QtMessageBoxes::information(const std::string& title, const std::string& text) {
    runBox(QMessageBox::Information, title, text, QMessageBox::Ok);
}

bool QtMessageBoxes::askYesNo(const std::string& title, const std::string& text) {
    // Any answer other than Yes counts as No.
    return runBox(QMessageBox::NoIcon, title, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void DesktopUrlOpener::openUrl(const std::string& url) {
    // StrictMode refuses a malformed address instead of repairing it.
    QDesktopServices::openUrl(QUrl(ui::toQt(url), QUrl::StrictMode));
}

} // namespace quorp::net
