#pragma once
#include "core/InterruptOverride.h"
#include "net/NetFetcher.h"
#include "reader/WebReader.h"

#include <QWidget>
#include <functional>
#include <string>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace quorp::reader {

// The Say it window: text typed, pasted or fetched from a web page, read aloud on request. A fixed-size
// window without a maximise button, centred on the screen, not modal, deleted when closed.
//
// While it reads, other speech may not cut in; the user's setting comes back when the window closes.
class frmQuorpSpeak final : public QWidget {
    Q_OBJECT
public:
    struct Parts {
        bool& MayInterrupt;                                    // the program-wide flag
        std::function<void(const std::string&)> SpeakForSayIt; // cuts in, returns once the text has been said
        std::function<void(const std::string&)> openUrl;       // the desktop's browser
        net::NetFetcher& net;                                  // the shared socket
    };
    explicit frmQuorpSpeak(Parts parts, QWidget* parent = nullptr);

    // The buttons' actions.
    void Read();
    void StopReading();
    void Paste();
    void Clear();
    void Go();
    void Browse();

    FilterChoices filterChoices() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    core::InterruptOverride interrupt_; // for the window's life
    std::function<void(const std::string&)> speakForSayIt_;
    std::function<void(const std::string&)> openUrl_;
    net::NetFetcher& net_;

    QGroupBox* frmbrwse;
    QLabel* lblurl;
    QLineEdit* txturl;
    QPushButton* cmdret;
    QPushButton* cmdbrwse;
    QCheckBox* chkstrhtml;
    QCheckBox* chkremtitle;
    QCheckBox* chkremcss;
    QCheckBox* chkremforms;
    QCheckBox* chkremjava;
    QPlainTextEdit* txtspeak;
    QPushButton* cmdspeak;
    QPushButton* cmdstop;
    QPushButton* cmdPaste;
    QPushButton* cmdclear;
    QPushButton* cmdclose;
};

// The clipboard's text as UTF-8 (empty when it holds none).
std::string ClipboardText();

} // namespace quorp::reader
