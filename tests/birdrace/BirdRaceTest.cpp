// The race model: the bird table, choosing birds, the tick, the end of a race and the ranking.
#include "birdrace/BirdRace.h"
#include "tests/birdrace/RaceScript.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace quorp::birdrace {
namespace {

using testing::lane;
using testing::script;

TEST(BirdTable, ThirtyBirdsOfThreeSpeedsFoundByName) {
    std::map<int, int> speeds;
    std::set<std::string> names;
    for (const BirdKind& bird : BirdTable) {
        ++speeds[bird.speed];
        names.insert(bird.name);
    }
    EXPECT_EQ(speeds, (std::map<int, int>{{3, 12}, {5, 9}, {7, 9}}));
    EXPECT_EQ(names.size(), 30u);
    struct Case {
        const char* name;
        int speed;
    } cases[] = {{"Lark", 5},  {"Pidgeon", 3}, {"Hummingbird", 7}, {"Wren", 7},
                 {"Crane", 3}, {"wren", 0},    {"Bird1", 0},       {"", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(SpeedOf(c.name), c.speed) << c.name;
    EXPECT_STREQ(BirdTable[0].name, "Lark");
    EXPECT_STREQ(BirdTable[29].name, "Wren");
}

TEST(RaceModel, BeforeTheFirstRaceTheLanesShowPlaceholders) {
    core::Random random(1);
    RaceModel race(random);
    for (int k = 1; k <= 5; ++k) {
        EXPECT_EQ(race.lane(k).name, "Bird" + std::to_string(k));
        EXPECT_EQ(race.lane(k).y, 84 * (k - 1));
    }
    EXPECT_EQ(race.picture(), TrackPicture::Empty);
}

TEST(RaceModel, ResetBirdsAlwaysGivesFiveDifferentBirdsAtTheStart) {
    core::Random random(7);
    RaceModel race(random);
    std::map<std::string, int> drawn;
    for (int i = 0; i < 3000; ++i) {
        race.ResetBirds();
        std::set<std::string> names;
        for (const Lane& l : race.lanes()) {
            names.insert(l.name);
            ++drawn[l.name];
            ASSERT_EQ(l.speed, SpeedOf(l.name));
            ASSERT_GT(l.speed, 0);
            ASSERT_EQ(l.x, StartX);
            ASSERT_FALSE(l.returning);
        }
        ASSERT_EQ(names.size(), 5u);
    }
    EXPECT_EQ(drawn.size(), 30u);
    // The first and last birds of the table are drawn about half as often as the others.
    EXPECT_LT(drawn["Lark"], drawn["Eagle"] * 3 / 4);
    EXPECT_LT(drawn["Wren"], drawn["Crane"] * 3 / 4);
    EXPECT_EQ(race.picture(), TrackPicture::Standing);
    EXPECT_EQ(race.drawnFrame(), 5);
    EXPECT_FALSE(race.running());
}

TEST(RaceModel, ALaneDrawsAgainWhileAnotherLaneShowsItsBird) {
    // nearest(29u + 1): u = 0 gives bird 1, 1/29 bird 2, ...
    auto bird = [](int n) { return (n - 1) / 29.0; };
    core::Random random;
    random.setSource(script({bird(1), bird(1), bird(2), bird(3), bird(4), bird(5)}));
    RaceModel race(random);
    race.ResetBirds();
    EXPECT_EQ(race.lane(1).name, "Lark");
    EXPECT_EQ(race.lane(2).name, "Eagle"); // "Lark" again was drawn anew
    EXPECT_EQ(race.lane(5).name, "Pelican");

    // The next race: lane 1 may not take a bird that a lower lane still shows from the last race.
    random.setSource(script({bird(3), bird(6), bird(7), bird(8), bird(9), bird(10), bird(11)}));
    race.ResetBirds();
    EXPECT_EQ(race.lane(1).name, "Teal"); // "Loon" is still shown in lane 3
    EXPECT_EQ(race.lane(2).name, "Jay");
    EXPECT_EQ(race.lane(5).name, "Thrush");
}

TEST(RaceModel, ASpeedSevenBirdWithoutBurstsTurnsAt500AndFinishesAt90) {
    core::Random random;
    random.setSource([] { return 0.0; }); // every burst test fails: nearest(300 * 0 + 1) = 1
    RaceModel race(random, 630);
    const char* birds[] = {"Teal", "Jay", "Hawk", "Oriole", "Cardinal"};
    for (int k = 1; k <= 5; ++k)
        race.setLane(k, lane(birds[k - 1], StartX, false, k));
    race.Start();
    int ticks = 0, turnedAt = 0, turnedTick = 0;
    while (!race.Tick()) {
        ++ticks;
        if (race.lane(1).returning && turnedAt == 0) {
            turnedAt = race.lane(1).x;
            turnedTick = ticks;
        }
        ASSERT_LT(ticks, 1000);
    }
    EXPECT_EQ(turnedAt, 504); // 91 + 59 * 7
    EXPECT_EQ(turnedTick, 59);
    EXPECT_EQ(ticks + 1, 119);
    EXPECT_EQ(race.lane(1).x, 84); // 504 - 60 * 7: the first value at 90 or less
    // Lanes 2 to 5 kept their places of the tick before: all at 91, so second and third are equal.
    for (int k = 2; k <= 5; ++k)
        EXPECT_EQ(race.lane(k).x, 91);
    const RaceResult result = race.result();
    EXPECT_EQ(result.winner, 1);
    EXPECT_TRUE(result.tied);
    EXPECT_EQ(result.place, 0);
    EXPECT_EQ(result.show, 0);
    EXPECT_EQ(result.closeRemark, 1); // 7 pixels behind: nearest(5 * 0 + 1)
    EXPECT_FALSE(race.running());
    EXPECT_EQ(race.picture(), TrackPicture::Finished);
    for (const Lane& l : race.lanes())
        EXPECT_FALSE(l.returning);
}

TEST(RaceModel, BurstsStepSixteenAndTheFrameCyclesThroughNine) {
    core::Random random;
    // nearest(300u + 1) >= 150 from u = 148.5 / 300: a burst; below it the bird's own speed.
    random.setSource(script({148.6 / 300, 148.4 / 300}));
    RaceModel race(random, 630);
    for (int k = 1; k <= 5; ++k)
        race.setLane(k, lane("Loon", StartX, false, k)); // speed 3
    race.Start();
    std::vector<int> frames;
    for (int i = 0; i < 10; ++i) {
        ASSERT_FALSE(race.Tick());
        frames.push_back(race.drawnFrame());
    }
    EXPECT_EQ(frames, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 1}));
    // Lanes alternate burst and no burst: 1, 3, 5 burst in odd ticks, 2 and 4 in even ones.
    EXPECT_EQ(race.lane(1).x, StartX + 5 * 16 + 5 * 3);
    EXPECT_EQ(race.lane(2).x, StartX + 5 * 3 + 5 * 16);
}

TEST(RaceModel, ABirdThatTurnedKeepsFlyingBackUntilTheEnd) {
    core::Random random;
    random.setSource([] { return 0.0; });
    RaceModel race(random, 630);
    for (int k = 1; k <= 5; ++k)
        race.setLane(k, lane("Crane", 600, k == 1, k)); // lane 1 has turned already
    race.Start();
    race.Tick();
    EXPECT_EQ(race.lane(1).x, 597);
    EXPECT_TRUE(race.lane(1).returning);
    EXPECT_EQ(race.lane(2).x, 603);
    EXPECT_TRUE(race.lane(2).returning); // beyond the turning point: from this tick on
    race.setLane(3, lane("Crane", 480, true, 3));
    race.setLane(4, lane("Teal", 493, false, 4)); // reaches 500 exactly: the turning point
    race.setLane(5, lane("Teal", 492, false, 5)); // 499: not yet
    race.Tick();
    EXPECT_TRUE(race.lane(3).returning) << "below the turning point again, still flying back";
    EXPECT_EQ(race.lane(4).x, 500);
    EXPECT_TRUE(race.lane(4).returning);
    EXPECT_EQ(race.lane(5).x, 499);
    EXPECT_FALSE(race.lane(5).returning);
}

TEST(RaceModel, WhenLaneThreeFinishesLanesFourAndFiveKeepTheirPlaces) {
    core::Random random;
    random.setSource([] { return 0.0; });
    RaceModel race(random, 630);
    race.setLane(1, lane("Crane", 150, true, 1));  // 147 after its move
    race.setLane(2, lane("Robin", 180, true, 2));  // 175
    race.setLane(3, lane("Teal", 97, true, 3));    // 90 exactly: finishes
    race.setLane(4, lane("Robin", 149, true, 4));  // would be 144, ahead of lane 1, had it moved
    race.setLane(5, lane("Crane", 400, false, 5)); // would be 403
    race.Start();
    ASSERT_TRUE(race.Tick());
    EXPECT_EQ(race.lane(4).x, 149);
    EXPECT_EQ(race.lane(5).x, 400);
    const RaceResult result = race.result();
    EXPECT_EQ(result.winner, 3);
    EXPECT_EQ(result.place, 1);
    EXPECT_EQ(result.show, 4);
    EXPECT_FALSE(result.tied);
    EXPECT_EQ(result.closeRemark, 0); // 57 pixels behind
}

TEST(RaceModel, RankingTiesLaneOrderAndTheCloseRaceRemark) {
    struct Case {
        std::array<int, 5> xs;
        int winner, place, show;
        bool tied;
        bool close;
    } cases[] = {
        {{85, 100, 100, 200, 300}, 1, 0, 0, true, true},   // equal second and third: tied
        {{300, 85, 200, 120, 200}, 2, 4, 3, false, false}, // equal third and fourth: the lower lane shows
        {{200, 300, 85, 114, 400}, 3, 4, 1, false, true},  // 29 pixels behind: close
        {{200, 300, 85, 115, 400}, 3, 4, 1, false, false}, // 30 pixels behind: not close
        {{90, 120, 119, 500, 95}, 1, 5, 3, false, true},
    };
    for (const Case& c : cases) {
        core::Random random;
        random.setSource([] { return 0.5; }); // a remark drawn now is nearest(3.5) = 4
        RaceModel race(random, 630);
        for (int k = 1; k <= 5; ++k)
            race.setLane(k, lane("Lark", c.xs[static_cast<std::size_t>(k - 1)], true, k));
        const RaceResult result = race.CalculateResults();
        EXPECT_EQ(result.winner, c.winner) << c.xs[0];
        EXPECT_EQ(result.place, c.place) << c.xs[0];
        EXPECT_EQ(result.show, c.show) << c.xs[0];
        EXPECT_EQ(result.tied, c.tied) << c.xs[0];
        EXPECT_EQ(result.closeRemark, c.close ? 4 : 0) << c.xs[0];
    }
    EXPECT_STREQ(CloseRaceRemarks[3], "By the skin of his beak.");
    EXPECT_STREQ(CloseRaceRemarks[5], "A nail biter");
}

TEST(RaceModel, ResetBirdsDuringARaceAbandonsIt) {
    core::Random random(5);
    RaceModel race(random);
    race.ResetBirds();
    race.Start();
    for (int i = 0; i < 30; ++i)
        race.Tick();
    race.ResetBirds();
    EXPECT_FALSE(race.running());
    EXPECT_FALSE(race.Tick());
    for (const Lane& l : race.lanes())
        EXPECT_EQ(l.x, StartX);
}

} // namespace
} // namespace quorp::birdrace
