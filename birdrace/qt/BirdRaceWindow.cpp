/*
 * Shows the bird race game in a Qt window. RaceTrack paints the track, birds and badges straight
 * from the RaceModel's picture, frame and lanes. BirdRaceWindow builds the menus, the track
 * overlays and the player panel, and sends every action through act. act calls the game and then
 * render, which copies GameScreen into the widgets and starts or stops the two timers to match the
 * screen's flags. The player's typing goes the other way, straight into the screen rows.
 */
#include "birdrace/qt/BirdRaceWindow.h"
#include "platform/qt/Accessible.h"
#include "platform/qt/Utf8.h"
#include "platform/qt/WindowFit.h"

#include "art/ArtCatalogue.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace quorp::birdrace {

namespace {

constexpr int TrackHeight = 392; // five lanes of 84 pixels, the last one's bird 54 tall
constexpr int PanelTop = TrackHeight + 4;
// 396 + 112 = 508 pixels in all: the track, a 4-pixel gap, then the players' panel.
constexpr int ClientHeight = PanelTop + 112;

QLabel* label(QWidget* parent, const char* name, const QString& caption, QRect geometry) {
    auto* result = ui::named(new QLabel(caption, parent), name, caption);
    result->setGeometry(geometry);
    return result;
}

void setTextIfChanged(QLineEdit* box, const std::string& value) {
    // Setting the same text again would move the cursor and drop the undo history while the player
    // is typing.
    if (box->text() != ui::toQt(value)) box->setText(ui::toQt(value));
}

} // namespace

RaceTrack::RaceTrack(const RaceModel& race, QWidget* parent) : QWidget(parent), race_(race) {
    setAttribute(Qt::WA_OpaquePaintEvent); // the track covers every pixel
    track_ = sheet(QStringLiteral("brtrack"));
    facing_ = sheet(QStringLiteral("birdsprites"));
    returning_ = sheet(QStringLiteral("retbirdsprites"));
    badges_ = {sheet(QStringLiteral("fpsprite")), sheet(QStringLiteral("spsprite")),
               sheet(QStringLiteral("tpsprite"))};
}

QPixmap RaceTrack::sheet(const QString& name) const {
    // On a screen of two device pixels to a pixel, the pictures drawn at twice their size.
    if (devicePixelRatioF() > 1.0) {
        // The doubled picture is marked with a ratio of 2 so it paints at the same logical size;
        // without a doubled sprite, the normal one is used.
        QPixmap doubled = QPixmap::fromImage(art::sprite(name + QStringLiteral("@2x")));
        if (!doubled.isNull()) {
            doubled.setDevicePixelRatio(2.0);
            return doubled;
        }
    }
    return QPixmap::fromImage(art::sprite(name));
}

void RaceTrack::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawPixmap(0, 0, track_);
    const TrackPicture picture = race_.picture();
    if (picture == TrackPicture::Empty) return;
    const int frame = race_.drawnFrame();
    // Every lane uses the shared frame; for example, frame 5 takes the 110-pixel column starting
    // at x = 440 of the sheet.
    for (const Lane& lane : race_.lanes()) {
        const bool back =
            picture == TrackPicture::Finished || (picture == TrackPicture::Racing && lane.returning);
        painter.drawPixmap(QPoint(lane.x, lane.y), back ? returning_ : facing_,
                           QRect(SpriteWidth * (frame - 1), 0, SpriteWidth, SpriteHeight));
    }
    if (picture != TrackPicture::Finished) return;
    const RaceResult& result = race_.result();
    const int places[3] = {result.winner, result.place, result.show};
    for (std::size_t i = 0; i < 3; ++i) {
        // A tied race has place and show set to 0, so only the first-place badge is drawn.
        if (places[i] == 0) continue;
        const Lane& lane = race_.lane(places[i]);
        // The badge sits to the right of the bird, at 110 pixels across and 10 down.
        painter.drawPixmap(lane.x + BadgeDx, lane.y + BadgeDy, badges_[i]);
    }
}

BirdRaceWindow::BirdRaceWindow(Parts parts, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                              Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      game_({parts.random, parts.memory, std::move(parts.speak),
             [this](BoxIcon icon, const std::string& title, const std::string& body) {
                 // The game's message boxes go through showMessageBox, which renders the window
                 // state before showing the box.
                 showMessageBox(icon, title, body);
             }},
            TrackWidth) {
    setObjectName(
        QStringLiteral("frmBRMain")); // the race window's control name, as tests and screen readers know it
    setWindowTitle(QString::fromLatin1(GameCaption));
    setAccessibleName(QString::fromLatin1(GameCaption));
    setAttribute(Qt::WA_DeleteOnClose);
    ui::installListAccessibility();

    // Menus.
    QMenu* mnuFile = menuBar()->addMenu(QStringLiteral("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    QMenu* mnuNewGame = mnuFile->addMenu(QStringLiteral("&New Game"));
    mnuNewGame->setObjectName(QStringLiteral("mnuNewGame"));
    auto entry = [this](QMenu* menu, const char* name, const QString& caption, Qt::Key key,
                        const std::function<void()>& handler) {
        QAction* action = menu->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(QKeySequence(key));
        action->setShortcutContext(Qt::WindowShortcut);
        // Each menu action runs through act, so the window is redrawn after the game call.
        connect(action, &QAction::triggered, this, [this, handler] { act(handler); });
        return action;
    };
    // A new game starts at player 1's name, so that it can be played from the keyboard.
    entry(mnuNewGame, "mnu1Player", QStringLiteral("1 Player"), Qt::Key_F2, [this] {
        game_.NewGame(1);
        render();
        txtplayer[0]->setFocus();
    });
    entry(mnuNewGame, "mnu2Players", QStringLiteral("2 Players"), Qt::Key_F3, [this] {
        game_.NewGame(2);
        render();
        txtplayer[0]->setFocus();
    });
    // The Race and Reset actions are kept so that render can enable them together with their
    // buttons.
    mnuRace = entry(mnuFile, "mnuRace", QStringLiteral("&Race"), Qt::Key_F5, [this] { game_.Race(); });
    mnuResetRace = entry(mnuFile, "mnuResetRace", QStringLiteral("Re&set Race"), Qt::Key_F6,
                         [this] { game_.ResetRace(); });
    QAction* mnuExit = mnuFile->addAction(QStringLiteral("E&xit"));
    mnuExit->setObjectName(QStringLiteral("mnuExit"));
    mnuExit->setShortcut(QKeySequence(Qt::Key_F4));
    // Exit closes the window directly; closeEvent then stops the timers.
    connect(mnuExit, &QAction::triggered, this, &QWidget::close);
    QMenu* mnuHelp = menuBar()->addMenu(QStringLiteral("&Help"));
    mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    QAction* mnuAbout = mnuHelp->addAction(QStringLiteral("&About"));
    mnuAbout->setObjectName(QStringLiteral("mnuAbout"));
    mnuAbout->setShortcut(QKeySequence(Qt::Key_F1));
    connect(mnuAbout, &QAction::triggered, this,
            [this] { showMessageBox(BoxIcon::Information, AboutTitle, AboutText); });

    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("fraBRMain"));
    setCentralWidget(central);
    central->setFixedSize(TrackWidth, ClientHeight);

    // The track, with the lanes' names at the start and the overlays of the end of a race or a game.
    picTrack = ui::named(new RaceTrack(game_.race(), central), "picTrack", QStringLiteral("Race track"));
    picTrack->setGeometry(0, 0, TrackWidth, TrackHeight);
    for (int i = 0; i < 5; ++i) {
        const std::string name = "lblbird" + std::to_string(i + 1);
        lblbird[static_cast<std::size_t>(i)] =
            label(picTrack, name.c_str(), QStringLiteral("Bird%1").arg(i + 1),
                  QRect(2, LaneHeight * i + 17, StartX - 4, 20));
        lblbird[static_cast<std::size_t>(i)]->setAlignment(Qt::AlignCenter);
        lblbird[static_cast<std::size_t>(i)]->setStyleSheet(QStringLiteral(
            "QLabel { color: white; background: rgba(20, 30, 20, 170); border-radius: 4px; }"));
        QFont laneFont = lblbird[static_cast<std::size_t>(i)]->font();
        laneFont.setBold(true);
        laneFont.setPixelSize(13);
        lblbird[static_cast<std::size_t>(i)]->setFont(laneFont);
    }
    lblgameover =
        label(picTrack, "lblgameover", QString::fromLatin1(GameOverText), QRect(0, 130, TrackWidth, 90));
    lblgameover->setAlignment(Qt::AlignCenter);
    lblgameover->setStyleSheet(QStringLiteral("QLabel { color: #ffe020; background: transparent; }"));
    // In the middle of the track, between the lanes' names and their mirror on the right.
    const int overWidth = TrackWidth - 2 * StartX;
    QFont big = lblgameover->font();
    big.setBold(true);
    big.setPointSize(48);
    // Steps down from 48 points by 2 until "GAME OVER!" fits in 440 pixels, never below 12 points.
    while (big.pointSize() > 12 && QFontMetrics(big).horizontalAdvance(lblgameover->text()) > overWidth - 8)
        big.setPointSize(big.pointSize() - 2);
    lblgameover->setFont(big);
    lblgameover->setGeometry(StartX, 130, overWidth, 90);

    fraresults = ui::named(new QGroupBox(QStringLiteral("Race Results"), picTrack), "fraresults",
                           QStringLiteral("Race Results"));
    // On the right of the track: at the end of a race the leading birds and their badges are on the left.
    fraresults->setGeometry(TrackWidth - 290, 104, 260, 176);
    fraresults->setAutoFillBackground(true);
    fraresults->setStyleSheet(QStringLiteral(
        "QGroupBox { background: #20242c; color: white; border: 2px solid #ffd040; border-radius: 6px; "
        "padding-top: 18px; font-weight: bold; } QGroupBox::title { subcontrol-origin: padding; "
        "subcontrol-position: top center; padding: 4px; color: #ffd040; } QLabel { color: white; }"));
    const char* captions[3] = {"Winner:", "Place:", "Show:"};
    const char* captionNames[3] = {"lblwinner", "lblplace", "lblshow"};
    const char* birdNames[3] = {"lblwinbird", "lblplacebird", "lblshowbird"};
    std::array<QLabel*, 3> results{};
    for (int i = 0; i < 3; ++i) {
        label(fraresults, captionNames[i], QString::fromLatin1(captions[i]), QRect(16, 32 + 28 * i, 70, 22));
        results[static_cast<std::size_t>(i)] =
            label(fraresults, birdNames[i], QString(), QRect(90, 32 + 28 * i, 150, 22));
        // The caption without its colon ("Winner:" becomes "Winner") is the name a screen reader
        // gives the result.
        results[static_cast<std::size_t>(i)]->setAccessibleName(QString::fromLatin1(captions[i]).chopped(1));
        QFont bold = results[static_cast<std::size_t>(i)]->font();
        bold.setBold(true);
        results[static_cast<std::size_t>(i)]->setFont(bold);
    }
    lblwinbird = results[0];
    lblplacebird = results[1];
    lblshowbird = results[2];
    cmdcontinue = ui::named(new QPushButton(QStringLiteral("Click to Continue"), fraresults), "cmdcontinue",
                            QStringLiteral("Click to Continue"));
    cmdcontinue->setGeometry(40, 128, 180, 32);
    cmdcontinue->setStyleSheet(QStringLiteral("QPushButton { color: black; }"));
    cmdcontinue->setDefault(true);
    connect(cmdcontinue, &QPushButton::clicked, this, [this] {
        act([this] { game_.Continue(); });
        // The next race starts with choosing a bird.
        if (cmbbird[0]->isEnabled()) cmbbird[0]->setFocus();
    });

    // The players' panel.
    label(central, "lblnamehead", QStringLiteral("Player Name:"), QRect(8, PanelTop, 150, 18));
    label(central, "lblbethead", QStringLiteral("Bet:"), QRect(166, PanelTop, 90, 18));
    label(central, "lblbirdhead", QStringLiteral("Bird:"), QRect(264, PanelTop, 140, 18));
    label(central, "lblcashhead", QStringLiteral("Cash:"), QRect(412, PanelTop, 90, 18));
    for (int i = 0; i < 2; ++i) {
        const auto p = static_cast<std::size_t>(i);
        const std::string n = std::to_string(i + 1);
        const int top = PanelTop + 20 + 30 * i;
        const QString player = QStringLiteral("Player %1 ").arg(i + 1);
        txtplayer[p] =
            ui::named(new QLineEdit(central), ("txtplayer" + n).c_str(), player + QStringLiteral("name"));
        txtplayer[p]->setGeometry(8, top, 150, 26);
        txtbet[p] = ui::named(new QLineEdit(central), ("txtbet" + n).c_str(), player + QStringLiteral("bet"));
        txtbet[p]->setGeometry(166, top, 90, 26);
        cmbbird[p] =
            ui::named(new QComboBox(central), ("cmbbird" + n).c_str(), player + QStringLiteral("bird"));
        cmbbird[p]->setEditable(true);
        // The typed text is never added to the list, so a typed bird exists only as the box's edit
        // text.
        cmbbird[p]->setInsertPolicy(QComboBox::NoInsert);
        cmbbird[p]->setGeometry(264, top, 140, 26);
        lblcash[p] = label(central, ("lblcash" + n).c_str(), QString(), QRect(412, top, 90, 26));
        lblcash[p]->setAccessibleName(player + QStringLiteral("cash"));
        lblplrmes[p] = label(central, ("lblplr" + n + "mes").c_str(), QString(),
                             QRect(8 + 308 * i, PanelTop + 84, 300, 22));
        lblplrmes[p]->setAccessibleName(player + QStringLiteral("message"));
        lblplrmes[p]->setAlignment(Qt::AlignCenter);
        lblplrmes[p]->setStyleSheet(
            QStringLiteral("QLabel { color: red; background: black; font-weight: bold; }"));
        lblplrmes[p]->hide();

        // textEdited fires only for the player's own edits, not for setText in render, so render
        // never writes back into the game.
        connect(txtplayer[p], &QLineEdit::textEdited, this, [this, p](const QString& value) {
            game_.screen.players[p].name = ui::toUtf8(value);
            game_.InputChanged();
        });
        connect(txtbet[p], &QLineEdit::textEdited, this, [this, p](const QString& value) {
            game_.screen.players[p].bet = ui::toUtf8(value);
            game_.InputChanged();
        });
        auto chosen = [this, p](const QString& value) { game_.screen.players[p].bird = ui::toUtf8(value); };
        // Both signals cover choosing from the list and typing; render blocks them while it
        // updates the box.
        connect(cmbbird[p], &QComboBox::currentTextChanged, this, chosen);
        connect(cmbbird[p], &QComboBox::editTextChanged, this, chosen);
        // Typing counts as input; choosing from the list does not.
        connect(cmbbird[p]->lineEdit(), &QLineEdit::textEdited, this, [this] { game_.InputChanged(); });
    }
    cmdBRreset = ui::named(new QPushButton(QStringLiteral("Reset Race"), central), "cmdBRreset",
                           QStringLiteral("Reset Race"));
    cmdBRreset->setGeometry(516, PanelTop + 18, 106, 28);
    cmdrace =
        ui::named(new QPushButton(QStringLiteral("Race!"), central), "cmdrace", QStringLiteral("Race!"));
    cmdrace->setGeometry(516, PanelTop + 50, 106, 28);
    connect(cmdBRreset, &QPushButton::clicked, this, [this] { act([this] { game_.ResetRace(); }); });
    connect(cmdrace, &QPushButton::clicked, this, [this] { act([this] { game_.Race(); }); });
    // Tab goes across each player's row, then down to Race! and Reset Race.
    setTabOrder(txtplayer[0], txtbet[0]);
    setTabOrder(txtbet[0], cmbbird[0]);
    setTabOrder(cmbbird[0], txtplayer[1]);
    setTabOrder(txtplayer[1], txtbet[1]);
    setTabOrder(txtbet[1], cmbbird[1]);
    setTabOrder(cmbbird[1], cmdrace);
    setTabOrder(cmdrace, cmdBRreset);

    // Timers: the race's tick and the nag timer's second.
    timBRanimation = new QTimer(this);
    timBRanimation->setObjectName(QStringLiteral("timBRanimation"));
    // A 20 ms precise timer gives about 50 race ticks per second.
    timBRanimation->setTimerType(Qt::PreciseTimer);
    timBRanimation->setInterval(20);
    connect(timBRanimation, &QTimer::timeout, this, [this] {
        // Saying the close-race remark lets events run: no tick starts inside another.
        if (ticking_) return;
        // The flag is cleared after act returns, so a timeout that arrives while the remark is
        // spoken is dropped.
        ticking_ = true;
        act([this] { game_.Tick(); });
        ticking_ = false;
    });
    timletsrace = new QTimer(this);
    timletsrace->setObjectName(QStringLiteral("timletsrace"));
    // Each second advances the idle count, and a nag comes every fifteen seconds.
    timletsrace->setInterval(1000);
    connect(timletsrace, &QTimer::timeout, this, [this] { act([this] { game_.NagTick(); }); });

    ui::fitAndPlace(this);
    // Loading through act gives the first render and starts the nag timer, because Load sets
    // nagTimerOn.
    act([this] { game_.Load(); });
}

void BirdRaceWindow::act(const std::function<void()>& handler) {
    // With WA_DeleteOnClose, a close during the handler deletes the window, and the QPointer then
    // becomes null, so render is skipped.
    QPointer<BirdRaceWindow> alive(this); // speaking lets events run, and the window may be closed meanwhile
    handler();
    if (alive) render();
}

void BirdRaceWindow::render() {
    const GameScreen& screen = game_.screen;
    for (std::size_t i = 0; i < 5; ++i) {
        const QString name = ui::toQt(game_.race().lanes()[i].name);
        if (lblbird[i]->text() != name) {
            lblbird[i]->setText(name);
            lblbird[i]->setAccessibleName(name);
            // A long name gets a smaller type, so that it fits the stand.
            QFont font = lblbird[i]->font();
            font.setPixelSize(13);
            // Shrinks from 13 pixels down to no smaller than 8 until the name fits the label width
            // less 4.
            while (font.pixelSize() > 8 &&
                   QFontMetrics(font).horizontalAdvance(name) > lblbird[i]->width() - 4)
                font.setPixelSize(font.pixelSize() - 1);
            lblbird[i]->setFont(font);
        }
    }
    for (std::size_t p = 0; p < 2; ++p) {
        const PlayerRow& row = screen.players[p];
        setTextIfChanged(txtplayer[p], row.name);
        txtplayer[p]->setEnabled(row.nameEnabled);
        setTextIfChanged(txtbet[p], row.bet);
        txtbet[p]->setEnabled(row.betEnabled);
        QStringList birds;
        for (const std::string& bird : row.birds)
            birds << ui::toQt(bird);
        QComboBox* box = cmbbird[p];
        QStringList shown;
        for (int i = 0; i < box->count(); ++i)
            shown << box->itemText(i);
        // The box is touched only when its list or text differs, so an unchanged box keeps the
        // player's selection and cursor.
        if (shown != birds || box->currentText() != ui::toQt(row.bird)) {
            const QSignalBlocker quiet(box);
            // The list is rebuilt only when the names differ, which happens after each new draw of
            // birds.
            if (shown != birds) {
                box->clear();
                box->addItems(birds);
            }
            const int index = box->findText(ui::toQt(row.bird));
            box->setCurrentIndex(index);
            // A bird not in the list leaves no current item, and the text is shown as typed.
            if (index < 0) box->setEditText(ui::toQt(row.bird));
        }
        box->setEnabled(row.birdEnabled);
        const QString player = QStringLiteral("Player %1 ").arg(p + 1);
        ui::showValue(lblcash[p], player + QStringLiteral("cash"), ui::toQt(row.cash));
        ui::showValue(lblplrmes[p], player + QStringLiteral("message"), ui::toQt(row.message));
        lblplrmes[p]->setVisible(row.messageVisible);
    }
    cmdrace->setEnabled(screen.raceEnabled);
    mnuRace->setEnabled(screen.raceEnabled);
    cmdBRreset->setEnabled(screen.resetEnabled);
    mnuResetRace->setEnabled(screen.resetEnabled);
    lblgameover->setVisible(screen.gameOverVisible);
    ui::showValue(lblwinbird, QStringLiteral("Winner"), ui::toQt(screen.winBird));
    ui::showValue(lblplacebird, QStringLiteral("Place"), ui::toQt(screen.placeBird));
    ui::showValue(lblshowbird, QStringLiteral("Show"), ui::toQt(screen.showBird));
    const bool resultsWereHidden = fraresults->isHidden();
    fraresults->setVisible(screen.resultsVisible);
    // Focus goes to Continue only when the results box first appears, so Enter works from the
    // keyboard.
    if (screen.resultsVisible && resultsWereHidden) cmdcontinue->setFocus();
    // The timers follow the game's flags and are changed only when they differ, so a running timer
    // is not restarted.
    if (screen.raceTimerOn != timBRanimation->isActive())
        screen.raceTimerOn ? timBRanimation->start() : timBRanimation->stop();
    if (screen.nagTimerOn != timletsrace->isActive())
        screen.nagTimerOn ? timletsrace->start() : timletsrace->stop();
    // The track repaints from the model every time, since lanes and the picture change on every
    // tick.
    picTrack->update();
}

void BirdRaceWindow::showMessageBox(BoxIcon icon, const std::string& title, const std::string& body) {
    // The game asks for a box in the middle of a step (the end of a game hides the results and clears the
    // track first); show that state under the box, not the screen of before the step.
    render();
    QMessageBox box(icon == BoxIcon::Information ? QMessageBox::Information : QMessageBox::NoIcon,
                    title.empty() ? QString::fromLatin1(GameCaption) : ui::toQt(title), ui::toQt(body),
                    QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("msgZuduRozo"));
    // exec blocks until OK is pressed while events keep running, which is why act checks that the
    // window is still alive.
    box.exec();
}

void BirdRaceWindow::closeEvent(QCloseEvent* event) {
    // Resets the idle count so the next window does not nag early; stopping both timers ends ticks
    // and nags before the window goes away.
    game_.Close();
    timBRanimation->stop();
    timletsrace->stop();
    QMainWindow::closeEvent(event);
}

} // namespace quorp::birdrace
