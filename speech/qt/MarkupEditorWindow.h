#pragma once
#include "speech/MarkupPhrase.h"

#include <QWidget>
#include <functional>
#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSlider;

namespace quorp::speech {

// The speech markup editor, "Advanced (XML)": builds one phrase in the engine's markup from an English
// text and a few choices, turns the text into phone symbols by letting the engine speak it, lets the user
// hear the result, and hands the phrase to the phrase editor. Modeless; deleted when closed. Every opening
// starts afresh.
class MarkupEditorWindow final : public QWidget {
    Q_OBJECT
public:
    struct Parts {
        bool& phonemeCapture; // the program-wide flag: the engine's phoneme events fill the phonemes box
        std::function<void(const std::string&)> speak;  // the speaking pipeline's Speak
        std::function<void(const QString&)> insertText; // into the phrase being edited, at its caret
    };
    explicit MarkupEditorWindow(Parts parts, QWidget* parent = nullptr);
    ~MarkupEditorWindow() override;

    // The phoneme events captured so far, while a conversion runs.
    void showPhonemes(const std::string& captured);
    const std::string& TestPhrase() const { return testPhrase_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void convertToPhonemes();
    void test();
    void ok();
    MarkupChoices choices() const;

    Parts p_;
    std::string testPhrase_;

    QLabel* lblnotes;
    QLabel* lbleng;
    QLineEdit* txteng;
    QLabel* lblphonemes;
    QPlainTextEdit* txtphonemes;
    QPushButton* cmdphonemes;
    QCheckBox* chkphonemes;
    QCheckBox* chkemph;
    QCheckBox* chkspell;
    QCheckBox* chkvol;
    QSlider* sldvolume;
    QCheckBox* chkrate;
    QSlider* sldrate;
    QCheckBox* chkpitch;
    QSlider* sldpitch;
    QPushButton* cmdtest;
    QPushButton* cmdOk;
    QPushButton* cmdCancel;
};

// The message box of "OK" before anything was tested.
inline constexpr const char* NothingTestedTitle = "Information!";
inline constexpr const char* NothingTestedText =
    "You must test your phrase before adding it to the phrase editor.";

} // namespace quorp::speech
