/*
 * Edits the phrase book in a window. The category combo picks a PhraseList of p_.book, whose texts
 * fill the list widget row for row, and picking a row copies its text into the edit box. Add,
 * modify and remove pass the list, the box's text and the selected row to AddPhrase, ModifyPhrase
 * and RemovePhrase together with p_.state, and RefreshPhraseList then redraws and reselects.
 * Import appends a file's phrases through ImportPhrases while random phrases are off. Save copies
 * the phrase file to the backup and then calls SavePhrases, with the scheduler paused.
 */
#include "phrases/qt/frmQuorpPhrases.h"

#include "core/ErrorLog.h"
#include "core/ProgramState.h"
#include "phrases/PhraseFile.h"
#include "phrases/PhraseImport.h"
#include "platform/posix/AtomicFile.h"
#include "platform/qt/Accessible.h"
#include "platform/qt/Utf8.h"
#include "platform/qt/WindowFit.h"
#include "speech/qt/MarkupEditorWindow.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace quorp::phrases {

namespace {

// The file dialog's entries: the descriptions of the filter, whose patterns stand in their brackets.
QStringList nameFilters() {
    // ImportFilter alternates descriptions and patterns between bars, so its six parts give three
    // entries from the even indexes, such as "Comma Delimited File (*.csv)"; Qt takes each entry's
    // pattern from its brackets.
    const QStringList parts = ui::toQt(ImportFilter).split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i < parts.size(); i += 2)
        filters << parts[i];
    return filters;
}

// Switches the random phrases off while an import runs, and back to what they were however it ends.
class RandomPhrasesOff {
public:
    // Saves the current value before setting "OFF"; the destructor puts it back on every way out
    // of import, early returns and exceptions included.
    explicit RandomPhrasesOff(std::string& quorpOn) : quorpOn_(quorpOn), was_(quorpOn) { quorpOn_ = "OFF"; }
    ~RandomPhrasesOff() { quorpOn_ = was_; }
    // Not copyable, because a copy would put the saved value back a second time.
    RandomPhrasesOff(const RandomPhrasesOff&) = delete;
    RandomPhrasesOff& operator=(const RandomPhrasesOff&) = delete;

private:
    std::string& quorpOn_;
    std::string was_;
};

} // namespace

frmQuorpPhrases::frmQuorpPhrases(Parts parts, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      p_(std::move(parts)) {
    setObjectName(QStringLiteral("frmQuorpPhrases"));
    setWindowTitle(QStringLiteral("Quorp Phrases"));
    setAccessibleName(windowTitle());
    // Qt deletes the window once its close event is accepted.
    setAttribute(Qt::WA_DeleteOnClose);
    ui::installListAccessibility();

    fraphrases = ui::named(new QGroupBox(QStringLiteral("Edit Phrases"), this), "fraphrases",
                           QStringLiteral("Edit Phrases"));
    lblcat = ui::named(new QLabel(QStringLiteral("Phrase Catagory:"), fraphrases), "lblcat",
                       QStringLiteral("Phrase Catagory:"));
    cmbcat = ui::named(new QComboBox(fraphrases), "cmbcat", QStringLiteral("Phrase Catagory:"));
    // Ties the label to the combo box, whose accessible name repeats the label's text.
    lblcat->setBuddy(cmbcat);
    lblphrases = ui::named(new QLabel(QStringLiteral("Phrases:"), fraphrases), "lblphrases",
                           QStringLiteral("Phrases:"));
    lblphrasecount = ui::named(new QLabel(fraphrases), "lblphrasecount", QStringLiteral("Number of phrases"));
    lstphrases = ui::named(new QListWidget(fraphrases), "lstphrases", QStringLiteral("Phrases:"));
    lstphrases->setSelectionMode(QAbstractItemView::SingleSelection);
    // The rows must keep the list's order, because the selected row is passed as an index to
    // ModifyPhrase and RemovePhrase.
    lstphrases->setSortingEnabled(false);
    lstphrases->setMinimumSize(420, 220);
    txteditphrase = ui::named(new QPlainTextEdit(fraphrases), "txteditphrase", QStringLiteral("Phrase"));
    // Tab moves the focus on instead of going into the phrase.
    txteditphrase->setTabChangesFocus(true);
    txteditphrase->setFixedHeight(txteditphrase->fontMetrics().lineSpacing() * 4);
    cmdaddphrase = ui::button(fraphrases, "cmdaddphrase", "Add Phrase");
    cmdeditphrase = ui::button(fraphrases, "cmdeditphrase", "Modify Phrase");
    cmddelphrase = ui::button(fraphrases, "cmddelphrase", "Remove");
    cmdimport = ui::button(fraphrases, "cmdimport", "Import");
    cmdadv = ui::button(fraphrases, "cmdadv", "Advanced");
    cmdsayedit = ui::button(fraphrases, "cmdsayedit", "Test Phrase");
    cmdsave = ui::button(this, "cmdsave", "Save Phrases and Close");
    cmdCancel = ui::button(this, "cmdCancel", "Cancel");

    auto* category = new QHBoxLayout;
    category->addWidget(lblcat);
    category->addWidget(cmbcat, 1);
    auto* caption = new QHBoxLayout;
    caption->setSpacing(0);
    caption->addWidget(lblphrases);
    caption->addWidget(lblphrasecount);
    caption->addStretch(1);
    auto* editButtons = new QGridLayout;
    editButtons->addWidget(cmdaddphrase, 0, 0);
    editButtons->addWidget(cmdeditphrase, 0, 1);
    editButtons->addWidget(cmddelphrase, 0, 2);
    editButtons->addWidget(cmdimport, 1, 0);
    editButtons->addWidget(cmdadv, 1, 1);
    editButtons->addWidget(cmdsayedit, 1, 2);
    auto* frame = new QVBoxLayout(fraphrases);
    frame->addLayout(category);
    frame->addLayout(caption);
    frame->addWidget(lstphrases, 1);
    frame->addWidget(txteditphrase);
    frame->addLayout(editButtons);
    auto* closing = new QHBoxLayout;
    closing->addStretch(1);
    closing->addWidget(cmdsave);
    closing->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fraphrases, 1);
    layout->addLayout(closing);
    // The window takes its layout's size and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(cmbcat, &QComboBox::currentIndexChanged, this, &frmQuorpPhrases::showCategory);
    connect(lstphrases, &QListWidget::itemSelectionChanged, this, &frmQuorpPhrases::selectEntry);
    // itemClicked is connected too, so clicking the row already selected, which changes no
    // selection, still copies its text into the box again.
    connect(lstphrases, &QListWidget::itemClicked, this, &frmQuorpPhrases::selectEntry);
    connect(cmdaddphrase, &QPushButton::clicked, this, &frmQuorpPhrases::add);
    connect(cmdeditphrase, &QPushButton::clicked, this, &frmQuorpPhrases::modify);
    connect(cmddelphrase, &QPushButton::clicked, this, &frmQuorpPhrases::remove);
    connect(cmdimport, &QPushButton::clicked, this, &frmQuorpPhrases::import);
    connect(cmdadv, &QPushButton::clicked, this, &frmQuorpPhrases::advanced);
    // Speaks the text in the box as it stands, whether it was stored or not.
    connect(cmdsayedit, &QPushButton::clicked, this,
            [this] { p_.speak(ui::toUtf8(txteditphrase->toPlainText())); });
    connect(cmdsave, &QPushButton::clicked, this, &frmQuorpPhrases::save);
    // Cancel only closes the window; closeEvent then runs just as it does after a save.
    connect(cmdCancel, &QPushButton::clicked, this, &QWidget::close);

    // Opening: the greeting of the window, the categories, and the random phrases shown.
    p_.speak("Edit Phrases.");
    {
        // Signals are blocked while filling, or else each addItem and setCurrentText would call
        // showCategory; it is called once below instead.
        const QSignalBlocker filling(cmbcat);
        cmbcat->clear();
        for (const std::string_view name : CategoryNames)
            cmbcat->addItem(ui::toQt(name));
        cmbcat->setCurrentText(ui::toQt(FirstShownCategory));
    }
    showCategory();

    ui::fitAndPlace(this);
}

PhraseList* frmQuorpPhrases::shownList() {
    // Null when CategoryList finds no list for the combo's text.
    return CategoryList(p_.book, ui::toUtf8(cmbcat->currentText()));
}

int frmQuorpPhrases::selectedIndex() const {
    const QList<QListWidgetItem*> selected = lstphrases->selectedItems();
    // The selection mode is single, so the first selected item is the only one; with none
    // selected, the result is -1.
    return selected.isEmpty() ? -1 : lstphrases->row(selected.front());
}

void frmQuorpPhrases::showCategory() {
    // Blocked so that clearing and filling the list do not run selectEntry along the way.
    const QSignalBlocker quiet(lstphrases);
    lstphrases->clear();
    const PhraseList* list = shownList();
    // With no list, the rows stay empty and the count label is left as it was.
    if (list == nullptr) return;
    ui::showValue(lblphrasecount, QStringLiteral("Number of phrases"), ui::toQt(CountText(list->count())));
    for (const std::string& text : list->texts)
        lstphrases->addItem(ui::toQt(text));
}

void frmQuorpPhrases::selectEntry() {
    const int row = selectedIndex();
    if (row < 0) return;
    const QString text = lstphrases->item(row)->text();
    // Only a positive number is stored; otherwise SelectedPhraseNumber keeps its previous value.
    if (const PhraseList* list = shownList())
        if (const int number = LastPhraseNumberOf(*list, ui::toUtf8(text)); number > 0)
            p_.state.SelectedPhraseNumber = number;
    txteditphrase->setPlainText(text);
}

void frmQuorpPhrases::RefreshPhraseList() {
    showCategory();
    // A negative position is raised to 0 before ReselectIndex maps it onto the current number of
    // rows.
    if (p_.state.ReselectPosition < 0) p_.state.ReselectPosition = 0;
    // A negative index leaves no row selected.
    const int index = ReselectIndex(p_.state.ReselectPosition, lstphrases->count());
    if (index >= 0) lstphrases->setCurrentRow(index); // raises Select entry
}

void frmQuorpPhrases::add() {
    PhraseList* list = shownList();
    if (list == nullptr) return;
    // A text with a line break stays in the box to be mended: the phrase file could not hold it.
    if (AddPhrase(*list, ui::toUtf8(txteditphrase->toPlainText()), p_.state) == AddOutcome::NotOneLine)
        return;
    // The box is cleared only once the phrase was taken.
    txteditphrase->clear();
    RefreshPhraseList();
}

void frmQuorpPhrases::modify() {
    PhraseList* list = shownList();
    if (list == nullptr) return;
    // When ModifyPhrase declines, the list and the box are left as they are.
    if (!ModifyPhrase(*list, ui::toUtf8(txteditphrase->toPlainText()), selectedIndex(), p_.state)) return;
    RefreshPhraseList();
}

void frmQuorpPhrases::remove() {
    PhraseList* list = shownList();
    if (list == nullptr) return;
    // Called with -1 when no row is selected; the list is redrawn either way.
    RemovePhrase(*list, selectedIndex(), p_.state);
    RefreshPhraseList();
}

void frmQuorpPhrases::insertAtCaret(const QString& text) {
    // Inserts at the caret, replacing any selected text in the box.
    txteditphrase->textCursor().insertText(text);
}

void frmQuorpPhrases::advanced() {
    // Made once, with this window as its parent, and shown again on later clicks.
    if (!markupEditor_) {
        // The markup editor's phrases are spoken through speakMarkup when one is given, else
        // through speak.
        markupEditor_ =
            new speech::MarkupEditorWindow({p_.phonemeCapture, p_.speakMarkup ? p_.speakMarkup : p_.speak,
                                            [this](const QString& text) { insertAtCaret(text); }},
                                           this);
    }
    markupEditor_->show();
    markupEditor_->raise();
    markupEditor_->activateWindow();
}

void frmQuorpPhrases::import() {
    const RandomPhrasesOff quiet(p_.quorpOn);
    // The character is hidden only when the parts supply a way to do it.
    if (p_.hideCharacter) p_.hideCharacter();

    QFileDialog dialog(this, QStringLiteral("Import"));
    dialog.setObjectName(QStringLiteral("cmdlg"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    const QStringList filters = nameFilters();
    dialog.setNameFilters(filters);
    QString chosen;
    // A cancelled dialog, or one with no file chosen, leaves chosen empty and ends the import
    // below.
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        chosen = dialog.selectedFiles().front();
    if (chosen.trimmed().isEmpty()) return;
    // The entry number counts from 1: "Comma Delimited File (*.csv)" at index 1 gives 2 and reads
    // pairs, and a filter not found gives -1 + 1 = 0, which also reads pairs.
    const ImportFormat format =
        FormatOfFilterEntry(static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1);

    const std::string path = ui::toUtf8(chosen);
    // The last file that added phrases is refused, compared by its UTF-8 path.
    if (path == p_.state.LastImportPath) {
        QMessageBox box(QMessageBox::Information, QStringLiteral("Information!"),
                        QString::fromLatin1(AlreadyImportedText), QMessageBox::Ok, this);
        box.setObjectName(QStringLiteral("msgAlreadyImported"));
        box.exec();
        return;
    }
    ImportReport report;
    try {
        // encodeName gives the bytes the file system uses for the name the dialog returned.
        report =
            ImportPhrases(std::filesystem::path(QFile::encodeName(chosen).toStdString()), format, p_.book);
    } catch (const ImportError& error) {
        // Nothing was taken: the file may be put right and imported again.
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Error!"), ui::toQt(ImportErrorMessage(error)),
                        QMessageBox::Ok, this);
        box.setObjectName(QStringLiteral("msgImportError"));
        box.exec();
        // The log gets the time, source, number and description; the detail goes to the box only.
        core::AppendErrorLog(
            p_.folder / core::ErrorLogFileName,
            core::ErrorLogLine(p_.clock.localNow(), {error.source, error.number, error.description}));
        return;
    }
    // A file counts as imported once phrases of it were added, so that they are never added twice.
    if (report.added > 0) p_.state.LastImportPath = path;
    // Redrawn even when nothing was added.
    RefreshPhraseList();
    // Skipped lines are reported after the list already shows what was added.
    if (!report.skipped.empty()) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Warning!"),
                        ui::toQt(SkippedLinesMessage(report)), QMessageBox::Ok, this);
        box.setObjectName(QStringLiteral("msgImportSkipped"));
        box.exec();
    }
}

void frmQuorpPhrases::save() {
    const std::filesystem::path phraseFile = p_.folder / PhraseFileName;
    const std::filesystem::path backup = p_.folder / PhraseBackupFileName;
    // Paused while the files are written, and resumed before any message on both outcomes.
    p_.setSchedulerEnabled(false);
    QString failure;
    std::error_code error;
    // A phrase file that is not there has nothing to keep: the save goes ahead without a backup.
    const bool there =
        std::filesystem::symlink_status(phraseFile, error).type() != std::filesystem::file_type::not_found;
    // symlink_status does not follow links, so a link counts as there whatever it points to, and
    // so does any status error other than not_found. A failed copy stops the save before
    // SavePhrases, so the phrase file is never replaced without its backup.
    if (there && !platform::copyFileAtomically(phraseFile, backup))
        failure = QStringLiteral("The phrases were not saved: the phrase file could not be copied to %1.")
                      .arg(QFile::decodeName(backup.c_str()));
    else if (!SavePhrases(phraseFile, p_.book))
        failure = QStringLiteral("The phrases were not saved: %1 could not be written.")
                      .arg(QFile::decodeName(phraseFile.c_str()));
    p_.setSchedulerEnabled(true);
    if (!failure.isEmpty()) {
        // Nothing is lost: the file on disk is as it was, and the changes stay on screen to be saved again.
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Error!"),
                        failure +
                            QStringLiteral(" The phrase file is as it was, and your changes are still here."),
                        QMessageBox::Ok, this);
        box.setObjectName(QStringLiteral("msgSaveError"));
        box.exec();
        return;
    }
    // Closing runs closeEvent, which reloads the phrases.
    close();
}

void frmQuorpPhrases::closeEvent(QCloseEvent* event) {
    // The flag limits the editor's closing and the reload to the first close event.
    if (!closed_) {
        closed_ = true;
        if (markupEditor_) markupEditor_->close();
        // Runs after a save and after a cancel alike.
        p_.reloadPhrases();
    }
    event->accept();
}

} // namespace quorp::phrases
