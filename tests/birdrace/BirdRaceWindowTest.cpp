// The game window under Qt's offscreen platform: its controls and menus, and a whole race played from the
// keyboard with the real timers, speech recorded.
#include "birdrace/qt/BirdRaceWindow.h"
#include "art/ArtCatalogue.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace quorp::birdrace {
namespace {

// Fixture in which each test builds one window through open(). Every line the window speaks is
// appended to said, so a test can check both the count and the text of the speech. TearDown
// deletes that window through the QPointer.
class BirdRaceWindowTest : public ::testing::Test {
protected:
    // QApplication keeps references to argc and argv for its whole life, so they live in static
    // storage. The application is created only if none exists yet, which lets every test in the
    // process share one.
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "frmbrmain_test";
        static char* argv[] = {name, nullptr};
        if (QApplication::instance() == nullptr) app_ = new QApplication(argc, argv);
    }
    // The QPointer nulls itself if the window has already been destroyed, so this never deletes a
    // freed object; deleting nullptr does nothing.
    void TearDown() override { delete window_.data(); }

    BirdRaceWindow* open() {
        // The third argument is the speech sink: each spoken text goes into said instead of to a
        // voice, which is how the tests compare speech with exact phrases.
        auto* window =
            new BirdRaceWindow({random, memory, [this](const std::string& text) { said.push_back(text); }});
        window_ = window;
        window->show();
        window->activateWindow();
        // Key clicks sent to the window only reach it once it is active. A failed wait is reported
        // without stopping the test.
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        return window;
    }
    // Looks a child up by objectName across the whole tree. A missing child is reported with its
    // name and nullptr is returned, so callers that go on to dereference it assert first, as the
    // caption and menu loops do.
    template <typename T> static T* control(QObject* window, const char* name) {
        T* found = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    static inline QApplication* app_ = nullptr;
    QPointer<BirdRaceWindow> window_;
    core::Random random{99};
    GameMemory memory;
    std::vector<std::string> said;
};

TEST_F(BirdRaceWindowTest, ControlsAndMenusCarryTheirNamesCaptionsAndShortcuts) {
    BirdRaceWindow* window = open();
    EXPECT_EQ(window->windowTitle(), "Zudu Rozo!");
    // Equal minimum and maximum sizes are what keep the window from being resized.
    EXPECT_EQ(window->minimumSize(), window->maximumSize()) << "fixed size";
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    // Opening the window speaks exactly one line, the greeting, before any input arrives.
    EXPECT_EQ(said, std::vector<std::string>{"Welcome to the Zudu Rozo."});

    struct Captioned {
        const char* name;
        const char* caption;
    } captioned[] = {
        {"cmdBRreset", "Reset Race"},  {"cmdrace", "Race!"},  {"cmdcontinue", "Click to Continue"},
        {"lblgameover", "GAME OVER!"}, {"lblbird1", "Bird1"}, {"lblbird5", "Bird5"},
        {"fraresults", "Race Results"}};
    for (const Captioned& c : captioned) {
        auto* widget = control<QWidget>(window, c.name);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->accessibleName(), c.caption) << c.name;
    }
    for (const char* name :
         {"txtplayer1", "txtplayer2", "txtbet1", "txtbet2", "cmbbird1", "cmbbird2", "lblcash1", "lblcash2",
          "lblplr1mes", "lblplr2mes", "lblwinbird", "lblplacebird", "lblshowbird"})
        EXPECT_FALSE(control<QWidget>(window, name)->accessibleName().isEmpty()) << name;
    // Before any game starts, the game-over label shows, the results frame and messages are
    // hidden, race is disabled and cash reads zero.
    EXPECT_TRUE(control<QLabel>(window, "lblgameover")->isVisible());
    EXPECT_FALSE(control<QGroupBox>(window, "fraresults")->isVisible());
    EXPECT_FALSE(control<QLabel>(window, "lblplr1mes")->isVisible());
    EXPECT_FALSE(control<QPushButton>(window, "cmdrace")->isEnabled());
    EXPECT_FALSE(control<QLineEdit>(window, "txtplayer1")->isEnabled());
    EXPECT_EQ(control<QLabel>(window, "lblcash1")->text(), "$ 0");

    struct Entry {
        const char* name;
        const char* caption;
        Qt::Key key;
    } entries[] = {{"mnu1Player", "1 Player", Qt::Key_F2}, {"mnu2Players", "2 Players", Qt::Key_F3},
                   {"mnuRace", "&Race", Qt::Key_F5},       {"mnuResetRace", "Re&set Race", Qt::Key_F6},
                   {"mnuExit", "E&xit", Qt::Key_F4},       {"mnuAbout", "&About", Qt::Key_F1}};
    for (const Entry& e : entries) {
        auto* action = control<QAction>(window, e.name);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->text(), e.caption);
        EXPECT_EQ(action->shortcut(), QKeySequence(e.key)) << e.name;
    }
    // The 20 ms animation timer runs only while birds are flying. The 1000 ms timletsrace timer
    // runs while the window waits for a race.
    auto* race = control<QTimer>(window, "timBRanimation");
    auto* nag = control<QTimer>(window, "timletsrace");
    EXPECT_EQ(race->interval(), 20);
    EXPECT_FALSE(race->isActive());
    EXPECT_EQ(nag->interval(), 1000);
    EXPECT_TRUE(nag->isActive());

    // F5 and F6 do nothing without a game.
    QTest::keyClick(window, Qt::Key_F5);
    QTest::keyClick(window, Qt::Key_F6);
    // Still only the greeting: with no game, neither key speaks or changes a bird label.
    EXPECT_EQ(said.size(), 1u);
    EXPECT_EQ(control<QLabel>(window, "lblbird1")->text(), "Bird1");
}

TEST_F(BirdRaceWindowTest, AOnePlayerRaceFromTheKeyboardRunsToTheResults) {
    BirdRaceWindow* window = open();
    auto* track = control<QWidget>(window, "picTrack");
    // F2 starts a one-player game: only player 1's fields open, cash becomes $1000, and the
    // game-over label goes away.
    QTest::keyClick(window, Qt::Key_F2);
    auto* name = control<QLineEdit>(window, "txtplayer1");
    auto* bet = control<QLineEdit>(window, "txtbet1");
    auto* bird = control<QComboBox>(window, "cmbbird1");
    ASSERT_TRUE(name->isEnabled());
    EXPECT_FALSE(control<QLineEdit>(window, "txtplayer2")->isEnabled());
    EXPECT_EQ(control<QLabel>(window, "lblcash1")->text(), "$ 1000");
    EXPECT_FALSE(control<QLabel>(window, "lblgameover")->isVisible());
    EXPECT_EQ(bird->count(), 5);
    // No bird is chosen at first. The list holds the five bird names in lane order, so item 0
    // matches lblbird1's caption.
    EXPECT_EQ(bird->currentText(), "");
    EXPECT_EQ(bird->itemText(0), control<QLabel>(window, "lblbird1")->text());

    // The birds stand at the start: the track is painted over where the first one is.
    const QImage standing = track->grab().toImage();
    const QImage bare = art::picture(QStringLiteral("brtrack"));
    // x = StartX + 52 at y 30 falls on the first bird standing at the start, so it differs from
    // the bare track picture. At y 76 the pixel lies between lanes, so it must match the bare
    // track.
    EXPECT_NE(standing.pixel(StartX + 52, 30), bare.pixel(StartX + 52, 30));
    EXPECT_EQ(standing.pixel(StartX + 52, 76), bare.pixel(StartX + 52, 76)) << "between the lanes";

    // A missing bet is reported in the player's message label.
    name->setFocus();
    QTest::keyClicks(name, "Ann");
    // F5 with a name but no bet accepts and locks the name, shows and speaks the request for a
    // bet, and does not start the race.
    QTest::keyClick(window, Qt::Key_F5);
    auto* message = control<QLabel>(window, "lblplr1mes");
    EXPECT_TRUE(message->isVisible());
    EXPECT_EQ(message->text(), "Make a bet Ann!");
    EXPECT_EQ(said.back(), "Make a bet, Ann");
    EXPECT_FALSE(name->isEnabled()) << "the name is fixed once accepted";

    bet->setFocus();
    QTest::keyClicks(bet, "250");
    bird->setFocus();
    // Down moves the list from its empty selection onto a bird.
    QTest::keyClick(bird, Qt::Key_Down);
    QString chosen = bird->currentText();
    ASSERT_FALSE(chosen.isEmpty());
    // With a bet and a bird, F5 starts the race: the animation timer runs, timletsrace stops, and
    // the race button is disabled.
    QTest::keyClick(window, Qt::Key_F5);
    EXPECT_FALSE(message->isVisible());
    EXPECT_TRUE(control<QTimer>(window, "timBRanimation")->isActive());
    EXPECT_FALSE(control<QTimer>(window, "timletsrace")->isActive());
    EXPECT_FALSE(control<QPushButton>(window, "cmdrace")->isEnabled());

    auto* results = control<QGroupBox>(window, "fraresults");
    // A tied race settles nothing: new birds with Reset Race (F6), a bird again, and race again.
    for (int races = 1;; ++races) {
        QTRY_VERIFY_WITH_TIMEOUT(results->isVisible() || message->isVisible(), 20000);
        if (results->isVisible()) break;
        ASSERT_LT(races, 10);
        EXPECT_EQ(message->text(), "TIED RACE!");
        EXPECT_EQ(control<QLabel>(window, "lblcash1")->text(), "$ 1000");
        QTest::keyClick(window, Qt::Key_F6);
        bird->setFocus();
        QTest::keyClick(bird, Qt::Key_Down);
        chosen = bird->currentText();
        QTest::keyClick(window, Qt::Key_F5);
    }
    EXPECT_FALSE(control<QTimer>(window, "timBRanimation")->isActive());
    const QString winner = control<QLabel>(window, "lblwinbird")->text();
    const QString place = control<QLabel>(window, "lblplacebird")->text();
    const QString show = control<QLabel>(window, "lblshowbird")->text();
    const QString cash = control<QLabel>(window, "lblcash1")->text();
    // From $1000 with a $250 bet: a win pays the bet for $1250, place returns the stake for $1000,
    // show loses half for $875, and anything else loses the bet for $750.
    if (chosen == winner)
        EXPECT_EQ(cash, "$ 1250");
    else if (chosen == place)
        EXPECT_EQ(cash, "$ 1000");
    else if (chosen == show)
        EXPECT_EQ(cash, "$ 875");
    else
        EXPECT_EQ(cash, "$ 750");
    // Once the results show, the animation has stopped and timletsrace is running again.
    EXPECT_TRUE(control<QTimer>(window, "timletsrace")->isActive());

    // Continue hides the results, re-enables racing, speaks one of the AfterRaceRemarks and clears
    // the bird choice.
    QTest::keyClick(control<QPushButton>(window, "cmdcontinue"), Qt::Key_Space);
    EXPECT_FALSE(results->isVisible());
    EXPECT_TRUE(control<QPushButton>(window, "cmdrace")->isEnabled());
    EXPECT_NE(std::find(AfterRaceRemarks.begin(), AfterRaceRemarks.end(), said.back()),
              AfterRaceRemarks.end());
    EXPECT_EQ(bird->currentText(), "");
}

// The end of a game: the box comes up over a cleared track, with the results frame and both message labels
// already hidden (they were still showing under it).
TEST_F(BirdRaceWindowTest, TheGameOverBoxComesUpOverAClearedTrack) {
    BirdRaceWindow* window = open();
    auto* track = control<QWidget>(window, "picTrack");
    auto* results = control<QGroupBox>(window, "fraresults");
    auto* message = control<QLabel>(window, "lblplr1mes");
    auto* bet = control<QLineEdit>(window, "txtbet1");
    auto* bird = control<QComboBox>(window, "cmbbird1");
    auto* cash = control<QLabel>(window, "lblcash1");
    QTest::keyClick(window, Qt::Key_F2);
    control<QLineEdit>(window, "txtplayer1")->setFocus();
    QTest::keyClicks(control<QLineEdit>(window, "txtplayer1"), "Ann");

    // Everything on one bird, race after race, until Ann is broke.
    for (int races = 1;; ++races) {
        ASSERT_LT(races, 30) << "never broke";
        bet->setFocus();
        bet->selectAll();
        QTest::keyClicks(bet, cash->text().mid(2));
        bird->setFocus();
        QTest::keyClick(bird, Qt::Key_Down);
        QTest::keyClick(window, Qt::Key_F5);
        // The same wait as the one-player test: either results or the tie message must appear
        // within 20 s.
        QTRY_VERIFY_WITH_TIMEOUT(results->isVisible() || message->isVisible(), 20000);
        if (!results->isVisible()) { // a tied race: new birds and again
            QTest::keyClick(window, Qt::Key_F6);
            continue;
        }
        // When Ann is broke, the final results show together with a message ending in "GAME
        // OVER!". The box only comes up on the next Continue, so the loop stops here.
        if (message->isVisible() && message->text().endsWith("GAME OVER!")) break;
        QTest::keyClick(control<QPushButton>(window, "cmdcontinue"), Qt::Key_Space);
    }
    ASSERT_EQ(cash->text(), "$ 0");

    // What shows while the box is up, seen from inside its event loop.
    struct Seen {
        // The defaults are the opposite of what the test expects, so if the watch never fires,
        // every expectation below fails.
        bool box = false, results = true, message = true, gameOver = false;
        QImage track;
    } seen;
    // The box runs its own modal event loop, so the key click below does not return until the box
    // closes. This timer polls every 10 ms from inside that loop. Once a modal box appears, it
    // stops, records what is visible and the track image, then accepts the box so the click can
    // return.
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) return;
        watch.stop();
        seen = {true, results->isVisible(), message->isVisible(),
                control<QLabel>(window, "lblgameover")->isVisible(), track->grab().toImage()};
        box->accept();
    });
    watch.start();
    QTest::keyClick(control<QPushButton>(window, "cmdcontinue"), Qt::Key_Space);
    ASSERT_TRUE(seen.box);
    EXPECT_FALSE(seen.results);
    EXPECT_FALSE(seen.message);
    EXPECT_TRUE(seen.gameOver);
    // The track as it looked under the box must equal the track after the box has gone.
    EXPECT_EQ(seen.track, track->grab().toImage()) << "birds on the track under the box";
    EXPECT_EQ(said.back(), "Game over, Ann");
}

} // namespace
} // namespace quorp::birdrace
