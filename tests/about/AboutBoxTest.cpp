// The about box under Qt's offscreen platform, with recording call-outs in place of the character.
#include "about/qt/frmQuorpAbout.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace quorp::about {
namespace {

class AboutBoxTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "about_box_test";
        static char* argv[] = {name, nullptr};
        if (QApplication::instance() == nullptr) app_ = new QApplication(argc, argv);
    }

    frmQuorpAbout* open() {
        auto* box = new frmQuorpAbout({{mod,
                                        [this](const std::string& text) {
                                            said.push_back(text);
                                            interruptWhenSaid.push_back(mod.MayInterrupt);
                                        },
                                        [this] { said.push_back("<RandSay>"); },
                                        [this] { loadedStyles.push_back(mod.Settings.Style); }},
                                       [this](const std::string& url) { opened.push_back(url); }});
        box->show();
        return box;
    }
    template <typename T> static T* control(QWidget* box, const char* name) {
        T* found = box->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    static inline QApplication* app_ = nullptr;
    core::ProgramState mod;
    std::vector<std::string> said;
    std::vector<bool> interruptWhenSaid;
    std::vector<std::string> loadedStyles;
    std::vector<std::string> opened;
};

using Texts = std::vector<std::string>;

TEST_F(AboutBoxTest, ControlsCarryTheirNamesCaptionsAndTexts) {
    QPointer<frmQuorpAbout> box = open();
    EXPECT_EQ(box->windowTitle(), "About The Quorp!");
    EXPECT_EQ(box->minimumSize(), box->maximumSize()) << "fixed size";
    EXPECT_FALSE(box->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(box->windowFlags() & Qt::WindowMinimizeButtonHint);
    struct Case {
        const char* name;
        QString text; // caption and accessible name
    };
    const Case cases[] = {
        {"lblabouttitle", "About The Quorp!"},
        {"lblhelp",
         "THE QUORP QUICK HELP:            SYSTEM TRAY ICON:  Right click for Quorp Options.  Left "
         "click for random phrase.  Shift + left click to repeat last phrase.  Ctrl + left click for "
         "the date and time. "},
        {"lblwebsite", "The Quorp Website"},
        {"lblsearchforquorp", "In Search of The Quorp!"},
        {"cmdreadeula", "Read EULA"},
        {"cmdOk", "Moof!"},
    };
    for (const Case& c : cases) {
        QWidget* widget = control<QWidget>(box, c.name);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->accessibleName(), c.text) << c.name;
        if (auto* button = qobject_cast<QPushButton*>(widget)) {
            EXPECT_EQ(button->text(), c.text);
        }
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            EXPECT_EQ(label->text(), c.text);
        }
    }
    EXPECT_TRUE(control<QLabel>(box, "lblversion")->text().startsWith("Version 5.1"));
    EXPECT_FALSE(control<QLabel>(box, "lblabout")->text().isEmpty());
    auto* eula = control<QPlainTextEdit>(box, "txteula");
    EXPECT_TRUE(eula->isReadOnly());
    EXPECT_EQ(eula->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    for (const char* name : {"imgquorpabout", "imgauthor"}) {
        auto* picture = control<QToolButton>(box, name);
        EXPECT_FALSE(picture->icon().isNull()) << name;
        EXPECT_FALSE(picture->accessibleName().isEmpty()) << name;
    }
    for (QWidget* widget : box->findChildren<QWidget*>())
        if (widget->focusPolicy() & Qt::TabFocus) {
            EXPECT_FALSE(widget->accessibleName().isEmpty()) << widget->objectName().toStdString();
        }
    box->close();
}

TEST_F(AboutBoxTest, LoadingCutsInAndMoofBringsTheSettingBack) {
    for (const bool configured : {false, true}) {
        SCOPED_TRACE(configured);
        said.clear();
        interruptWhenSaid.clear();
        mod.MayInterrupt = configured;
        QPointer<frmQuorpAbout> box = open();
        EXPECT_EQ(said, Texts{"It's all about me.  The Quorp."});
        EXPECT_EQ(interruptWhenSaid, std::vector<bool>{true});
        EXPECT_TRUE(mod.MayInterrupt);
        QTest::keyClick(box, Qt::Key_Return); // "Moof!" is the default button
        EXPECT_EQ(said.back(), "Moof!");
        EXPECT_TRUE(interruptWhenSaid.back());
        EXPECT_EQ(mod.MayInterrupt, configured);
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(box.isNull()) << "closed and deleted";
    }
}

TEST_F(AboutBoxTest, ReadingTheLicenceHoldsOffInterruptionsUntilMoof) {
    mod.MayInterrupt = true;
    QPointer<frmQuorpAbout> box = open();
    control<QPushButton>(box, "cmdreadeula")->click();
    EXPECT_EQ(said.back(), control<QPlainTextEdit>(box, "txteula")->toPlainText().toStdString());
    EXPECT_NE(said.back().find("LICENCE"), std::string::npos);
    EXPECT_FALSE(mod.MayInterrupt);
    box->close(); // closing without "Moof!" leaves the flag as it is
    EXPECT_FALSE(mod.MayInterrupt);

    box = open();
    control<QPushButton>(box, "cmdreadeula")->click();
    control<QPushButton>(box, "cmdOk")->click();
    EXPECT_FALSE(mod.MayInterrupt) << "the value found at loading, false this time";
}

TEST_F(AboutBoxTest, PicturesSpeakAndTheAuthorSwitchesTheStyleInMemory) {
    mod.Settings.Style = "BIG";
    QPointer<frmQuorpAbout> box = open();
    control<QToolButton>(box, "imgquorpabout")->click();
    EXPECT_EQ(said.back(), "<RandSay>");
    auto* author = control<QToolButton>(box, "imgauthor");
    author->setFocus();
    QTest::keyClick(author, Qt::Key_Space); // the keyboard reaches it too
    EXPECT_EQ(loadedStyles, Texts{"ZANDO"});
    EXPECT_EQ(mod.Settings.Style, "ZANDO");
    EXPECT_EQ(said.back(), AuthorCredit);
    box->close();
}

TEST_F(AboutBoxTest, TabReachesEveryControlFromMoof) {
    QPointer<frmQuorpAbout> box = open();
    QApplication::setActiveWindow(box);
    ASSERT_TRUE(QTest::qWaitForWindowActive(box));
    EXPECT_EQ(QApplication::focusWidget(), control<QPushButton>(box, "cmdOk"));
    std::vector<std::string> visited;
    for (int i = 0; i < 20; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        const std::string name = QApplication::focusWidget()->objectName().toStdString();
        if (visited.empty() || visited.back() != name)
            visited.push_back(name); // a link label: focus, then link
        if (name == "lblwebsite" && opened.empty()) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            EXPECT_EQ(opened, Texts{"https://www.quorp.example/"}) << "Return on the focused link opens it";
        }
        if (name == "cmdOk") break;
    }
    EXPECT_EQ(visited, (Texts{"imgquorpabout", "imgauthor", "lblwebsite", "lblsearchforquorp", "lblzandopage",
                              "lblmabelpage", "lblorrinpage", "txteula", "cmdreadeula", "cmdOk"}));
    box->close();
}

TEST_F(AboutBoxTest, LinksOpenTheirAddresses) {
    QPointer<frmQuorpAbout> box = open();
    for (const Link& link : Links) {
        auto* label = control<QPushButton>(box, link.name);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->accessibleName(), link.caption);
        EXPECT_EQ(label->text(), link.caption);
        label->click();
    }
    ASSERT_EQ(opened.size(), Links.size());
    for (std::size_t i = 0; i < Links.size(); ++i)
        EXPECT_EQ(opened[i], Links[i].url);
    box->close();
}

} // namespace
} // namespace quorp::about
