/*
 * Offers a fixed-size tool window for building one markup phrase from English text, optional
 * phonemes, and emphasis, spelling, volume, rate and pitch settings. The window speaks and inserts
 * through the callbacks and the capture flag in its parts. Convert to Phonemes raises
 * phonemeCapture and speaks the English text, and showPhonemes puts captured phonemes into the
 * phoneme box. Test builds a phrase from the current choices with BuildMarkupPhrase and speaks it,
 * and OK inserts the last tested phrase and closes. Closing and destroying the window both lower
 * phonemeCapture again.
 */
#include "speech/qt/MarkupEditorWindow.h"
#include "platform/qt/Accessible.h"
#include "platform/qt/Utf8.h"
#include "platform/qt/WindowFit.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

namespace quorp::speech {

namespace {

// Shown in red, with word wrap, at the top of the window.
constexpr const char* Notes =
    "NOTES: Advanced XML tags are only compatible with Microsoft Voices.  Incorrect phoneme edits will "
    "make the quorp \"sick\".  Click on the sick quorp and try again.";

QSlider* slider(QWidget* parent, const char* name, const char* what, int maximum, int start) {
    auto* s = ui::named(new QSlider(Qt::Horizontal, parent), name, QString::fromLatin1(what));
    // Values run from 0 to maximum: the volume and rate sliders use 10 and the pitch slider uses
    // 50, each starting halfway.
    s->setRange(0, maximum);
    s->setValue(start);
    s->setTickPosition(QSlider::TicksBelow);
    // The pitch slider has a tick every 5 and the others every 1. PageUp and PageDown move one
    // step.
    s->setTickInterval(maximum > 10 ? 5 : 1);
    s->setPageStep(1);
    return s;
}

} // namespace

// A tool window of its owner (the phrase editor): over it, without a taskbar entry of its own, fixed in size.
MarkupEditorWindow::MarkupEditorWindow(Parts parts, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      p_(std::move(parts)) {
    setObjectName(QStringLiteral(
        "frmQuorpXML")); // the markup editor's control name, as tests and screen readers know it
    setWindowTitle(QStringLiteral("Advanced (XML)"));
    setAccessibleName(windowTitle());
    // Closing deletes the window, so a closed editor is never shown again.
    setAttribute(Qt::WA_DeleteOnClose);

    lblnotes =
        ui::named(new QLabel(QString::fromLatin1(Notes), this), "lblnotes", QString::fromLatin1(Notes));
    lblnotes->setWordWrap(true);
    lblnotes->setStyleSheet(QStringLiteral("color: red;"));

    lbleng = ui::named(new QLabel(QStringLiteral("Caption Text (English Text)"), this), "lbleng",
                       QStringLiteral("Caption Text (English Text)"));
    txteng = ui::named(new QLineEdit(this), "txteng", QStringLiteral("Caption Text (English Text)"));
    lbleng->setBuddy(txteng);
    lblphonemes =
        ui::named(new QLabel(QStringLiteral("Phonemes:"), this), "lblphonemes", QStringLiteral("Phonemes:"));
    txtphonemes = ui::named(new QPlainTextEdit(this), "txtphonemes", QStringLiteral("Phonemes:"));
    // Tab moves focus on instead of typing a tab character; the box is four lines high.
    txtphonemes->setTabChangesFocus(true);
    txtphonemes->setFixedHeight(txtphonemes->fontMetrics().lineSpacing() * 4);
    lblphonemes->setBuddy(txtphonemes);
    cmdphonemes = ui::button(this, "cmdphonemes", "Convert to Phonemes");

    chkphonemes = ui::checkBox(this, "chkphonemes", "Use Phonemes");
    chkemph = ui::checkBox(this, "chkemph", "Use Emphasis");
    chkspell = ui::checkBox(this, "chkspell", "Spell Only");
    chkvol = ui::checkBox(this, "chkvol", "Custom Volume");
    sldvolume = slider(this, "sldvolume", "Custom Volume", 10, 5);
    chkrate = ui::checkBox(this, "chkrate", "Custom Speech Rate");
    sldrate = slider(this, "sldrate", "Custom Speech Rate", 10, 5);
    chkpitch = ui::checkBox(this, "chkpitch", "Custom Pitch");
    sldpitch = slider(this, "sldpitch", "Custom Pitch", 50, 25);

    cmdtest = ui::button(this, "cmdtest", "Test (Preview)");
    cmdOk = ui::button(this, "cmdOk", "OK");
    cmdCancel = ui::button(this, "cmdCancel", "Cancel");
    cmdOk->setDefault(true);

    auto* options = new QGridLayout;
    options->addWidget(chkphonemes, 0, 0);
    options->addWidget(chkemph, 1, 0);
    options->addWidget(chkspell, 2, 0);
    options->addWidget(chkvol, 3, 0);
    options->addWidget(sldvolume, 3, 1);
    options->addWidget(chkrate, 4, 0);
    options->addWidget(sldrate, 4, 1);
    options->addWidget(chkpitch, 5, 0);
    options->addWidget(sldpitch, 5, 1);
    options->setColumnStretch(1, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdtest);
    buttons->addStretch(1);
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblnotes);
    layout->addWidget(lbleng);
    layout->addWidget(txteng);
    layout->addWidget(lblphonemes);
    layout->addWidget(txtphonemes);
    layout->addWidget(cmdphonemes, 0, Qt::AlignLeft);
    layout->addLayout(options);
    layout->addLayout(buttons);
    setMinimumWidth(420);

    connect(cmdphonemes, &QPushButton::clicked, this, &MarkupEditorWindow::convertToPhonemes);
    connect(cmdtest, &QPushButton::clicked, this, &MarkupEditorWindow::test);
    connect(cmdOk, &QPushButton::clicked, this, &MarkupEditorWindow::ok);
    // Cancel goes through close, so closeEvent lowers phonemeCapture and the window is deleted
    // without inserting anything.
    connect(cmdCancel, &QPushButton::clicked, this, &QWidget::close);
    // Spelling letter by letter leaves no room for a pronunciation of its own. The rules follow the boxes'
    // state, however it changes: a click, a key, or a screen reader's toggle.
    connect(chkspell, &QCheckBox::toggled, this, [this](bool ticked) {
        // Ticking Spell Only clears and disables Use Phonemes. Unticking it enables the box again
        // but leaves it unticked.
        if (ticked) chkphonemes->setChecked(false);
        chkphonemes->setEnabled(!ticked);
    });
    // Each slider's enabled state follows its box's checked state whenever the box toggles.
    for (auto [box, value] : {std::pair{chkvol, sldvolume}, {chkrate, sldrate}, {chkpitch, sldpitch}})
        connect(box, &QCheckBox::toggled, value, &QSlider::setEnabled);

    ui::fitAndPlace(this, parent);
}

MarkupEditorWindow::~MarkupEditorWindow() {
    // Lowered here as well as in closeEvent, so destruction without a close event still ends
    // capture.
    p_.phonemeCapture = false;
}

void MarkupEditorWindow::showPhonemes(const std::string& captured) {
    // Replaces whatever the phoneme box held.
    txtphonemes->setPlainText(ui::toQt(captured));
}

void MarkupEditorWindow::closeEvent(QCloseEvent* event) {
    // Accepting lets the close go ahead, and the window is then deleted.
    p_.phonemeCapture = false;
    event->accept();
}

void MarkupEditorWindow::convertToPhonemes() {
    // Raised before speaking, so the flag is already set while the English text is spoken. Testing
    // and closing lower it.
    p_.phonemeCapture = true;
    p_.speak(ui::toUtf8(txteng->text()));
}

MarkupChoices MarkupEditorWindow::choices() const {
    MarkupChoices c;
    c.english = ui::toUtf8(txteng->text());
    c.phonemes = ui::toUtf8(txtphonemes->toPlainText());
    c.usePhonemes = chkphonemes->isChecked();
    c.emphasis = chkemph->isChecked();
    c.spellOnly = chkspell->isChecked();
    // A slider's value is only taken when its box is ticked; otherwise that choice keeps its
    // default.
    if (chkvol->isChecked()) c.volume = sldvolume->value();
    if (chkrate->isChecked()) c.rate = sldrate->value();
    if (chkpitch->isChecked()) c.pitch = sldpitch->value();
    return c;
}

void MarkupEditorWindow::test() {
    // Lowered so the preview is not taken as a phoneme capture. The phrase is kept for OK.
    p_.phonemeCapture = false;
    testPhrase_ = BuildMarkupPhrase(choices());
    p_.speak(testPhrase_);
}

void MarkupEditorWindow::ok() {
    // OK inserts the last tested phrase, not the current settings. With no test yet, or a phrase
    // of only spaces, it shows a notice and the window stays open.
    if (testPhrase_.find_first_not_of(' ') == std::string::npos) {
        QMessageBox box(QMessageBox::Information, QString::fromLatin1(NothingTestedTitle),
                        QString::fromLatin1(NothingTestedText), QMessageBox::Ok, this);
        box.setObjectName(QStringLiteral("msgNothingTested"));
        box.exec();
        return;
    }
    // Skipped when no insert callback was given; the window closes either way.
    if (p_.insertText) p_.insertText(ui::toQt(testPhrase_));
    close();
}

} // namespace quorp::speech
