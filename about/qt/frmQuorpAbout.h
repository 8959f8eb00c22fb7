#pragma once
#include "about/AboutBox.h"

#include <QDialog>
#include <functional>
#include <string>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace quorp::about {

// The about box: title, pictures, version and credits, links, history, quick help and the licence. A
// fixed-size dialog, centred on the screen, deleted when closed. Creating it is loading it: it speaks
// at once.
class frmQuorpAbout final : public QDialog {
    Q_OBJECT
public:
    struct Parts {
        AboutBox::Parts box;
        std::function<void(const std::string&)> openUrl; // the desktop's browser; errors are ignored
    };
    explicit frmQuorpAbout(Parts parts, QWidget* parent = nullptr);

    const AboutBox& logic() const { return box_; }

private:
    AboutBox box_;
    std::function<void(const std::string&)> openUrl_;

    QLabel* lblabouttitle;
    QToolButton* imgquorpabout;
    QToolButton* imgauthor;
    QLabel* lblversion;
    QLabel* lblabout;
    QLabel* lblhelp;
    QPlainTextEdit* txteula;
    QPushButton* cmdreadeula;
    QPushButton* cmdOk;
};

} // namespace quorp::about
