#pragma once
#include "core/random/Random.h"

#include <array>
#include <string>
#include <string_view>

namespace quorp::birdrace {

struct BirdKind {
    const char* name;
    int speed; // pixels per tick
};
// The thirty birds, in the order the random draw numbers them (bird n is [n - 1]).
extern const std::array<BirdKind, 30> BirdTable;
// The speed of the first bird of the table with this name; 0 for a name that is not there.
int SpeedOf(std::string_view name);

// Track geometry, in pixels of the drawing area.
inline constexpr int StartX = 91;      // every bird starts here
inline constexpr int FinishX = 90;     // a bird at or left of this after its move has finished
inline constexpr int TurnMargin = 130; // a bird at or right of width - this turns back
inline constexpr int LaneHeight = 84;
inline constexpr int BurstStep = 16;  // the step of a burst
inline constexpr int BurstFrom = 150; // a burst draw of this or more is a burst
inline constexpr int SpriteWidth = 110, SpriteHeight = 54;
inline constexpr int BadgeSize = 45, BadgeDx = 110, BadgeDy = 10; // a badge's place beside its bird
inline constexpr int FrameCount = 9;
inline constexpr int TrackWidth = 630; // the game window's drawing area

struct Lane {
    std::string name; // shown in the lane's label
    int speed = 0;
    int x = StartX;
    int y = 0;
    bool returning = false;
};

// The close-race remarks (remark n is [n - 1]).
extern const std::array<const char*, 6> CloseRaceRemarks;

// The ranking at the end of a race. Lanes are numbered 1..5; place and show are 0 in a tied race.
struct RaceResult {
    int winner = 0;
    int place = 0;
    int show = 0;
    bool tied = false;
    int closeRemark = 0; // 1..6: the close-race remark to say; 0: the race was not close
};

// What the drawing area shows, so that a window can paint it from the model alone.
enum class TrackPicture {
    Empty,    // only the track: no game
    Standing, // the birds at the start, facing the turning point, frame 5
    Racing,   // each bird drawn from the sheet of its way with the race's frame
    Finished, // every bird flying back, frame 3, with the three badges (the first only, when tied)
};

// The race itself: five lanes, the shared sprite frame and the tick, over a uniform random source. It needs
// no drawing to run; TrackPicture and the lanes say what is to be shown.
class RaceModel {
public:
    explicit RaceModel(core::Random& random, int width = TrackWidth);

    // New birds with five different names at the start; stops the race.
    void ResetBirds();
    // Frame 1, and the tick runs.
    void Start();
    // One step of the race. Returns true when a bird has finished in this step; the race has then stopped
    // and result() holds the ranking.
    bool Tick();
    // The ranking of the current positions (run by Tick when a bird finishes). Stops the race.
    RaceResult CalculateResults();
    // Clears the drawing area (the game is over).
    void Clear() { picture_ = TrackPicture::Empty; }

    const std::array<Lane, 5>& lanes() const { return lanes_; }
    const Lane& lane(int number) const { return lanes_[static_cast<std::size_t>(number - 1)]; }
    bool running() const { return running_; }
    int frame() const { return frame_; }           // the frame the next tick draws
    int drawnFrame() const { return drawnFrame_; } // the frame of the picture shown
    TrackPicture picture() const { return picture_; }
    const RaceResult& result() const { return result_; }
    int width() const { return width_; }

    // For tests: put a lane's bird somewhere.
    void setLane(int number, const Lane& lane) { lanes_[static_cast<std::size_t>(number - 1)] = lane; }

private:
    int drawRounded(int k) { return random_.drawRoundedSingle(k); }

    core::Random& random_;
    int width_;
    std::array<Lane, 5> lanes_;
    int frame_ = 1;
    int drawnFrame_ = 5;
    bool running_ = false;
    TrackPicture picture_ = TrackPicture::Empty;
    RaceResult result_;
};

} // namespace quorp::birdrace
