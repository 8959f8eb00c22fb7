/*
 * Builds the Say it window and connects its buttons, address box and text box to the reading,
 * fetching and pasting actions. The constructor lays out the browser group (address row and five
 * filter boxes) above the text box and the button row, then connects each control. Go normalises
 * the typed address, fetches through a WebReader with the boxes' choices and shows the page's
 * text, reading it aloud when the outcome is Read. Read, StopReading and Clear share the interrupt
 * override and the speak callback: Read clears the flag before speaking, while the other two set
 * it first. Both paste paths pass the text through BoundedText before it reaches the box.
 */
#include "reader/qt/frmQuorpSpeak.h"
#include "platform/qt/Accessible.h"
#include "platform/qt/Utf8.h"
#include "platform/qt/WindowFit.h"
#include "text/TextEdits.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTextCursor>
#include <QVBoxLayout>

namespace quorp::reader {

namespace {

// Turns off auto-default, so focusing a button does not make it the window's default button.
QPushButton* button(QWidget* parent, const char* name, const QString& caption) {
    auto* control = ui::button(parent, name, caption);
    control->setAutoDefault(false);
    return control;
}

// Every filter box starts ticked, which matches the all-true defaults of FilterChoices.
QCheckBox* tickedBox(QWidget* parent, const char* name, const QString& caption) {
    auto* control = ui::checkBox(parent, name, caption);
    control->setChecked(true);
    return control;
}

// Pasted or dropped text, bounded as a page's text is: a text box lays out a very long text or line slowly
// enough to freeze the window (15 MiB took minutes), so what is shown and read of it is kept short, with a
// last line saying what was left out.
QString boundedPaste(const QString& text) {
    // The text goes to UTF-8 because BoundedText counts its limits in bytes, then back to a
    // QString for the box.
    return ui::toQt(BoundedText(ui::toUtf8(text), "pasted text"));
}

class TextToRead final : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;

protected:
    // Replaces the base handler completely. Text data is bounded and inserted at the cursor,
    // replacing any selection. Data without text, or any data while the box is read-only, is
    // dropped without calling the base class.
    void insertFromMimeData(const QMimeData* source) override {
        if (source->hasText() && !isReadOnly()) {
            textCursor().insertText(boundedPaste(source->text()));
            ensureCursorVisible();
        }
    }
};

// A text box shows a line break where the page had a carriage return and a line feed, or either alone.
QString boxText(const std::string& text) {
    QString shown = ui::toQt(text);
    // The pair is replaced first so it becomes one line feed. Replacing lone '\r' first would turn
    // each "\r\n" into two breaks. For example, "a\r\nb\rc" shows as "a\nb\nc".
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

} // namespace

std::string ClipboardText() {
    return ui::toUtf8(QGuiApplication::clipboard()->text());
}

// net_ is held by reference, so the fetcher must outlive the window.
frmQuorpSpeak::frmQuorpSpeak(Parts parts, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      interrupt_(parts.MayInterrupt), speakForSayIt_(std::move(parts.SpeakForSayIt)),
      openUrl_(std::move(parts.openUrl)), net_(parts.net) {
    setObjectName(QStringLiteral("frmQuorpSpeak"));
    setWindowTitle(QStringLiteral("Say it!"));
    setAccessibleName(QStringLiteral("Say it!"));
    // The window deletes itself when closed, which is why Read and Go check a QPointer after their
    // blocking calls.
    setAttribute(Qt::WA_DeleteOnClose);

    frmbrwse = ui::named(new QGroupBox(QStringLiteral("Quorp Browser (Text browser)"), this), "frmbrwse",
                         QStringLiteral("Quorp Browser (Text browser)"));
    lblurl = ui::named(new QLabel(QStringLiteral("URL:"), frmbrwse), "lblurl", QStringLiteral("URL:"));
    txturl = ui::named(new QLineEdit(frmbrwse), "txturl", QStringLiteral("URL:"));
    lblurl->setBuddy(txturl);
    // The event filter selects the whole address on each mouse release in this box.
    txturl->installEventFilter(this);
    cmdret = button(frmbrwse, "cmdret", QStringLiteral("GO!"));
    cmdbrwse = button(frmbrwse, "cmdbrwse", QStringLiteral("Browse"));
    chkstrhtml = tickedBox(frmbrwse, "chkstrhtml", QStringLiteral("Parse HTML?"));
    chkremtitle = tickedBox(frmbrwse, "chkremtitle", QStringLiteral("Parse Title?"));
    chkremcss = tickedBox(frmbrwse, "chkremcss", QStringLiteral("Parse CSS?"));
    chkremforms = tickedBox(frmbrwse, "chkremforms", QStringLiteral("Parse Forms?"));
    chkremjava = tickedBox(frmbrwse, "chkremjava", QStringLiteral("Parse JavaScript?"));

    auto* addressRow = new QHBoxLayout;
    addressRow->addWidget(lblurl);
    addressRow->addWidget(txturl, 1);
    addressRow->addWidget(cmdret);
    addressRow->addWidget(cmdbrwse);
    auto* boxesRow = new QHBoxLayout;
    for (QCheckBox* box : {chkstrhtml, chkremtitle, chkremcss, chkremforms, chkremjava})
        boxesRow->addWidget(box);
    boxesRow->addStretch(1);
    auto* browser = new QVBoxLayout(frmbrwse);
    browser->addLayout(addressRow);
    browser->addLayout(boxesRow);

    txtspeak = ui::named(new TextToRead(this), "txtspeak", QStringLiteral("Text to read"));
    txtspeak->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtspeak->setTabChangesFocus(true); // the keyboard can leave the box
    txtspeak->setPlainText(QStringLiteral("Type or paste text here.\n"));
    txtspeak->setMinimumSize(520, 220);
    // The event filter turns Return and Enter in this box into Read.
    txtspeak->installEventFilter(this);

    cmdspeak = button(this, "cmdspeak", QStringLiteral("Read"));
    cmdstop = button(this, "cmdstop", QStringLiteral("Stop"));
    cmdPaste = button(this, "cmdPaste", QStringLiteral("Paste"));
    cmdclear = button(this, "cmdclear", QStringLiteral("Clear"));
    cmdclose = button(this, "cmdclose", QStringLiteral("Close"));
    auto* buttons = new QHBoxLayout;
    for (QPushButton* each : {cmdspeak, cmdstop, cmdPaste, cmdclear, cmdclose})
        buttons->addWidget(each);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frmbrwse);
    layout->addWidget(txtspeak, 1);
    layout->addLayout(buttons);

    connect(cmdspeak, &QPushButton::clicked, this, &frmQuorpSpeak::Read);
    connect(cmdstop, &QPushButton::clicked, this, &frmQuorpSpeak::StopReading);
    connect(cmdPaste, &QPushButton::clicked, this, &frmQuorpSpeak::Paste);
    connect(cmdclear, &QPushButton::clicked, this, &frmQuorpSpeak::Clear);
    connect(cmdclose, &QPushButton::clicked, this, &QWidget::close);
    connect(cmdret, &QPushButton::clicked, this, &frmQuorpSpeak::Go);
    connect(txturl, &QLineEdit::returnPressed, this, &frmQuorpSpeak::Go);
    connect(cmdbrwse, &QPushButton::clicked, this, &frmQuorpSpeak::Browse);

    ui::fitAndPlace(this);

    // With the placeholder selected, the first typing replaces it.
    txtspeak->selectAll();
    txtspeak->setFocus();
}

// The braces fill FilterChoices by position, so this order must follow its fields: html, title,
// css, forms, javascript.
FilterChoices frmQuorpSpeak::filterChoices() const {
    return {chkstrhtml->isChecked(), chkremtitle->isChecked(), chkremcss->isChecked(),
            chkremforms->isChecked(), chkremjava->isChecked()};
}

// Clears the interrupt flag so this reading is not cut short. speakForSayIt_ returns only once the
// text has been said, and the window may close before then.
void frmQuorpSpeak::Read() {
    interrupt_.set(false);
    const QPointer<frmQuorpSpeak> self(this);
    speakForSayIt_(ui::toUtf8(txtspeak->toPlainText()));
    if (!self) return; // closed while it read
    // Reselects the text, so typing next replaces what was just read.
    txtspeak->selectAll();
    txtspeak->setFocus();
}

// Sets the flag, then speaks an empty text through the callback, which cuts in on the speech in
// progress.
void frmQuorpSpeak::StopReading() {
    interrupt_.set(true);
    speakForSayIt_("");
}

// Empties the box first, then stops the speech as StopReading does, but speaks a single blank
// instead of an empty text.
void frmQuorpSpeak::Clear() {
    txtspeak->clear();
    interrupt_.set(true);
    speakForSayIt_(" ");
}

// Appends at the end whatever the cursor or selection is, unlike a keyboard paste, which goes
// through TextToRead and replaces the selection.
void frmQuorpSpeak::Paste() {
    QTextCursor end = txtspeak->textCursor();
    end.movePosition(QTextCursor::End);
    end.insertText(boundedPaste(QGuiApplication::clipboard()->text()));
}

void frmQuorpSpeak::Browse() {
    openUrl_("http://" + std::string(text::TrimBlanks(ui::toUtf8(txturl->text()))));
}

void frmQuorpSpeak::Go() {
    const WebAddress address = NormaliseAddress(ui::toUtf8(txturl->text()));
    txturl->setText(ui::toQt(address.address));
    // The choices are read once before the fetch, so ticking boxes while the page comes does not
    // change this fetch.
    const FilterChoices choices = filterChoices();
    const QPointer<frmQuorpSpeak> self(this);
    WebReader reader(net_); // on the stack: the window may close while the page comes
    const WebPage page = reader.Fetch(address, choices);
    // An Ignored outcome leaves the text box as it was. Every other outcome replaces the box's
    // text, and only Read also starts reading.
    if (!self || page.outcome == WebPage::Outcome::Ignored) return;
    txtspeak->setPlainText(boxText(page.text));
    if (page.outcome == WebPage::Outcome::Read) Read();
}

bool frmQuorpSpeak::eventFilter(QObject* watched, QEvent* event) {
    if (watched == txturl && event->type() == QEvent::MouseButtonRelease) {
        txturl->selectAll(); // a click takes the whole address, ready to be typed over
        // Returning false lets the line edit handle the release as well.
        return false;
    }
    // Only Return and Enter are taken here; every other key reaches the box.
    if (watched == txtspeak && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Read(); // Enter reads, whatever modifier is held, and adds no line break
            return true;
        }
    }
    // All other events go to the base filter, which lets them through.
    return QWidget::eventFilter(watched, event);
}

} // namespace quorp::reader
