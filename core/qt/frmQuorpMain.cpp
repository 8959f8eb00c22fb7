#include "core/qt/frmQuorpMain.h"

#include "core/qt/CharacterAnimator.h"
#include "speech/MarkupPhrase.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QMouseEvent>
#include <cmath>
#include <stdexcept>

namespace quorp::core {

using animation::TwipsPerPixel;

frmQuorpMain::frmQuorpMain(ProgramState& mod)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint |
                           Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      mod_(mod) {
    setObjectName("frmQuorpMain");
    setWindowTitle("Quorp");
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);

    picTheQuorp = new QLabel(this);
    picTheQuorp->setObjectName("picTheQuorp");
    picTheQuorp->setAccessibleName("The Quorp");
    picTheQuorp->setGeometry(0, 0, 81, 56); // 1215 x 840 twips
    picTheQuorp->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    picTheQuorp->hide();

    lblthought = new QLabel(this);
    lblthought->setObjectName("lblthought");
    lblthought->setAccessibleName("The word being spoken");
    lblthought->setGeometry(0, 56, 81, 17); // 1215 x 255 twips
    lblthought->setAlignment(Qt::AlignCenter);
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(9.75);
    font.setBold(true);
    lblthought->setFont(font);
    lblthought->setStyleSheet(QStringLiteral("color: white; background: black;"));

    timRandomPhrase = new QTimer(this);
    timRandomPhrase->setObjectName("timRandomPhrase");
    timRandomPhrase->setInterval(100);
    connect(timRandomPhrase, &QTimer::timeout, this, [this] {
        if (onTick_) onTick_();
    });
    timRandomPhrase->start();

    hideGrace_ = new QTimer(this);
    hideGrace_->setSingleShot(true);
    hideGrace_->setInterval(HideGraceMs);
    connect(hideGrace_, &QTimer::timeout, this, &frmQuorpMain::hideCharacter);

    buildMenu();
}

void frmQuorpMain::buildMenu() {
    mpopupsys = new QMenu(this);
    mpopupsys->setObjectName("mpopupsys");
    for (const TrayMenuRow& row : TrayMenu) {
        QAction* action =
            row.entry ? mpopupsys->addAction(QString::fromLatin1(row.caption)) : mpopupsys->addSeparator();
        action->setObjectName(QString::fromLatin1(row.objectName));
        if (row.entry) entries_[static_cast<std::size_t>(*row.entry)] = action;
    }
}

QAction* frmQuorpMain::action(MenuEntry entry) const {
    const auto index = static_cast<std::size_t>(entry);
    if (index >= entries_.size() || entries_[index] == nullptr)
        throw std::invalid_argument("no tray menu entry " + std::to_string(index));
    return entries_[index];
}

void frmQuorpMain::setMenuHandler(MenuEntry entry, std::function<void()> handler) {
    QAction* found = action(entry);
    disconnect(found, &QAction::triggered, nullptr, nullptr);
    connect(found, &QAction::triggered, this, [handler = std::move(handler)] { handler(); });
}

bool frmQuorpMain::chooseEntry(MenuEntry entry) {
    QAction* chosen = action(entry);
    if (!chosen->isEnabled()) return false;
    QTimer::singleShot(0, chosen, &QAction::trigger);
    return true;
}

void frmQuorpMain::setGeometryTwips(const TwipsRect& rect) {
    twips_ = rect;
    hideGrace_->stop();
    const int width = static_cast<int>(std::lround(rect.width / TwipsPerPixel));
    const int height = static_cast<int>(std::lround(rect.height / TwipsPerPixel));
    if (width <= 0 || height <= 0) {
        hide(); // X has no windows of zero size: a hidden window stands in for one
        return;
    }
    setGeometry(static_cast<int>(std::lround(rect.left / TwipsPerPixel)),
                static_cast<int>(std::lround(rect.top / TwipsPerPixel)), width, height);
    if (!isVisible()) show();
}

void frmQuorpMain::clearCaption() {
    lblthought->clear();
}

void frmQuorpMain::showVoiceError() {
    setGeometryTwips({0, 0, 1237, 892});
    picTheQuorp->setGeometry(0, 0, 82, 59);
    picTheQuorp->setPixmap(QPixmap::fromImage(sickPicture_));
    picTheQuorp->show();
    raise();
}

void frmQuorpMain::showAndRepaint() {
    if (isVisible()) repaint();
}

void frmQuorpMain::hideCharacter() {
    setGeometryTwips({-10, -10, 0, 0});
}

void frmQuorpMain::hideCharacterAfterGrace() {
    if (isVisible())
        hideGrace_->start();
    else
        hideCharacter();
}

void frmQuorpMain::moveToOrigin() {
    TwipsRect rect = twips_;
    rect.left = 0;
    rect.top = 0;
    setGeometryTwips(rect);
}

void ShowAlreadyRunning() {
    QMessageBox box(QMessageBox::Information, QStringLiteral("Already running!"),
                    QStringLiteral("The Quorp is already running!"), QMessageBox::Ok);
    box.setObjectName("msgAlreadyRunning");
    box.exec();
}

void frmQuorpMain::loadFrames() {
    picTheQuorp->clear();
    if (animator_) animator_->LoadFrames();
}

void frmQuorpMain::bringToForeground() {
    if (isVisible()) raise();
}

void frmQuorpMain::setSchedulerEnabled(bool enabled) {
    if (enabled)
        timRandomPhrase->start();
    else
        timRandomPhrase->stop();
}

// A modal dialog runs an event loop of its own, with its owner's code waiting under it on the stack (often
// with the dialog itself as a local there). Shutting down may happen inside that loop (a signal, the end of
// the session) and lets events run while the goodbye is said; a window deleted then would take the dialog
// out from under the code waiting for it. So every modal dialog is ended first (its exec() returns once
// the events running now are over), the other windows are closed but kept, and all of them are deleted
// only after the event loop has ended (quit).
void frmQuorpMain::closeToolWindows() {
    // First, before any window's close handler closes others of its own.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window != this) keepUntilQuit(window);
    for (int left = 64; left > 0; --left) { // a dialog that will not close is hidden below
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr) break;
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
        if (modal->isVisible()) modal->hide();
    }
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window != this && window != mpopupsys && window->isVisible()) window->close();
}

void frmQuorpMain::keepUntilQuit(QWidget* window) {
    if (!window->testAttribute(Qt::WA_DeleteOnClose)) return;
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    closedWindows_.emplace_back(window);
}

void frmQuorpMain::quit() {
    timRandomPhrase->stop();
    QCoreApplication::quit();
    // Deleted once every event loop has returned (when exec() ends), never inside a dialog's loop.
    for (const QPointer<QWidget>& window : closedWindows_)
        if (window) window->deleteLater();
    closedWindows_.clear();
}

void frmQuorpMain::setMayInterrupt(bool mayInterrupt) {
    mod_.MayInterrupt = mayInterrupt;
}

void frmQuorpMain::setBackColor(std::uint32_t colour) {
    if (animator_) animator_->setBackColor(colour);
}

void frmQuorpMain::clearOpacity() {
    setWindowOpacity(1.0);
}

void frmQuorpMain::setOpacity(int alpha) {
    setWindowOpacity(std::clamp(alpha, 0, 255) / 255.0);
}

void frmQuorpMain::setSecuritySwitches(const settings::SecuritySwitches& switches) {
    action(MenuEntry::Exit)->setEnabled(switches.exit);
    action(MenuEntry::Phrases)->setEnabled(switches.phraseEdit);
    action(MenuEntry::ControlPanel)->setEnabled(switches.panel);
    action(MenuEntry::Games)->setEnabled(switches.games);
    action(MenuEntry::Psychic)->setEnabled(switches.games);
}

void frmQuorpMain::onStartStream() {
    if (animator_) animator_->onStartStream();
}
void frmQuorpMain::onWord(int characterPosition, int length) {
    if (animator_) animator_->onWord(characterPosition, length);
}
void frmQuorpMain::onPhoneme(int phoneId) {
    if (animator_) animator_->onPhoneme(phoneId);
    // Every utterance's phonemes are collected; the markup editor shows them while it converts a text.
    if (speech::CapturePhoneme(phoneId, mod_.CapturedPhonemes, mod_.PhonemeCapture) && onPhonemesCaptured_)
        onPhonemesCaptured_(mod_.CapturedPhonemes);
}
void frmQuorpMain::onViseme(int visemeId) {
    if (animator_) animator_->onViseme(visemeId);
}
void frmQuorpMain::onEndStream() {
    if (animator_)
        animator_->onEndStream();
    else
        hideCharacterAfterGrace();
}

void frmQuorpMain::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && picTheQuorp->isVisible() &&
        picTheQuorp->geometry().contains(event->position().toPoint()) && onPictureClick_)
        onPictureClick_();
}

} // namespace quorp::core
