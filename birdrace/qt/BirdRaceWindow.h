#pragma once
#include "birdrace/BirdRaceGame.h"

#include <QMainWindow>
#include <QPixmap>
#include <array>
#include <functional>
#include <string>

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace quorp::birdrace {

// The drawing area: the track, and the birds and badges painted from the race model, one picture a tick.
class RaceTrack final : public QWidget {
    Q_OBJECT
public:
    RaceTrack(const RaceModel& race, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap sheet(const QString& name) const;

    const RaceModel& race_;
    QPixmap track_, facing_, returning_;
    std::array<QPixmap, 3> badges_;
};

// The game window: the track above, the players' panel below, the menus, and the race and nag timers.
// Deleted when closed; the idle count and the last remark number live on in GameMemory.
class BirdRaceWindow final : public QMainWindow {
    Q_OBJECT
public:
    struct Parts {
        core::Random& random;
        GameMemory& memory;
        std::function<void(const std::string&)> speak; // the speaking pipeline's Speak
    };
    explicit BirdRaceWindow(Parts parts, QWidget* parent = nullptr);

    BirdRaceGame& game() { return game_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Runs a handler of the game, then shows what it changed.
    void act(const std::function<void()>& handler);
    // Shows the game's screen and the race.
    void render();
    void showMessageBox(BoxIcon icon, const std::string& title, const std::string& text);

    BirdRaceGame game_;
    bool ticking_ = false;

    RaceTrack* picTrack;
    std::array<QLabel*, 5> lblbird;
    QLabel* lblgameover;
    QGroupBox* fraresults;
    QLabel* lblwinbird;
    QLabel* lblplacebird;
    QLabel* lblshowbird;
    QPushButton* cmdcontinue;
    std::array<QLineEdit*, 2> txtplayer;
    std::array<QLineEdit*, 2> txtbet;
    std::array<QComboBox*, 2> cmbbird;
    std::array<QLabel*, 2> lblcash;
    std::array<QLabel*, 2> lblplrmes;
    QPushButton* cmdBRreset;
    QPushButton* cmdrace;
    QAction* mnuRace;
    QAction* mnuResetRace;
    QTimer* timBRanimation;
    QTimer* timletsrace;
};

} // namespace quorp::birdrace
