// The phrase editor on its real widgets under Qt's offscreen platform, with recording call-outs in place of
// the character and real files in a folder of the test's own.
#include "phrases/qt/frmQuorpPhrases.h"
#include "phrases/PhraseFile.h"
#include "speech/qt/MarkupEditorWindow.h"
#include "tests/support/FakeClock.h"
#include "tests/support/TempFolder.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace quorp::phrases {
namespace {

namespace fs = std::filesystem;
using Texts = std::vector<std::string>;
// Folder of the import fixtures, from the QUORP_IMPORT_FIXTURES macro.
const fs::path Fixtures = QUORP_IMPORT_FIXTURES;

// What a message box showed, kept after it is answered so the test can check it.
struct BoxSeen {
    QString name, title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// Waits for the next modal window of type T (polling every few ms while the window's own event loop runs)
// and hands it to `answer`.
template <typename T> void whenModalOpens(std::function<void(T*)> answer) {
    // Must be called before the click that opens the modal, since that click does not return until
    // the modal closes. The timer stops and deletes itself at the first match, so each call
    // answers only one window.
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, answer = std::move(answer)] {
        auto* modal = qobject_cast<T*>(QApplication::activeModalWidget());
        if (modal == nullptr) return;
        poll->stop();
        poll->deleteLater();
        answer(modal);
    });
    poll->start();
}

// Answers the next message box with OK, noting what it said.
void answerBox(std::vector<BoxSeen>& seen) {
    // seen is captured by reference, so it must outlive the box; OK is clicked only after the
    // box's contents are recorded.
    whenModalOpens<QMessageBox>([&seen](QMessageBox* box) {
        seen.push_back({box->objectName(), box->windowTitle(), box->text(), box->icon()});
        box->button(QMessageBox::Ok)->click();
    });
}

class PhraseEditorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "phrase_editor_test";
        static char* argv[] = {name, nullptr};
        // One QApplication per process, its argc and argv static because it keeps them.
        if (QApplication::instance() == nullptr) new QApplication(argc, argv);
    }

    // Random phrases hold A twice so the tests can show which of two equal phrases selection and
    // Modify pick.
    PhraseEditorTest() {
        book.greetings.texts = {"Hello!", "Hi."};
        book.randomPhrases.texts = {"A", "B", "A"};
        book.goodbyes.texts = {"Goodbye."};
    }

    // The window changes the fixture's book, state and flags directly, where the tests read them,
    // so a second window sees what the first left. The call-outs record each spoken text with
    // quorpOn's value at that moment, count hides, log each scheduler switch, and on reload count
    // and read the book back from the folder's phrase file.
    frmQuorpPhrases* open() {
        auto* window = new frmQuorpPhrases(
            {book, state, quorpOn, phonemeCapture, folder.path(), clock,
             [this](const std::string& text) {
                 said.push_back(text);
                 quorpOnWhenSaid.push_back(quorpOn);
             },
             [this] { ++hidden; }, [this](bool enabled) { schedulerCalls.push_back(enabled); },
             [this] {
                 ++reloads;
                 LoadPhrases(folder.file(std::string(PhraseFileName)), book, silent);
             }});
        // Tests watch the window through QPointer, which turns null once it is destroyed after
        // closing.
        window->show();
        return window;
    }

    // A missing child is reported as a test failure but still returned as null.
    template <typename T> static T* control(QWidget* window, const char* name) {
        T* found = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    static void click(QWidget* window, const char* name) { control<QPushButton>(window, name)->click(); }
    static Texts entries(QWidget* window) {
        Texts out;
        auto* list = control<QListWidget>(window, "lstphrases");
        for (int i = 0; i < list->count(); ++i)
            out.push_back(list->item(i)->text().toStdString());
        return out;
    }
    // -1 when nothing is selected, else the row of the first selected item.
    static int selected(QWidget* window) {
        auto* list = control<QListWidget>(window, "lstphrases");
        const auto items = list->selectedItems();
        return items.isEmpty() ? -1 : list->row(items.front());
    }
    static std::string editText(QWidget* window) {
        return control<QPlainTextEdit>(window, "txteditphrase")->toPlainText().toStdString();
    }
    // Sets the text directly, without key presses.
    static void type(QWidget* window, const QString& text) {
        control<QPlainTextEdit>(window, "txteditphrase")->setPlainText(text);
    }
    static void showCategory(QWidget* window, const char* name) {
        control<QComboBox>(window, "cmbcat")->setCurrentText(QString::fromLatin1(name));
    }
    // A real mouse click on the row's centre, so the list reacts as to a user's click.
    static void selectEntry(QWidget* window, int row) {
        auto* list = control<QListWidget>(window, "lstphrases");
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(row)).center());
    }
    // Runs the import with the dialog answered: the file chosen with the filter entry (1-based), or
    // cancelled.
    void importChoosing(QWidget* window, const QString& file, int entry) {
        // The dialog's name and filters and quorpOn's value while it is open are recorded first.
        // An empty file cancels the dialog; otherwise entry, counted from 1, picks the filter, so
        // 2 selects the comma-delimited entry.
        whenModalOpens<QFileDialog>([this, file, entry](QFileDialog* dialog) {
            dialogSeen = {dialog->objectName(), dialog->nameFilters()};
            quorpOnInDialog = quorpOn;
            if (file.isEmpty()) {
                dialog->reject();
                return;
            }
            dialog->selectNameFilter(dialog->nameFilters().at(entry - 1));
            dialog->selectFile(file);
            QMetaObject::invokeMethod(dialog, "accept"); // what "Open" does
        });
        // Clicked after the answer is armed, since the click returns only when the dialog has
        // closed.
        click(window, "cmdimport");
    }

    quorp::testing::TempFolder folder;
    quorp::testing::FakeClock clock;
    PhraseBook book;
    // Kept across every window one test opens, as LastImportPath must be.
    PhraseEditorState state;
    std::string quorpOn = "ON";
    bool phonemeCapture = false;
    SilentProgress silent;
    Texts said, quorpOnWhenSaid;
    int hidden = 0, reloads = 0;
    std::vector<bool> schedulerCalls;
    std::pair<QString, QStringList> dialogSeen;
    std::string quorpOnInDialog;
};

// Every named control carries its caption as its accessible name, and buttons and labels show it
// as text too; the controls without captions still need an accessible name.
TEST_F(PhraseEditorTest, ControlsCarryTheirNamesAndCaptions) {
    QPointer<frmQuorpPhrases> window = open();
    EXPECT_EQ(window->windowTitle(), "Quorp Phrases");
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(window->minimumSize(), window->maximumSize()) << "fixed size";
    struct Case {
        const char* name;
        const char* caption;
    };
    for (const Case& c :
         {Case{"fraphrases", "Edit Phrases"}, Case{"lblcat", "Phrase Catagory:"},
          Case{"lblphrases", "Phrases:"}, Case{"cmdaddphrase", "Add Phrase"},
          Case{"cmdeditphrase", "Modify Phrase"}, Case{"cmddelphrase", "Remove"}, Case{"cmdimport", "Import"},
          Case{"cmdadv", "Advanced"}, Case{"cmdsayedit", "Test Phrase"},
          Case{"cmdsave", "Save Phrases and Close"}, Case{"cmdCancel", "Cancel"}}) {
        QWidget* widget = control<QWidget>(window, c.name);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->accessibleName(), c.caption) << c.name;
        if (auto* button = qobject_cast<QPushButton*>(widget)) {
            EXPECT_EQ(button->text(), c.caption);
        }
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            EXPECT_EQ(label->text(), c.caption);
        }
    }
    for (const char* name : {"cmbcat", "lblphrasecount", "lstphrases", "txteditphrase"})
        EXPECT_FALSE(control<QWidget>(window, name)->accessibleName().isEmpty()) << name;
    window->close();
}

// Opening speaks once, shows the random phrases category and leaves the list selection and text
// box empty; the count label has a leading blank.
TEST_F(PhraseEditorTest, OpeningSpeaksAndShowsTheRandomPhrasesWithNothingSelected) {
    QPointer<frmQuorpPhrases> window = open();
    EXPECT_EQ(said, Texts{"Edit Phrases."});
    auto* selector = control<QComboBox>(window, "cmbcat");
    ASSERT_EQ(selector->count(), 3);
    EXPECT_EQ(selector->itemText(0), "Greetings");
    EXPECT_EQ(selector->itemText(1), "Random Phrases");
    EXPECT_EQ(selector->itemText(2), "Goodbyes");
    EXPECT_EQ(selector->currentText(), "Random Phrases");
    EXPECT_EQ(entries(window), (Texts{"A", "B", "A"}));
    EXPECT_EQ(control<QLabel>(window, "lblphrasecount")->text(), " 3");
    EXPECT_EQ(selected(window), -1);
    EXPECT_EQ(editText(window), "");

    // Switching the category redraws list and count, leaving the text box and the selection's number.
    selectEntry(window, 1);
    // SelectedPhraseNumber counts from 1, so row 1 is phrase 2.
    EXPECT_EQ(state.SelectedPhraseNumber, 2);
    EXPECT_EQ(editText(window), "B");
    showCategory(window, "Greetings");
    EXPECT_EQ(entries(window), (Texts{"Hello!", "Hi."}));
    EXPECT_EQ(control<QLabel>(window, "lblphrasecount")->text(), " 2");
    EXPECT_EQ(selected(window), -1);
    EXPECT_EQ(editText(window), "B");
    EXPECT_EQ(state.SelectedPhraseNumber, 2);

    // Modify with no entry selected after the switch changes nothing, though the number lies in range.
    type(window, "Changed");
    click(window, "cmdeditphrase");
    EXPECT_EQ(book.greetings.texts, (Texts{"Hello!", "Hi."}));

    // Test Phrase speaks the text as typed, blanks and markup included.
    type(window, "  Say <emph>this</emph>  ");
    click(window, "cmdsayedit");
    EXPECT_EQ(said.back(), "  Say <emph>this</emph>  ");
    window->close();
}

TEST_F(PhraseEditorTest, AddModifyAndRemoveWorkOnTheLiveListAndReselect) {
    QPointer<frmQuorpPhrases> window = open();
    // Added with its blanks, as the last phrase, and selected.
    type(window, "  new one  ");
    click(window, "cmdaddphrase");
    EXPECT_EQ(book.randomPhrases.texts, (Texts{"A", "B", "A", "  new one  "}));
    EXPECT_EQ(entries(window).back(), "  new one  ");
    EXPECT_EQ(selected(window), 3);
    EXPECT_EQ(editText(window), "  new one  ");
    EXPECT_EQ(control<QLabel>(window, "lblphrasecount")->text(), " 4");

    // Blanks alone add nothing; the last phrase is selected and shown.
    selectEntry(window, 0);
    type(window, "   ");
    click(window, "cmdaddphrase");
    EXPECT_EQ(book.randomPhrases.count(), 4);
    EXPECT_EQ(selected(window), 3);
    EXPECT_EQ(editText(window), "  new one  ");

    // A line break cannot be added: the text stays in the box to be mended.
    type(window, "two\nlines");
    click(window, "cmdaddphrase");
    EXPECT_EQ(book.randomPhrases.count(), 4);
    EXPECT_EQ(editText(window), "two\nlines");

    // A, B, A with the first entry selected: Modify changes the last equal phrase, the first stays selected.
    click(window, "cmddelphrase"); // the selected last one
    EXPECT_EQ(book.randomPhrases.texts, (Texts{"A", "B", "A"}));
    EXPECT_EQ(selected(window), 2);
    selectEntry(window, 0);
    // Selecting the first A sets the number to 3, the position of the last equal text, which is
    // why phrase 3 changes.
    EXPECT_EQ(state.SelectedPhraseNumber, 3);
    type(window, "C");
    click(window, "cmdeditphrase");
    EXPECT_EQ(book.randomPhrases.texts, (Texts{"A", "B", "C"}));
    EXPECT_EQ(entries(window), (Texts{"A", "B", "C"}));
    // The selection stays on row 0, and the box shows that row's text again.
    EXPECT_EQ(selected(window), 0);
    EXPECT_EQ(editText(window), "A");

    // An exactly empty text modifies nothing.
    type(window, "");
    click(window, "cmdeditphrase");
    EXPECT_EQ(book.randomPhrases.texts, (Texts{"A", "B", "C"}));

    // Remove with the middle entry selected: the next one takes its place and is selected.
    selectEntry(window, 1);
    click(window, "cmddelphrase");
    EXPECT_EQ(book.randomPhrases.texts, (Texts{"A", "C"}));
    EXPECT_EQ(selected(window), 1);
    EXPECT_EQ(editText(window), "C");

    // A category keeps its last phrase; with nothing selected, Remove takes phrase 1.
    showCategory(window, "Goodbyes");
    click(window, "cmddelphrase");
    EXPECT_EQ(book.goodbyes.texts, Texts{"Goodbye."});
    showCategory(window, "Greetings");
    EXPECT_EQ(selected(window), -1);
    click(window, "cmddelphrase");
    EXPECT_EQ(book.greetings.texts, Texts{"Hi."});
    EXPECT_EQ(selected(window), 0);
    window->close();
}

// The phrase file is written before the editor opens, so the first save has an old file to back
// up. Each pass adds a phrase and saves: the window closes, the backup holds the file as it was
// before that save, the file holds the formatted book, and the reload callback reads it back. The
// scheduler is switched off for the save and back on.
TEST_F(PhraseEditorTest, SaveKeepsTheOldFileAsBackupWritesTheBookAndReloads) {
    const fs::path phraseFile = folder.file(std::string(PhraseFileName));
    ASSERT_TRUE(SavePhrases(phraseFile, book));
    const std::string first = folder.read(std::string(PhraseFileName));

    for (const char* added : {"Saved once.", "Saved twice."}) {
        const std::string before = folder.read(std::string(PhraseFileName));
        QPointer<frmQuorpPhrases> window = open();
        type(window, QString::fromLatin1(added));
        click(window, "cmdaddphrase");
        schedulerCalls.clear();
        click(window, "cmdsave");
        // Runs pending events so the closed window can be destroyed before it is checked.
        QApplication::processEvents();
        EXPECT_TRUE(window.isNull()) << "closed after saving";
        EXPECT_EQ(folder.read(PhraseBackupFileName), before) << "a second save replaces the backup";
        EXPECT_EQ(folder.read(std::string(PhraseFileName)), FormatPhrases(book));
        EXPECT_EQ(book.randomPhrases.texts.back(), added) << "reloaded from the file just written";
        EXPECT_EQ(schedulerCalls, (std::vector<bool>{false, true}));
    }
    // After two saves the backup holds the first save's file: it has Saved once. but not Saved
    // twice., and differs from the file written before the editor opened.
    EXPECT_EQ(folder.read(PhraseBackupFileName).find("Saved twice."), std::string::npos);
    EXPECT_NE(folder.read(PhraseBackupFileName).find("Saved once."), std::string::npos);
    EXPECT_NE(first, folder.read(PhraseBackupFileName));
    EXPECT_EQ(reloads, 2);
}

// Both ways out throw the edits away through the reload callback, which reads the saved file back
// into the book once per window; nothing is saved, so no backup appears.
TEST_F(PhraseEditorTest, CancelAndTheCloseBoxThrowTheChangesAway) {
    ASSERT_TRUE(SavePhrases(folder.file(std::string(PhraseFileName)), book));
    const PhraseBook saved = book;
    for (const bool viaCancel : {true, false}) {
        QPointer<frmQuorpPhrases> window = open();
        type(window, "Unsaved.");
        click(window, "cmdaddphrase");
        selectEntry(window, 0);
        click(window, "cmddelphrase");
        ASSERT_NE(book.randomPhrases.texts, saved.randomPhrases.texts);
        if (viaCancel)
            click(window, "cmdCancel");
        else
            window->close();
        QApplication::processEvents();
        EXPECT_TRUE(window.isNull());
        EXPECT_EQ(book.randomPhrases.texts, saved.randomPhrases.texts);
    }
    EXPECT_EQ(reloads, 2);
    EXPECT_FALSE(fs::exists(folder.file(PhraseBackupFileName)));
}

TEST_F(PhraseEditorTest, ASaveThatFailsSaysSoAndLosesNothing) {
    // The backup cannot be written where a folder stands in its place; the phrase file cannot be written
    // into a folder that is not there (and then there is no old file to keep).
    struct Case {
        const char* what;
        bool folderThere;
    };
    for (const Case& c : {Case{"backup fails", true}, Case{"save fails", false}}) {
        quorp::testing::TempFolder place;
        const fs::path where = c.folderThere ? place.path() : place.path() / "gone";
        const fs::path phraseFile = where / PhraseFileName;
        if (c.folderThere) {
            ASSERT_TRUE(SavePhrases(phraseFile, book));
            // A folder with something inside takes the backup's name, so the backup cannot be
            // written there.
            fs::create_directories(where / PhraseBackupFileName / "inside");
        }
        const std::string before = place.read(std::string(PhraseFileName));
        std::vector<BoxSeen> boxes;
        // Built by hand so its folder can be one that does not exist; speech and hiding do nothing
        // here.
        auto* window = new frmQuorpPhrases(
            {book, state, quorpOn, phonemeCapture, where, clock, [](const std::string&) {}, [] {},
             [this](bool enabled) { schedulerCalls.push_back(enabled); }, [this] { ++reloads; }});
        QPointer<frmQuorpPhrases> guard = window;
        window->show();
        type(window, "Keep me.");
        click(window, "cmdaddphrase");
        schedulerCalls.clear();
        // Armed before Save, whose error box is modal.
        answerBox(boxes);
        click(window, "cmdsave");
        ASSERT_EQ(boxes.size(), 1u) << c.what;
        EXPECT_EQ(boxes[0].title, "Error!");
        EXPECT_EQ(boxes[0].icon, QMessageBox::Critical);
        // On failure the window stays open, the book keeps the new phrase, the file on disk is
        // unchanged and no reload happens, while the scheduler is still switched off and back on.
        EXPECT_FALSE(guard.isNull()) << c.what << ": the window stays open with the changes";
        EXPECT_EQ(entries(window).back(), "Keep me.");
        EXPECT_EQ(book.randomPhrases.texts.back(), "Keep me.");
        EXPECT_EQ(place.read(std::string(PhraseFileName)), before) << c.what;
        EXPECT_EQ(schedulerCalls, (std::vector<bool>{false, true})) << c.what;
        EXPECT_EQ(reloads, 0);
        window->close();
        // Reset so the next case counts only its own reloads.
        reloads = 0;
    }
}

// Import hides once, sets quorpOn to OFF while the file dialog is open and then puts back whatever
// value it had, then appends the file's phrases in the chosen entry's format and redraws the list.
TEST_F(PhraseEditorTest, ImportAppendsByTheChosenFilterEntryWithRandomPhrasesOff) {
    QPointer<frmQuorpPhrases> window = open();
    const std::size_t randomBefore = book.randomPhrases.texts.size();
    importChoosing(window, QString::fromStdString((Fixtures / "sections.phraseFile").string()), 1);
    EXPECT_EQ(dialogSeen.first, "cmdlg");
    EXPECT_EQ(dialogSeen.second, (QStringList{"Phrase File (*.phraseFile)", "Comma Delimited File (*.csv)",
                                              "Text File (*.txt)"}));
    EXPECT_EQ(quorpOnInDialog, "OFF");
    EXPECT_EQ(quorpOn, "ON");
    EXPECT_EQ(hidden, 1);
    EXPECT_EQ(book.randomPhrases.texts.size(), randomBefore + 2);
    EXPECT_EQ(book.greetings.texts.back(), "Hi from the import.");
    EXPECT_EQ(entries(window).back(), "Second, with a comma.");
    // The count shows 5: the three random phrases plus the two imported.
    EXPECT_EQ(control<QLabel>(window, "lblphrasecount")->text(), " 5");
    // The chosen path is remembered in the shared state.
    EXPECT_EQ(state.LastImportPath, (Fixtures / "sections.phraseFile").string());

    // The Text File entry reads a .txt file as pairs.
    quorpOn = "OFF";
    importChoosing(window, QString::fromStdString((Fixtures / "pairs.txt").string()), 3);
    EXPECT_EQ(quorpOn, "OFF") << "put back as it was";
    EXPECT_EQ(book.greetings.texts.back(), "Hi from a text file");
    EXPECT_EQ(book.goodbyes.texts.back(), "Bye from a text file");

    // A cancelled dialog changes nothing.
    quorpOn = "ON";
    const PhraseBook before = book;
    // An empty name makes the dialog cancel; quorpOn is still turned off while it is open.
    importChoosing(window, QString(), 0);
    EXPECT_EQ(quorpOnInDialog, "OFF");
    EXPECT_EQ(quorpOn, "ON");
    EXPECT_EQ(book.randomPhrases.texts, before.randomPhrases.texts);
    EXPECT_EQ(state.LastImportPath, (Fixtures / "pairs.txt").string());
    window->close();
}

// LastImportPath lives in the shared state, so the same file chosen after reopening is refused
// with an information box and adds nothing.
TEST_F(PhraseEditorTest, ImportRefusesTheSameFileTwiceAndReportsFilesItCannotRead) {
    const std::string sections = (Fixtures / "sections.phraseFile").string();
    QPointer<frmQuorpPhrases> window = open();
    importChoosing(window, QString::fromStdString(sections), 1);
    window->close();
    QApplication::processEvents();

    // Also after the editor was closed and opened again.
    window = open();
    const std::size_t greetings = book.greetings.texts.size();
    std::vector<BoxSeen> boxes;
    answerBox(boxes);
    importChoosing(window, QString::fromStdString(sections), 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Information!");
    EXPECT_EQ(boxes[0].text, "This file has already been imported!");
    EXPECT_EQ(boxes[0].icon, QMessageBox::Information);
    EXPECT_EQ(book.greetings.texts.size(), greetings);
    EXPECT_EQ(quorpOn, "ON");

    // A pair cut short: the error box, one line in the log, the lists and counts as they were.
    const PhraseBook before = book;
    const Texts shown = entries(window);
    answerBox(boxes);
    importChoosing(window, QString::fromStdString((Fixtures / "short-pair.csv").string()), 2);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].title, "Error!");
    EXPECT_EQ(boxes[1].icon, QMessageBox::Critical);
    EXPECT_EQ(boxes[1].text,
              "An error #62 has occurred: Input past end of file happened while reading the file!\n\n"
              "The pair that begins on line 3 has no phrase; nothing was imported.");
    EXPECT_EQ(folder.read("quorperr.log"), "6-3-2008: quorp Error #62 Input past end of file\n");
    EXPECT_EQ(book.greetings.texts, before.greetings.texts);
    EXPECT_EQ(book.randomPhrases.texts, before.randomPhrases.texts);
    EXPECT_EQ(book.goodbyes.texts, before.goodbyes.texts);
    EXPECT_EQ(entries(window), shown);
    EXPECT_EQ(quorpOn, "ON");
    // Its reading failed, so it does not count as imported: trying again reads it again.
    EXPECT_EQ(state.LastImportPath, sections);
    answerBox(boxes);
    importChoosing(window, QString::fromStdString((Fixtures / "short-pair.csv").string()), 2);
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[2].title, "Error!");
    window->close();
}

TEST_F(PhraseEditorTest, ImportTakesCommasInPhrasesAndEndsWithABoxListingWhatItLeftOut) {
    QPointer<frmQuorpPhrases> window = open();
    std::vector<BoxSeen> boxes;
    answerBox(boxes);
    importChoosing(window, QString::fromStdString((Fixtures / "commas.csv").string()), 2);
    EXPECT_EQ(book.greetings.texts, (Texts{"Hello!", "Hi.", "Good morning, sunshine!", "Hi"}));
    EXPECT_EQ(book.randomPhrases.texts, (Texts{"A", "B", "A", "Alpha one, alpha two."}));
    EXPECT_EQ(book.goodbyes.texts, (Texts{"Goodbye.", "Bye, then"}));
    EXPECT_EQ(entries(window).back(), "Alpha one, alpha two.") << "the list is redrawn";
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].name, "msgImportSkipped");
    EXPECT_EQ(boxes[0].title, "Warning!");
    EXPECT_EQ(boxes[0].icon, QMessageBox::Warning);
    EXPECT_EQ(
        boxes[0].text,
        "4 phrases were imported.\n\nLine 1: not imported; the category is not GREETING, RANDOMPHRASE or "
        "EXIT.\n\nLine 4: the text after the phrase's closing quote was left out.");
    // A skip is not a failure, so the log stays empty.
    EXPECT_EQ(folder.read("quorperr.log"), "") << "nothing failed";
    // Phrases were added: the file counts as imported.
    EXPECT_EQ(state.LastImportPath, (Fixtures / "commas.csv").string());

    // A file that adds nothing can be tried again once put right.
    folder.write("none.csv", "Category,Phrase\n");
    answerBox(boxes);
    importChoosing(window, QString::fromStdString(folder.file("none.csv").string()), 2);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text.left(25), "0 phrases were imported.\n");
    EXPECT_EQ(state.LastImportPath, (Fixtures / "commas.csv").string());
    window->close();
}

// Characters 4 to 7 of "Say [x] now" are "[x]", which the markup editor's OK replaces.
TEST_F(PhraseEditorTest, AdvancedOpensTheMarkupEditorWhoseOkInsertsAtTheCaret) {
    QPointer<frmQuorpPhrases> window = open();
    type(window, "Say [x] now");
    auto* edit = control<QPlainTextEdit>(window, "txteditphrase");
    QTextCursor cursor = edit->textCursor();
    cursor.setPosition(4);
    cursor.setPosition(7, QTextCursor::KeepAnchor); // "[x]" selected
    edit->setTextCursor(cursor);

    click(window, "cmdadv");
    QPointer<speech::MarkupEditorWindow> markup = window->markupEditor();
    ASSERT_FALSE(markup.isNull());
    EXPECT_TRUE(markup->isVisible());
    // A second Advanced click brings back the editor already open.
    click(window, "cmdadv");
    EXPECT_EQ(window->markupEditor(), markup.data()) << "one at a time";

    // The markup editor trims the English text and wraps it in emphasis; Test speaks the result
    // through the phrase editor's speech call-out.
    control<QLineEdit>(markup, "txteng")->setText("  hello  ");
    control<QCheckBox>(markup, "chkemph")->click();
    click(markup, "cmdtest");
    EXPECT_EQ(said.back(), "<emph>hello</emph>");
    click(markup, "cmdOk");
    QApplication::processEvents();
    EXPECT_TRUE(markup.isNull()) << "closed by OK";
    EXPECT_EQ(editText(window), "Say <emph>hello</emph> now");
    EXPECT_EQ(book.randomPhrases.count(), 3) << "the editor adds nothing by itself";

    // Closing the phrase editor closes a markup editor that is still open, ending a capture.
    click(window, "cmdadv");
    markup = window->markupEditor();
    // cmdphonemes starts a capture, seen as phonemeCapture turning true.
    click(markup, "cmdphonemes");
    EXPECT_TRUE(phonemeCapture);
    window->close();
    QApplication::processEvents();
    EXPECT_TRUE(markup.isNull());
    EXPECT_FALSE(phonemeCapture);
}

} // namespace
} // namespace quorp::phrases
