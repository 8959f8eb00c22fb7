// The game around the race: validation, settlement, the end of a game and the commentary, with recording
// call-outs for speech and message boxes and the random source scripted where it matters.
#include "birdrace/BirdRaceGame.h"
#include "tests/birdrace/RaceScript.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quorp::birdrace {
namespace {

using Texts = std::vector<std::string>;

TEST(BetValue, LeadingNumberWithBlanksIgnored) {
    struct Case {
        const char* text;
        double value;
    } cases[] = {
        {"100", 100}, {"1 000", 1000},   {" 12.5 ", 12.5}, {"\t2\n0", 20}, {"abc", 0},        {"", 0},
        {"-5", -5},   {"- 5", -5},       {"1e3", 1000},    {"1e", 1},      {"2.5e-1x", 0.25}, {"3.5.2", 3.5},
        {".5", 0.5},  {"+7 dollars", 7}, {"$100", 0},      {"1,000", 1},   {"0", 0},          {"1\r000", 1},
    };
    // Blanks (spaces, tabs and newlines, but not CR) are dropped, then the longest leading number
    // is read: "- 5" gives -5, "3.5.2" gives 3.5, "1e" gives 1, and text with no leading number
    // such as "$100" gives 0.
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(BetValue(c.text), c.value) << c.text;
    // An exponent beyond the range of double gives infinity, and one far below it gives 0, instead
    // of an error.
    EXPECT_TRUE(std::isinf(BetValue("1e999")));
    EXPECT_EQ(BetValue("1e-999"), 0);
}

// Only a negative amount drops the blank, and -0.0 counts as not negative; every decimal given is
// kept, with no thousands separator.
TEST(CashText, DollarThenTheAmountWithABlankWhenNotNegative) {
    struct Case {
        double cash;
        const char* text;
    } cases[] = {{1000, "$ 1000"}, {0, "$ 0"},    {-0.0, "$ 0"},
                 {50.5, "$ 50.5"}, {-50, "$-50"}, {1234.5678, "$ 1234.5678"}};
    for (const Case& c : cases)
        EXPECT_EQ(CashText(c.cash), c.text);
}

// Fixture that builds a game around a seeded random source, a GameMemory and call-outs that record
// speech and message boxes; SetUp loads the game, so every test starts with the welcome already
// said.
class GameTest : public ::testing::Test {
protected:
    void SetUp() override { game.Load(); }

    // Players are numbered from 1 as on screen; row p is element p - 1.
    PlayerRow& row(int player) { return game.screen.players[static_cast<std::size_t>(player - 1)]; }
    const std::string& laneName(int lane) { return game.race().lane(lane).name; }
    void enter(int player, const std::string& name, const std::string& bet, const std::string& bird) {
        row(player).name = name;
        row(player).bet = bet;
        row(player).bird = bird;
    }
    void setCash(int player, double value) {
        game.cash[static_cast<std::size_t>(player - 1)] = value;
        // The screen text is set along with the cash, so the row shows what the game itself would
        // show for that amount.
        row(player).cash = CashText(value);
    }
    // Ends the running race in one tick: `winner` crosses the line, then place and show, the others
    // further back; no bursts, not close.
    void finish(int winner, int place, int show) {
        // A source of 0.0 makes every burst test fail, so each bird moves by its own speed this
        // tick.
        random.setSource([] { return 0.0; });
        RaceModel& race = game.raceForTests();
        // Lanes that are not placed get 400, 401 and so on, so no two of them are level.
        int behind = 400;
        for (int k = 1; k <= 5; ++k) {
            // Every bird speed is at least 3, so the winner at 92 reaches 90 or less in this one
            // tick.
            const int x = k == winner ? 92 : k == place ? 200 : k == show ? 300 : behind++;
            race.setLane(k, testing::lane(race.lane(k).name.c_str(), x, true, k));
        }
        game.Tick();
        // Clears the scripted source before any later draw.
        random.setSource({});
    }

    // A fixed seed makes the unscripted draws repeat from run to run.
    core::Random random{2026};
    GameMemory memory;
    Texts said;
    Texts boxes;
    BirdRaceGame game{{random, memory, [this](const std::string& text) { said.push_back(text); },
                       [this](BoxIcon icon, const std::string& title, const std::string& text) {
                           // Icon, title and text are folded into one string, "i|" for Information
                           // and "-|" otherwise, so one comparison checks all three.
                           boxes.push_back((icon == BoxIcon::Information ? "i|" : "-|") + title + "|" + text);
                       }}};
};

TEST_F(GameTest, LoadShowsNoGameAndWelcomes) {
    EXPECT_EQ(said, Texts{"Welcome to the Zudu Rozo."});
    EXPECT_EQ(game.PlayerCount, 0);
    EXPECT_TRUE(game.screen.gameOverVisible);
    EXPECT_FALSE(game.screen.raceEnabled);
    EXPECT_FALSE(game.screen.resetEnabled);
    EXPECT_TRUE(game.screen.nagTimerOn);
    for (int p = 1; p <= 2; ++p) {
        EXPECT_EQ(row(p).cash, "$ 0");
        EXPECT_FALSE(row(p).nameEnabled || row(p).betEnabled || row(p).birdEnabled);
    }
    // Before any race, the lanes show placeholder names.
    EXPECT_EQ(laneName(1), "Bird1");
    EXPECT_EQ(game.race().picture(), TrackPicture::Empty);
    // With no game, Race and Reset Race (F5, F6) do nothing.
    game.Race();
    game.ResetRace();
    EXPECT_EQ(said.size(), 1u);
    EXPECT_FALSE(game.race().running());
    EXPECT_EQ(laneName(1), "Bird1");
}

TEST_F(GameTest, RaceValidatesPlayerOneInOrderAndFixesTheName) {
    game.NewGame(1);
    struct Case {
        const char* name;
        const char* bet;
        bool chooseBird;
        const char* message; // nullptr: accepted
        const char* spoken;
    } cases[] = {
        {"", "100", true, "Enter a name for player 1!", "Player 1, type in your name."},
        {"Ann", "", true, "Make a bet Ann!", "Make a bet, Ann"},
        {"Ann", "ten", true, "Make a bet Ann!", "Make a bet, Ann"},
        {"Ann", "-5", true, "Make a bet Ann!", "Make a bet, Ann"},
        {"Ann", "1000.01", true, "You don't have that much money Ann!",
         "You don't have that much money, Ann."},
        {"Ann", "1 001", true, "You don't have that much money Ann!", "You don't have that much money, Ann."},
        {"Ann", "1 000", false, "Select a bird Ann!", nullptr}, // a random hint is said
        {"Ann", "1 000", true, nullptr, nullptr},               // the whole cash is a valid bet
    };
    // Checks run in order (name, then bet, then cash, then bird), so each case fails only at its
    // first missing item. A negative bet is rejected like text, "1 001" reads as 1001, which is
    // over the 1000 starting cash, and exactly 1000 is accepted.
    for (const Case& c : cases) {
        said.clear();
        game.NewGame(1);
        enter(1, c.name, c.bet, c.chooseBird ? laneName(2) : "");
        // A non-zero index lets the test see each rejection set the nag order back to 0.
        memory.RemarkIndex = 3;
        game.Race();
        if (c.message == nullptr) {
            EXPECT_FALSE(row(1).messageVisible);
            EXPECT_TRUE(game.race().running());
            EXPECT_FALSE(game.screen.raceEnabled);
            EXPECT_FALSE(game.screen.nagTimerOn);
            EXPECT_EQ(game.bets[0], 1000);
            EXPECT_TRUE(said.empty());
            continue;
        }
        EXPECT_TRUE(row(1).messageVisible) << c.message;
        EXPECT_EQ(row(1).message, c.message);
        ASSERT_EQ(said.size(), 1u) << c.message;
        if (c.spoken) {
            EXPECT_EQ(said[0], c.spoken);
        } else {
            EXPECT_NE(std::find(BirdChoiceHints.begin(), BirdChoiceHints.end(), said[0]),
                      BirdChoiceHints.end());
        }
        EXPECT_EQ(memory.RemarkIndex, 0);
        EXPECT_FALSE(game.race().running());
        EXPECT_TRUE(game.screen.raceEnabled);
        // Once a name is accepted, its box is disabled; an empty name stays editable.
        EXPECT_EQ(row(1).nameEnabled, std::string(c.name).empty()) << "an accepted name is fixed";
    }
}

TEST_F(GameTest, SettlementWithAHundredOnWinPlaceShowAndLoss) {
    struct Case {
        int chosenLane; // the race finishes with lane 1 first, 2 second, 3 third
        double cash;
        bool broke;
    } cases[] = {{1, 200, false}, {2, 100, false}, {3, 50, false}, {4, 0, true}};
    for (const Case& c : cases) {
        said.clear();
        boxes.clear();
        game.NewGame(1);
        setCash(1, 100);
        enter(1, "Ann", "100", laneName(c.chosenLane));
        game.Race();
        ASSERT_TRUE(game.race().running());
        finish(1, 2, 3);
        EXPECT_EQ(game.cash[0], c.cash) << c.chosenLane;
        EXPECT_EQ(row(1).cash, CashText(c.cash));
        EXPECT_TRUE(game.screen.resultsVisible);
        EXPECT_EQ(game.screen.winBird, laneName(1));
        EXPECT_EQ(game.screen.placeBird, laneName(2));
        EXPECT_EQ(game.screen.showBird, laneName(3));
        EXPECT_FALSE(game.screen.resetEnabled);
        EXPECT_FALSE(game.screen.raceEnabled);
        EXPECT_TRUE(game.screen.nagTimerOn);
        // The broke message is already shown when the results appear, before Continue.
        EXPECT_EQ(row(1).messageVisible, c.broke);
        EXPECT_TRUE(said.empty()) << "no close race";

        // Continue hides the results and says one after-race remark; a broke single player then
        // also gets the game-over box and speech.
        game.Continue();
        ASSERT_GE(said.size(), 1u);
        EXPECT_NE(std::find(AfterRaceRemarks.begin(), AfterRaceRemarks.end(), said[0]),
                  AfterRaceRemarks.end());
        EXPECT_FALSE(game.screen.resultsVisible);
        EXPECT_FALSE(row(1).messageVisible);
        if (c.broke) {
            EXPECT_EQ(boxes, Texts{"i|GAME OVER!|Ann GAME OVER!"});
            EXPECT_EQ(said.back(), "Game over, Ann");
            EXPECT_TRUE(game.screen.gameOverVisible);
            EXPECT_FALSE(game.screen.raceEnabled || game.screen.resetEnabled);
            EXPECT_EQ(game.race().picture(), TrackPicture::Empty);
            EXPECT_EQ(game.PlayerCount, 1);
            EXPECT_EQ(row(1).bet, "0");
            EXPECT_FALSE(row(1).nameEnabled || row(1).betEnabled || row(1).birdEnabled);
        } else {
            EXPECT_TRUE(boxes.empty());
            EXPECT_EQ(said.size(), 1u);
            EXPECT_TRUE(game.screen.raceEnabled && game.screen.resetEnabled);
            // New birds are drawn after each race, so the bird choice is emptied.
            EXPECT_EQ(row(1).bird, "") << "new birds: the choice is empty";
            EXPECT_EQ(game.race().picture(), TrackPicture::Standing);
        }
    }
}

TEST_F(GameTest, ABirdChosenWhileTheBirdsFlyDoesNotChangeTheBet) {
    game.NewGame(1);
    enter(1, "Ann", "100", laneName(4));
    game.Race();
    row(1).bird = laneName(1); // the leader, chosen when it is about to win
    // Bet and bird are taken when Race is pressed, so editing the boxes mid-race changes nothing:
    // 1000 - 100 = 900.
    row(1).bet = "900";
    finish(1, 2, 3);
    EXPECT_EQ(game.cash[0], 900) << "the bet of 100 on lane 4 was lost";
}

TEST_F(GameTest, ABrokePlayerOneCancelsPlayerTwosBetAndTheRicherWins) {
    game.NewGame(2);
    setCash(1, 100);
    // Ann stakes all 100 on lane 5, which finishes out of the money, leaving her at 0.
    enter(1, "Ann", "100", laneName(5));
    enter(2, "Bob", "50", laneName(1));
    game.Race();
    ASSERT_TRUE(game.race().running());
    finish(1, 2, 3);
    EXPECT_EQ(game.cash[0], 0);
    // Bob's 50 on the winner would have made 1050, but the broke first player cancels his bet.
    EXPECT_EQ(game.cash[1], 1000) << "player 2 won, but the bet was cancelled";
    EXPECT_EQ(row(1).message, "Ann GAME OVER!");
    EXPECT_TRUE(row(1).messageVisible);
    EXPECT_EQ(row(2).bet, "0");
    EXPECT_TRUE(game.out[0] && game.out[1]);

    said.clear();
    game.Continue();
    // The end-of-game box has no icon and no title, only the richer player's name.
    EXPECT_EQ(boxes, Texts{"-||Bob WINS!"});
    // An after-race remark comes first, then the winner is announced.
    ASSERT_EQ(said.size(), 2u);
    EXPECT_EQ(said[1], "Bob, WINS!");
    EXPECT_EQ(game.PlayerCount, 0);
    EXPECT_TRUE(game.screen.gameOverVisible);
    EXPECT_FALSE(game.screen.raceEnabled || game.screen.resetEnabled);
}

TEST_F(GameTest, TheEndOfATwoPlayerGameNamesTheRicherPlayerOrNobody) {
    struct Case {
        double cash1, cash2;
        Texts boxes;
    } cases[] = {{0, 500, {"-||Bob WINS!"}}, {300, 0, {"-||Ann WINS!"}}, {250, 250, {}}};
    for (const Case& c : cases) {
        boxes.clear();
        game.NewGame(2);
        row(1).name = "Ann";
        row(2).name = "Bob";
        setCash(1, c.cash1);
        setCash(2, c.cash2);
        // Both players are marked out directly, so Continue reaches the end of the game without a
        // race.
        game.out = {true, true};
        game.Continue();
        EXPECT_EQ(boxes, c.boxes);
        EXPECT_EQ(game.PlayerCount, 0);
        EXPECT_TRUE(game.screen.gameOverVisible);
    }
}

TEST_F(GameTest, PlayerTwosCashKeepsFourDecimals) {
    game.NewGame(2);
    // A fifth decimal makes the rounding to four decimals visible.
    setCash(2, 1000.00005);
    enter(1, "Ann", "1", laneName(1));
    enter(2, "Bob", "0.00003", laneName(3));
    game.Race();
    finish(1, 2, 3);
    EXPECT_DOUBLE_EQ(game.cash[1], 1000.0); // 1000.00005 - 0.000015, to four decimals
    EXPECT_EQ(row(2).cash, "$ 1000");
    // Ann's winning bet of 1 adds 1 to her 1000.
    EXPECT_EQ(game.cash[0], 1001);
}

TEST_F(GameTest, ATiedRaceSettlesNothingAndWaitsForReset) {
    game.NewGame(1);
    enter(1, "Ann", "100", laneName(1));
    game.Race();
    random.setSource([] { return 0.0; });
    RaceModel& race = game.raceForTests();
    for (int k = 1; k <= 5; ++k)
        race.setLane(k, testing::lane(race.lane(k).name.c_str(),
                                      k == 1   ? 92
                                      : k <= 3 ? 150
                                               : 300 + k,
                                      true, k));
    // Lane 1 finishes at 89 (speed 3) or lower before lanes 2 and 3 move: they stay level at 150.
    game.Tick();
    random.setSource({});
    // Both rows show the tie, even though only player 1 is playing.
    EXPECT_EQ(row(1).message, "TIED RACE!");
    EXPECT_EQ(row(2).message, "TIED RACE!");
    EXPECT_TRUE(row(1).messageVisible && row(2).messageVisible);
    EXPECT_FALSE(game.screen.resultsVisible);
    EXPECT_EQ(game.cash[0], 1000);
    EXPECT_FALSE(game.screen.raceEnabled);
    // After a tie, only Reset Race is offered, and the bet is neither paid nor lost.
    EXPECT_TRUE(game.screen.resetEnabled);
    EXPECT_FALSE(game.screen.nagTimerOn);

    game.ResetRace();
    EXPECT_TRUE(game.screen.raceEnabled);
    EXPECT_EQ(row(1).bet, "100") << "the bet stays in its box";
    EXPECT_EQ(game.race().picture(), TrackPicture::Standing);
}

TEST_F(GameTest, ACloseRaceIsRemarkedOnAndThenSettled) {
    game.NewGame(1);
    enter(1, "Ann", "100", laneName(2));
    game.Race();
    said.clear();
    // Each burst is 16 pixels, so lane 1 moves from 100 to 84 and finishes; the lanes after it do
    // not move that tick, so lane 2 stays at 110, and 110 - 84 = 26 is under 30, which counts as
    // close.
    random.setSource([] { return 0.5; }); // a burst for everyone; a remark drawn now is number 4
    RaceModel& race = game.raceForTests();
    const int xs[] = {100, 110, 120, 140, 160}; // lane 1 finishes at 84, lane 2 is 26 pixels behind
    for (int k = 1; k <= 5; ++k)
        race.setLane(k, testing::lane(race.lane(k).name.c_str(), xs[k - 1], true, k));
    game.Tick();
    random.setSource({});
    EXPECT_EQ(said, Texts{"By the skin of his beak."});
    EXPECT_TRUE(game.screen.resultsVisible);
    // The bet was on lane 2, which placed, and a place keeps the cash unchanged.
    EXPECT_EQ(game.cash[0], 1000) << "placed";
}

TEST_F(GameTest, NagsEveryFifteenIdleSecondsInOrderAndRestartAfterARandomRemark) {
    // Each NagTick stands for one idle second, and a nag is said on every fifteenth.
    auto idleSeconds = [this](int seconds) {
        for (int i = 0; i < seconds; ++i)
            game.NagTick();
    };
    said.clear();
    idleSeconds(14);
    EXPECT_TRUE(said.empty());
    idleSeconds(1);
    EXPECT_EQ(said, Texts{"Are you still there?"});
    idleSeconds(15);
    EXPECT_EQ(said.back(), "Hey there, why don't you race.");
    idleSeconds(10);
    // Input resets the second count but not the position in the nag order, so the next nag is the
    // third.
    game.InputChanged(); // typing starts the count again
    idleSeconds(14);
    EXPECT_EQ(said.size(), 2u);
    idleSeconds(1);
    EXPECT_EQ(said.back(), "Come on, let's get racing again.");
    // Three more nags: the fourth, fifth and sixth.
    idleSeconds(15 * 3);
    EXPECT_EQ(said.back(), "What's holding things up?");
    idleSeconds(15);
    EXPECT_EQ(said.back(), "Are you still there?") << "back to the first after the sixth";

    // A random remark (a bird-choice hint here) sets the order back to the first nag.
    game.NewGame(1);
    // With no bird chosen, Race is refused with a random bird-choice hint, which sets the nag
    // order back to the first.
    enter(1, "Ann", "5", "");
    game.Race();
    idleSeconds(15);
    EXPECT_EQ(said.back(), "Are you still there?");
    // Closing the window resets the count, not the order.
    idleSeconds(10);
    game.Close();
    EXPECT_EQ(memory.IdleSeconds, 0);
    // One nag has been said since the hint, so the order stands at 1 while the second count is 0.
    EXPECT_EQ(memory.RemarkIndex, 1);
}

TEST_F(GameTest, OnePlayerGameInTheMiddleOfATwoPlayerGameNeedsOnlyPlayerOne) {
    game.NewGame(2);
    enter(1, "Ann", "10", laneName(1));
    // Switching to one player marks player 2 out, clears and disables that row, and empties player
    // 1's entries.
    game.NewGame(1);
    EXPECT_TRUE(game.out[1]);
    EXPECT_EQ(row(2).cash, "");
    EXPECT_FALSE(row(2).nameEnabled || row(2).betEnabled || row(2).birdEnabled);
    EXPECT_EQ(row(1).name, "");
    enter(1, "Ann", "10", laneName(1));
    game.Race();
    EXPECT_TRUE(game.race().running());
    // Reset Race during the race abandons it: nothing is settled.
    game.ResetRace();
    EXPECT_FALSE(game.race().running());
    EXPECT_TRUE(game.screen.raceEnabled);
    EXPECT_EQ(game.cash[0], 1000);
    row(1).bird = laneName(1); // new birds: choose again
    // F5 while "Race!" is disabled does nothing.
    game.Race();
    ASSERT_TRUE(game.race().running());
    said.clear();
    // Race is disabled while the birds fly, so this call says nothing.
    game.Race();
    EXPECT_TRUE(said.empty());
}

} // namespace
} // namespace quorp::birdrace
