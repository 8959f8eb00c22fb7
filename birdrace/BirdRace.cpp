/*
 * Runs the bird race without drawing anything. ResetBirds gives the five lanes different birds
 * from the thirty-bird table and puts them at the start. Start arms the race, and each Tick moves
 * every lane by its speed or by a burst. A bird turns back near the right edge and finishes when
 * it comes back to the finish on the left. When a bird finishes, CalculateResults ranks the lanes
 * by position, and the model records which picture and frame the window should paint.
 */
#include "birdrace/BirdRace.h"

#include <algorithm>

namespace quorp::birdrace {

const std::array<BirdKind, 30> BirdTable = {{
    {"Lark", 5},    {"Eagle", 5},   {"Loon", 3},    {"Rooster", 3}, {"Pelican", 3},     {"Teal", 7},
    {"Jay", 7},     {"Goose", 3},   {"Hawk", 7},    {"Thrush", 5},  {"Puffin", 5},      {"Pidgeon", 3},
    {"Robin", 5},   {"Parrot", 3},  {"Quail", 3},   {"Oriole", 7},  {"Cardinal", 7},    {"Martin", 5},
    {"Owl", 3},     {"Chicken", 3}, {"Bluejay", 7}, {"Seagull", 5}, {"Hummingbird", 7}, {"Canary", 7},
    {"Buzzard", 3}, {"Mallard", 3}, {"Crow", 5},    {"Dove", 5},    {"Crane", 3},       {"Wren", 7},
}};

const std::array<const char*, 6> CloseRaceRemarks = {"Cloce Race.",     "That was cloce.",
                                                     "A photo finish.", "By the skin of his beak.",
                                                     "Cloce call.",     "A nail biter"};

// Linear search from the top of the table, so the first entry with a matching name decides the
// speed.
int SpeedOf(std::string_view name) {
    for (const BirdKind& bird : BirdTable)
        if (name == bird.name) return bird.speed;
    return 0;
}

RaceModel::RaceModel(core::Random& random, int width) : random_(random), width_(width) {
    for (int i = 0; i < 5; ++i) {
        Lane& lane = lanes_[static_cast<std::size_t>(i)];
        lane.name = "Bird" + std::to_string(i + 1);
        lane.y = LaneHeight * i;
    }
}

void RaceModel::ResetBirds() {
    for (Lane& lane : lanes_)
        lane.returning = false;
    // Each lane draws until its bird differs from what the four other lanes show at that moment: this
    // race's birds above it, the previous race's below.
    for (std::size_t k = 0; k < lanes_.size(); ++k) {
        auto taken = [&](const std::string& name) {
            for (std::size_t other = 0; other < lanes_.size(); ++other)
                if (other != k && lanes_[other].name == name) return true;
            return false;
        };
        do {
            // The drawn number is 1-based, so the table index is number - 1.
            const int number = drawRounded(29); // 1..30
            lanes_[k].name = BirdTable[static_cast<std::size_t>(number - 1)].name;
        } while (taken(lanes_[k].name));
        // The speed is looked up by name after the final draw, so it always matches the bird that
        // stayed in the lane.
        lanes_[k].speed = SpeedOf(lanes_[k].name);
    }
    // Positions are reset only after all five names are settled, and the y of each lane is its
    // fixed lane band.
    for (std::size_t k = 0; k < lanes_.size(); ++k) {
        lanes_[k].x = StartX;
        lanes_[k].y = LaneHeight * static_cast<int>(k);
    }
    picture_ = TrackPicture::Standing;
    drawnFrame_ = 5;
    running_ = false;
    result_ = {};
}

void RaceModel::Start() {
    frame_ = 1;
    running_ = true;
}

bool RaceModel::Tick() {
    if (!running_) return false;
    picture_ = TrackPicture::Racing;
    drawnFrame_ = frame_;
    for (Lane& lane : lanes_) {
        // A draw of 150 or more replaces the lane's own speed with the 16-pixel burst for this
        // tick only, in either direction.
        const int step = drawRounded(300) >= BurstFrom ? BurstStep : lane.speed;
        lane.x += lane.returning ? -step : step;
        // With the default width of 630, a bird turns once x reaches 500, and it stays returning
        // until it finishes.
        if (lane.x >= width_ - TurnMargin) lane.returning = true;
        // Birds start at 91, one pixel right of the finish, and only a returning bird moves left,
        // so a finish happens only on the way back; for example, a returning bird at 95 with speed
        // 7 lands at 88, which is at or left of 90.
        if (lane.x <= FinishX) {
            // The lanes below this one neither move nor are drawn in this tick.
            lane.returning = false;
            result_ = CalculateResults();
            return true;
        }
    }
    // Cycles 1..9: frame 9 gives 9 % 9 + 1 = 1.
    frame_ = frame_ % FrameCount + 1;
    return false;
}

RaceResult RaceModel::CalculateResults() {
    std::array<int, 5> xs{};
    for (std::size_t k = 0; k < lanes_.size(); ++k)
        xs[k] = lanes_[k].x;
    // Sorted ascending, so xs[0] is the bird furthest left, that is, the one furthest along its
    // way home.
    std::sort(xs.begin(), xs.end());
    // Gives the lowest-numbered lane at that x, or 0 if none is there.
    auto firstLaneAt = [&](int x) {
        for (std::size_t k = 0; k < lanes_.size(); ++k)
            if (lanes_[k].x == x) return static_cast<int>(k) + 1;
        return 0;
    };

    RaceResult result;
    // Close when the runner-up is within 30 pixels; for example, xs = {88, 105, ...} is close
    // because 105 < 118.
    if (xs[1] < xs[0] + 30) result.closeRemark = drawRounded(5);
    result.winner = firstLaneAt(xs[0]);
    // When second and third stand at the same x, only the winner is ranked, and place and show
    // stay 0.
    if (xs[1] == xs[2]) {
        result.tied = true;
    } else {
        result.place = firstLaneAt(xs[1]);
        result.show = firstLaneAt(xs[2]);
    }
    picture_ = TrackPicture::Finished;
    drawnFrame_ = 3;
    running_ = false;
    for (Lane& lane : lanes_)
        lane.returning = false;
    result_ = result;
    return result;
}

} // namespace quorp::birdrace
