#pragma once
#include "birdrace/BirdRace.h"

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quorp::birdrace {

inline constexpr const char* GameCaption = "Zudu Rozo!";
inline constexpr const char* GameOverText = "GAME OVER!";
inline constexpr const char* TiedRaceText = "TIED RACE!";
inline constexpr const char* WelcomeText = "Welcome to the Zudu Rozo.";
inline constexpr const char* AboutTitle = "About!";
inline constexpr const char* AboutText =
    "Zudu Rozo! 1.0\n\nA bird race for one or two players, called by the "
    "Quorp. Birds and track drawn by the Quorp's own art generator.";
inline constexpr double StartingCash = 1000;
inline constexpr int NagAfterSeconds = 15;

extern const std::array<const char*, 6> IdleNags;
extern const std::array<const char*, 6> BirdChoiceHints;
extern const std::array<const char*, 6> AfterRaceRemarks;

// The number at the start of a bet text: blanks, tabs and line feeds anywhere are ignored first, then the
// longest leading decimal number (sign, digits, one decimal point, exponent) is read; no number reads 0.
double BetValue(std::string_view text);

// A cash display: "$", then the amount with a blank before it when it is not negative ("$ 1000", "$-50").
std::string CashText(double cash);

// One player's row of the panel, as the window shows it. The window writes what the player types into
// name, bet and bird; the game writes everything else.
struct PlayerRow {
    std::string name;
    bool nameEnabled = false;
    std::string bet;
    bool betEnabled = false;
    std::vector<std::string> birds; // the selector's list
    std::string bird;               // the selector's text: the chosen bird
    bool birdEnabled = false;
    std::string cash; // the cash display
    std::string message;
    bool messageVisible = false;
};

// Everything the game window shows besides the track.
struct GameScreen {
    std::array<PlayerRow, 2> players;
    bool raceEnabled = false;
    bool resetEnabled = false;
    bool gameOverVisible = true;
    bool resultsVisible = false;
    std::string winBird, placeBird, showBird;
    bool nagTimerOn = true;
    bool raceTimerOn = false;
};

// What outlives the game window: the idle count and the last remark number.
struct GameMemory {
    int IdleSeconds = 0;
    int RemarkIndex = 0;
};

enum class BoxIcon { None, Information };

// The game around the race: players, bets, settlement, the end of the game and the spoken commentary.
class BirdRaceGame {
public:
    struct Parts {
        core::Random& random;
        GameMemory& memory;
        std::function<void(const std::string&)> speak; // the speaking pipeline's Speak
        // A message box with an OK button; returns when it has been closed. An empty title is the game's own.
        std::function<void(BoxIcon, const std::string& title, const std::string& text)> messageBox;
    };
    explicit BirdRaceGame(Parts parts, int trackWidth = TrackWidth);

    // The window has been loaded: no game, and a welcome.
    void Load();
    void NewGame(int players);
    // "Race!": validates the inputs, takes the bets and starts the race. Acts only while "Race!" is enabled.
    void Race();
    // "Reset Race": new birds (abandoning a race), "Race!" enabled. Acts only while it is enabled.
    void ResetRace();
    // One race tick (the race timer).
    void Tick();
    // "Click to Continue".
    void Continue();
    // One second of the nag timer.
    void NagTick();
    // Text typed into a name or bet box or a bird selector.
    void InputChanged() { memory_.IdleSeconds = 0; }
    // The window closes.
    void Close() { memory_.IdleSeconds = 0; }

    GameScreen screen;
    const RaceModel& race() const { return race_; }
    RaceModel& raceForTests() { return race_; }

    int PlayerCount = 0;
    std::array<double, 2> cash{};
    std::array<double, 2> bets{};
    // The birds the bets are on, taken with the bets when the race starts: a choice changed while the birds
    // are flying does not change the bet, just as a bet text changed then does not.
    std::array<std::string, 2> betBirds;
    std::array<bool, 2> out{true, true};

private:
    void resetBirds();
    // Validates one player's inputs; false (with the message shown and said) at the first failure.
    bool checkPlayer(int index);
    void showResults(const RaceResult& result);
    void settle(int index, const std::string& winner, const std::string& place, const std::string& show);
    void setCash(int index, double value);
    void showMessage(int index, const std::string& text);
    int randomRemark() { return random_.drawRoundedSingle(5); }

    core::Random& random_;
    GameMemory& memory_;
    std::function<void(const std::string&)> speak_;
    std::function<void(BoxIcon, const std::string&, const std::string&)> messageBox_;
    RaceModel race_;
};

} // namespace quorp::birdrace
