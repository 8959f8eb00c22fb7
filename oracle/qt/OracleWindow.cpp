/*
 * Builds and runs the oracle window. The constructor lays out the red ask label, the question box
 * and CLOSE over the background picture, and puts the sample question in the box, all selected.
 * The window filters events from the label, the box and the box's viewport. A released left click
 * on the label, or Enter in the box, calls Submit. Submit gets a Submission from PsychicOracle,
 * updates the box and hands the text to the psychic callback. Enter makes the box read-only; any
 * other key, or a press in the box, makes it editable again.
 */
#include "oracle/qt/OracleWindow.h"
#include "platform/qt/WindowFit.h"

#include "art/ArtCatalogue.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTextCursor>

namespace quorp::oracle {

namespace {
// The window's size, and its smallest height on a small screen: the question box and "CLOSE" still show.
constexpr int Width = 480, Height = 400, MinHeight = 240;
} // namespace

OracleWindow::OracleWindow(Parts parts, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      oracle_(parts.oracle), psychic_(std::move(parts.psychic)) {
    setObjectName(QStringLiteral(
        "frmpsychic")); // the oracle window's control name, as tests and screen readers know it
    setWindowTitle(QString::fromLatin1(WindowCaption));
    setAccessibleName(QString::fromLatin1(WindowCaption));
    // Closing deletes the window, which is why Submit checks with a QPointer before touching it
    // after the answer is said.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(Width, Height);
    // The width stays at Width, while the height may shrink to MinHeight.
    setMinimumSize(Width, MinHeight);
    // The picture may come back null, in which case paintEvent fills the window with a solid
    // colour.
    background_ = art::picture(QStringLiteral("psychicback"));

    const QString ask = QString::fromLatin1(AskCaption);
    lblask = new QLabel(ask, this);
    lblask->setObjectName(QStringLiteral("lblask"));
    lblask->setAccessibleName(ask);
    lblask->setGeometry(16, 10, Width - 32, 64);
    lblask->setWordWrap(true);
    lblask->setAlignment(Qt::AlignCenter);
    lblask->setAttribute(Qt::WA_TranslucentBackground);
    lblask->setCursor(Qt::PointingHandCursor);
    lblask->setStyleSheet(QStringLiteral("QLabel { color: #ff2020; background: transparent; }"));
    QFont askFont = lblask->font();
    askFont.setBold(true);
    askFont.setPointSizeF(11);
    lblask->setFont(askFont);
    lblask->installEventFilter(this);

    txtask = new QPlainTextEdit(this);
    txtask->setObjectName(QStringLiteral("txtask"));
    txtask->setAccessibleName(QStringLiteral("Your question"));
    txtask->setGeometry(40, 84, Width - 80, 96);
    QFont questionFont = txtask->font();
    questionFont.setPointSizeF(15);
    txtask->setFont(questionFont);
    txtask->setTabChangesFocus(true);
    txtask->setPlainText(
        QString::fromLatin1(SampleQuestion).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    txtask->installEventFilter(this);
    // Mouse presses in a plain text edit arrive at its viewport rather than the edit, so the
    // viewport is filtered on its own.
    askViewport_ = txtask->viewport();
    askViewport_->installEventFilter(this);

    cmdclose = new QPushButton(QString::fromLatin1(CloseCaption), this);
    cmdclose->setObjectName(QStringLiteral("cmdclose"));
    cmdclose->setAccessibleName(QString::fromLatin1(CloseCaption));
    cmdclose->setGeometry(Width - 110, Height - 42, 94, 30); // kept at the bottom right by resizeEvent
    connect(cmdclose, &QPushButton::clicked, this, &QWidget::close);

    ui::fitAndPlace(this);
    // With the sample all selected, the first key typed replaces it.
    selectWholeQuestion();
    txtask->setFocus();
}

void OracleWindow::selectWholeQuestion() {
    QTextCursor cursor = txtask->textCursor();
    cursor.movePosition(QTextCursor::Start);
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    txtask->setTextCursor(cursor);
}

void OracleWindow::Submit() {
    const Submission submission = oracle_.Submit(txtask->toPlainText().toStdString());
    QPointer<OracleWindow> alive(this); // the window may be closed while the answer is being said
    if (submission.emptyTheBox) {
        if (psychic_) psychic_(submission.say);
        if (alive) txtask->clear();
        return;
    }
    // Selection comes before the call, so nothing touches the window after psychic_ returns in
    // this branch.
    selectWholeQuestion();
    if (psychic_) psychic_(submission.say);
}

void OracleWindow::resizeEvent(QResizeEvent*) {
    // Keeps CLOSE 110 pixels from the right edge and 42 from the bottom, matching where the
    // constructor placed it.
    cmdclose->move(width() - 110, height() - 42);
}

void OracleWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (background_.isNull())
        painter.fillRect(rect(), QColor(0x1a, 0x10, 0x30));
    else
        painter.drawImage(rect(), background_);
}

bool OracleWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lblask && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        Submit();
        // Consumed, so the label itself does nothing more with the release.
        return true;
    }
    if (watched == txtask && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter submits and adds no line break: the box takes no text while it is handled.
            txtask->setReadOnly(true);
            Submit();
            // Returning true keeps the key from the box, so no line break is added.
            return true;
        }
        // Any other key makes the box editable again after an Enter.
        txtask->setReadOnly(false);
    }
    // A press in the box also ends the read-only state left by Enter.
    if (watched == askViewport_ && event->type() == QEvent::MouseButtonPress) txtask->setReadOnly(false);
    return QWidget::eventFilter(watched, event);
}

} // namespace quorp::oracle
