/*
 * Runs the game around the race: players, bets, settlement, the end of a game and spoken
 * commentary. All visible state goes into the public GameScreen, which the window reads after each
 * call and whose name, bet and bird fields the window writes. A round goes Race (validate inputs
 * and take the bets), then Tick until a bird finishes (settle and show results), then Continue
 * (new birds, or the end of the game when a player is out). The nag timer counts idle seconds in
 * GameMemory, which input, Race and Close reset.
 */
#include "birdrace/BirdRaceGame.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace quorp::birdrace {

// Remark lists are addressed by 1-based numbers through remark().
const std::array<const char*, 6> IdleNags = {
    "Are you still there?",      "Hey there, why don't you race.", "Come on, let's get racing again.",
    "What are you waiting for?", "Hello?  Anybody home?",          "What's holding things up?",
};

const std::array<const char*, 6> BirdChoiceHints = {
    "Did you know that selecting a bird name from the dropdown menu works?",
    "You can click on the name of the bird from the dropdown menu list.",
    "Try clicking on a bird name from the dropdown menu to select it.",
    "You haven't chosen a bird to race yet.",
    "You need to choose a bird name from the dropdown menu next to your bet.",
    "Let's select a bird name from the dropdown menu first.",
};

const std::array<const char*, 6> AfterRaceRemarks = {
    "Great Race.",   "That was a good race.",           "I just love those crazy birds.",
    "That was fun.", "Those birds are full of energy.", "It seems they never get tired of racing.",
};

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

const char* remark(const std::array<const char*, 6>& list, int number) {
    // Number 1 is the first entry, so a number outside 1..6 would index outside the list.
    return list[static_cast<std::size_t>(number - 1)];
}

} // namespace

double BetValue(std::string_view text) {
    // Blanks are stripped first, so "1 000" reads as 1000.
    std::string packed;
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\n') packed += c;

    // The longest leading number: sign, digits with at most one point, then an exponent when it has digits.
    std::size_t i = 0;
    bool negative = false;
    // The sign is kept apart from the digits handed to std::from_chars, which does not accept a
    // leading '+'.
    if (i < packed.size() && (packed[i] == '+' || packed[i] == '-')) negative = packed[i++] == '-';
    std::string number;
    bool digits = false;
    while (i < packed.size() && isDigit(packed[i])) {
        number += packed[i++];
        digits = true;
    }
    if (i < packed.size() && packed[i] == '.') {
        number += packed[i++];
        while (i < packed.size() && isDigit(packed[i])) {
            number += packed[i++];
            digits = true;
        }
    }
    // A lone sign or point has no digits and reads 0; "-.5" does have digits and reads -0.5.
    if (!digits) return 0;
    if (i < packed.size() && (packed[i] == 'e' || packed[i] == 'E')) {
        std::size_t j = i + 1;
        std::string exponent = "e";
        if (j < packed.size() && (packed[j] == '+' || packed[j] == '-')) exponent += packed[j++];
        const std::size_t firstDigit = j;
        while (j < packed.size() && isDigit(packed[j]))
            exponent += packed[j++];
        // An exponent without digits is left out, so "5e" and "5e+" read 5, while "12.5e3x" reads
        // 12500.
        if (j > firstDigit) number += exponent;
    }

    double value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    (void)end;
    if (error == std::errc::result_out_of_range) {
        // Too large for a double reads as infinitely large; too small as 0.
        const std::size_t e = number.find('e');
        // Only a minus after the 'e' makes an out-of-range value small; for example, "1e-400"
        // reads 0 and "1e400" reads infinity.
        const bool tooSmall = e != std::string::npos && number.find('-', e) != std::string::npos;
        value = tooSmall ? 0.0 : std::numeric_limits<double>::infinity();
    }
    return negative ? -value : value;
}

std::string CashText(double cash) {
    // Negative zero compares equal to 0 and is replaced by positive zero, so it prints as "$ 0".
    if (cash == 0) cash = 0; // no "-0"
    char digits[64];
    // %.15g prints up to fifteen significant digits with no trailing zeros, so 1000 prints "1000"
    // and 12.5 prints "12.5".
    std::snprintf(digits, sizeof digits, "%.15g", cash);
    std::string text = cash >= 0 ? "$ " : "$";
    text += digits;
    return text;
}

BirdRaceGame::BirdRaceGame(Parts parts, int trackWidth)
    : random_(parts.random), memory_(parts.memory), speak_(std::move(parts.speak)),
      messageBox_(std::move(parts.messageBox)), race_(parts.random, trackWidth) {}

void BirdRaceGame::Load() {
    // PlayerCount is 0 here, so the resetBirds call below returns at once and no birds are drawn
    // until a game starts.
    PlayerCount = 0;
    screen = GameScreen{};
    for (int i = 0; i < 2; ++i)
        setCash(i, 0);
    out = {true, true};
    bets = {0, 0};
    screen.gameOverVisible = true;
    screen.nagTimerOn = true;
    resetBirds();
    speak_(WelcomeText);
}

void BirdRaceGame::NewGame(int players) {
    // Any count other than 2 plays a one-player game.
    PlayerCount = players == 2 ? 2 : 1;
    for (int i = 0; i < PlayerCount; ++i) {
        PlayerRow& row = screen.players[static_cast<std::size_t>(i)];
        setCash(i, StartingCash);
        row.nameEnabled = row.betEnabled = row.birdEnabled = true;
        row.name.clear();
        row.bet.clear();
        out[static_cast<std::size_t>(i)] = false;
    }
    // In a one-player game, row 2 is emptied and disabled, and out[1] keeps Race from checking it.
    if (PlayerCount == 1) {
        PlayerRow& second = screen.players[1];
        out[1] = true;
        second.bet.clear();
        second.name.clear();
        second.nameEnabled = second.betEnabled = second.birdEnabled = false;
        second.birds.clear();
        second.bird.clear();
        second.cash.clear();
    }
    screen.resetEnabled = screen.raceEnabled = true;
    screen.gameOverVisible = false;
    resetBirds();
}

void BirdRaceGame::resetBirds() {
    // Before the first game there are no birds and the selectors stay empty.
    if (PlayerCount == 0) return;
    race_.ResetBirds();
    // Both rows get the new five names, and any earlier choice is cleared, so a bird must be
    // picked again for each race.
    for (PlayerRow& row : screen.players) {
        row.birds.clear();
        for (const Lane& lane : race_.lanes())
            row.birds.push_back(lane.name);
        row.bird.clear();
    }
    screen.raceTimerOn = false;
}

void BirdRaceGame::showMessage(int index, const std::string& text) {
    PlayerRow& row = screen.players[static_cast<std::size_t>(index)];
    row.message = text;
    row.messageVisible = true;
}

bool BirdRaceGame::checkPlayer(int index) {
    PlayerRow& row = screen.players[static_cast<std::size_t>(index)];
    const std::string number = std::to_string(index + 1);
    if (row.name.empty()) {
        showMessage(index, "Enter a name for player " + number + "!");
        speak_("Player " + number + ", type in your name.");
        return false;
    }
    row.messageVisible = false;
    row.nameEnabled = false;           // the name stays for the rest of the game
    const std::string name = row.name; // speaking lets events run, which may change the box
    const double bet = BetValue(row.bet);
    // Written as !(bet > 0) so that a NaN bet is refused along with zero and negative bets.
    if (!(bet > 0)) {
        showMessage(index, "Make a bet " + name + "!");
        speak_("Make a bet, " + name);
        return false;
    }
    // A bet equal to the whole cash is allowed.
    if (bet > cash[static_cast<std::size_t>(index)]) {
        showMessage(index, "You don't have that much money " + name + "!");
        speak_("You don't have that much money, " + name + ".");
        return false;
    }
    if (row.bird.empty()) {
        showMessage(index, "Select a bird " + name + "!");
        speak_(remark(BirdChoiceHints, randomRemark()));
        // Resetting the remark number makes the next idle nag start again from the first.
        memory_.RemarkIndex = 0;
        return false;
    }
    row.messageVisible = false;
    // Bets and chosen birds are copied only after every check has passed, so a failed Race leaves
    // the previous values.
    bets[static_cast<std::size_t>(index)] = bet;
    betBirds[static_cast<std::size_t>(index)] = row.bird;
    return true;
}

void BirdRaceGame::Race() {
    if (!screen.raceEnabled) return;
    memory_.IdleSeconds = 0;
    memory_.RemarkIndex = 0;
    // Players are checked in order, and the first failure stops the whole Race; player 2 is
    // skipped while out.
    if (!out[0] && !checkPlayer(0)) return;
    if (!out[1] && !checkPlayer(1)) return;
    screen.nagTimerOn = false;
    race_.Start();
    screen.raceTimerOn = true;
    screen.raceEnabled = false;
}

void BirdRaceGame::ResetRace() {
    if (!screen.resetEnabled) return;
    resetBirds();
    screen.raceEnabled = true;
}

void BirdRaceGame::Tick() {
    if (!race_.running()) return;
    // Nothing happens until a bird finishes, and then the race timer stops.
    if (!race_.Tick()) return;
    screen.raceTimerOn = false;
    const RaceResult result = race_.result();
    if (result.closeRemark != 0) speak_(remark(CloseRaceRemarks, result.closeRemark));
    // A tied race shows a message in both rows, settles nothing and does not show the results box.
    if (result.tied) {
        for (int i = 0; i < 2; ++i)
            showMessage(i, TiedRaceText);
        return;
    }
    showResults(result);
}

void BirdRaceGame::setCash(int index, double value) {
    // Player 2's balance is a fixed-point amount of four decimals.
    if (index == 1) value = std::nearbyint(value * 10000) / 10000;
    cash[static_cast<std::size_t>(index)] = value;
    screen.players[static_cast<std::size_t>(index)].cash = CashText(value);
}

void BirdRaceGame::settle(int index, const std::string& winner, const std::string& place,
                          const std::string& show) {
    const auto i = static_cast<std::size_t>(index);
    const std::string& choice = betBirds[i];
    // The winner pays the bet, place pays nothing and costs nothing, and show costs half the bet;
    // for example, with a bet of 100 and cash of 1000, show leaves 950.
    if (choice == winner) {
        setCash(index, cash[i] + bets[i]);
    } else if (choice == place) {
        setCash(index, cash[i]);
    } else if (choice == show) {
        setCash(index, cash[i] - bets[i] / 2);
    } else {
        setCash(index, cash[i] - bets[i]);
        // Only a lost bet can make a player broke, and only while that player is still in.
        if (!out[i] && cash[i] <= 0) {
            // Broke: the game ends at the next Continue, and no bet of this race counts any more.
            std::string message = screen.players[i].name;
            message += ' ';
            message += GameOverText;
            showMessage(index, message);
            for (std::size_t p = 0; p < 2; ++p) {
                PlayerRow& row = screen.players[p];
                row.bet.assign(1, '0'); // a literal here trips a false alarm of GCC 12
                bets[p] = 0;
                row.nameEnabled = row.betEnabled = row.birdEnabled = false;
                out[p] = true;
            }
        }
    }
}

void BirdRaceGame::showResults(const RaceResult& result) {
    // Names are read from the lanes before settling; this is called only for untied races, so
    // place and show are real lanes.
    const std::string winner = race_.lane(result.winner).name;
    const std::string place = race_.lane(result.place).name;
    const std::string show = race_.lane(result.show).name;
    settle(0, winner, place, show);
    // Player 1 is settled first, so if that makes the game end, player 2's bet has already been
    // set to 0.
    if (PlayerCount == 2) settle(1, winner, place, show);
    screen.winBird = winner;
    screen.placeBird = place;
    screen.showBird = show;
    screen.resetEnabled = false;
    screen.resultsVisible = true;
    screen.nagTimerOn = true;
}

void BirdRaceGame::Continue() {
    resetBirds();
    // These buttons are turned back off below when the game has ended.
    screen.raceEnabled = screen.resetEnabled = true;
    screen.nagTimerOn = true;
    speak_(remark(AfterRaceRemarks, randomRemark()));
    memory_.RemarkIndex = 0;
    for (PlayerRow& row : screen.players)
        row.messageVisible = false;
    screen.resultsVisible = false;

    // Buttons are disabled and the track cleared before the message box, which the window shows
    // over this state.
    auto endButtons = [this] {
        screen.raceEnabled = screen.resetEnabled = false;
        screen.gameOverVisible = true;
        race_.Clear();
    };
    // In a two-player game, a broke player ends the game for both. The player with strictly more
    // cash is announced, and equal cash announces nobody.
    if (PlayerCount == 2 && (out[0] || out[1])) {
        endButtons();
        out = {true, true};
        PlayerCount = 0;
        for (int winner = 0; winner < 2; ++winner) {
            const auto w = static_cast<std::size_t>(winner);
            if (cash[1 - w] < cash[w]) {
                const std::string name = screen.players[w].name;
                messageBox_(BoxIcon::None, "", name + " WINS!");
                speak_(name + ", WINS!");
            }
        }
    } else if (PlayerCount == 1 && out[0]) {
        endButtons();
        const std::string name = screen.players[0].name;
        messageBox_(BoxIcon::Information, GameOverText, name + " " + GameOverText);
        speak_("Game over, " + name);
    }
}

void BirdRaceGame::NagTick() {
    // Counts one idle second per call and speaks only on the fifteenth, then starts counting
    // again.
    if (++memory_.IdleSeconds < NagAfterSeconds) return;
    // Cycles 1..6: 0 or 6 gives 1, so a reset index starts from the first nag.
    memory_.RemarkIndex = memory_.RemarkIndex % 6 + 1;
    speak_(remark(IdleNags, memory_.RemarkIndex));
    memory_.IdleSeconds = 0;
}

} // namespace quorp::birdrace
