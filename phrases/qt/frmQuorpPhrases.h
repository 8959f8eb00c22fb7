#pragma once
#include "phrases/PhraseEditing.h"
#include "platform/Clock.h"
#include "speech/qt/MarkupEditorWindow.h"

#include <QPointer>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <string>

class QComboBox;
class QFileDialog;
class QGroupBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace quorp::phrases {

// The phrase editor, "Quorp Phrases": views, adds, changes, removes, test-speaks and imports the phrases of
// the three categories, working on the live phrase book, and saves them or throws the changes away.
// Modeless; deleted when closed. Creating it is opening it: it speaks at once. Closing it in any way
// reloads the phrase book from the phrase file.
class frmQuorpPhrases final : public QWidget {
    Q_OBJECT
public:
    struct Parts {
        PhraseBook& book;
        PhraseEditorState& state;     // kept by the owner for the whole run
        std::string& quorpOn;         // the random-phrase switch, off while an import runs
        bool& phonemeCapture;         // for the markup editor
        std::filesystem::path folder; // where the phrase file, its backup and the error log are
        const platform::Clock& clock;
        std::function<void(const std::string&)> speak;
        std::function<void()> hideCharacter;
        std::function<void(bool)> setSchedulerEnabled; // the random-phrase timer
        std::function<void()> reloadPhrases;           // LoadPhrases from the phrase file
        // The markup editor's speaking, for which markup the engine cannot follow is an error; empty: speak.
        std::function<void(const std::string&)> speakMarkup = {};
    };
    explicit frmQuorpPhrases(Parts parts, QWidget* parent = nullptr);

    // The markup editor opened by "Advanced", while it is open.
    speech::MarkupEditorWindow* markupEditor() const { return markupEditor_; }
    // Puts text into the phrase being written at its caret, replacing what is selected there.
    void insertAtCaret(const QString& text);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    PhraseList* shownList();
    int selectedIndex() const;
    void showCategory();
    void selectEntry();
    void RefreshPhraseList();
    void add();
    void modify();
    void remove();
    void advanced();
    void import();
    void save();

    Parts p_;
    QPointer<speech::MarkupEditorWindow> markupEditor_;
    bool closed_ = false;

    QGroupBox* fraphrases;
    QLabel* lblcat;
    QComboBox* cmbcat;
    QLabel* lblphrases;
    QLabel* lblphrasecount;
    QListWidget* lstphrases;
    QPlainTextEdit* txteditphrase;
    QPushButton* cmdaddphrase;
    QPushButton* cmdeditphrase;
    QPushButton* cmddelphrase;
    QPushButton* cmdimport;
    QPushButton* cmdadv;
    QPushButton* cmdsayedit;
    QPushButton* cmdsave;
    QPushButton* cmdCancel;
};

inline constexpr const char* PhraseBackupFileName = "phrases.bak";
inline constexpr const char* AlreadyImportedText = "This file has already been imported!";

} // namespace quorp::phrases
