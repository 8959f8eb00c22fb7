/*
 * Checks CharacterPlacement: the window's size and corner in twips from the style, caption and
 * position settings, pixel edges worked out from twips, hiding when animation is off, the z-order,
 * and RANDOM corners drawn from an injected random function. FakeScreen counts how often the
 * screen is read. ScriptedRandom supplies the exact draws, so each random case is fixed.
 */
#include "animation/Placement.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <random>
#include <set>

namespace quorp::animation {
namespace {

class FakeScreen final : public ScreenMetricsSource {
public:
    ScreenMetrics screenMetrics() override {
        ++reads;
        return metrics;
    }
    ScreenMetrics metrics{1024, 768};
    int reads = 0;
};

// r values handed out in order; running out is a test fault.
class ScriptedRandom {
public:
    // Values are appended, so the draws left over from one step carry into the next.
    void add(std::initializer_list<double> values) { values_.insert(values_.end(), values); }
    double operator()() {
        // Throwing makes a placement that draws more often than scripted fail the test.
        if (values_.empty()) throw std::logic_error("no scripted random value left");
        const double r = values_.front();
        values_.pop_front();
        ++drawn;
        return r;
    }
    int drawn = 0;

private:
    std::deque<double> values_;
};

class PlacementTest : public ::testing::Test {
protected:
    settings::Settings settings;
    FakeScreen screen;
    ScriptedRandom random;
    // The lambda takes its numbers from random, so each test scripts the draws placement sees.
    CharacterPlacement placement{settings, screen, [this] { return random(); }};
};

struct LayoutCase {
    const char* style;
    const char* captionOn;
    const char* position;
    TwipsRect window;
    int pictureWidth;
    int pictureHeight;
};

// At 15 twips a pixel the screen is 15360 x 11520. NORMAL is 1237 x 892, so LOWERRIGHT gives left
// 15360 - 1237 = 14123 and top 11520 - 892 - 420 = 10208. Captions add 303 twips for the small
// styles and 295 for the large ones. Unknown or lower-case positions keep the given 300, 450 but
// still take the new size.
TEST_F(PlacementTest, SizesAndCornersOnA1024By768Screen) {
    // 15360 x 11520 twips.
    const LayoutCase cases[] = {
        {"NORMAL", "OFF", "LOWERRIGHT", {14123, 10208, 1237, 892}, 82, 59},
        {"NORMAL", "ON", "LOWERRIGHT", {14123, 9905, 1237, 1195}, 82, 59},
        {"BIG", "ON", "UPPERRIGHT", {10610, 0, 4750, 3670}, 315, 225},
        {"BIG", "OFF", "LOWERLEFT", {0, 7725, 4750, 3375}, 315, 225},
        {"NEWQUORP", "OFF", "UPPERLEFT", {0, 0, 4450, 3375}, 295, 225},
        {"ZANDO", "ON", "LOWERLEFT", {0, 7430, 4450, 3670}, 295, 225},
        {"GIRL", "ON", "UPPERRIGHT", {14123, 0, 1237, 1195}, 82, 59},
        {"PSYCHEDELIC", "OFF", "UPPERLEFT", {0, 0, 1237, 892}, 82, 59},
        {"big", "ON", "UPPERLEFT", {0, 0, 1237, 1195}, 82, 59},     // style test is exact
        {"NORMAL", "on", "UPPERLEFT", {0, 0, 1237, 892}, 82, 59},   // captions only with "ON"
        {"NORMAL", "OFF", "CENTRE", {300, 450, 1237, 892}, 82, 59}, // unknown position: stays
        {"BIG", "OFF", "lowerright", {300, 450, 4750, 3375}, 315, 225},
        {"NORMAL", "OFF", "", {300, 450, 1237, 892}, 82, 59},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(std::string(c.style) + " captions " + c.captionOn + " at " + c.position);
        settings.Style = c.style;
        settings.CaptionOn = c.captionOn;
        settings.QuorpPos = c.position;
        const Placement placed = placement.PlaceCharacter({300, 450, 10, 20});
        EXPECT_TRUE(placed.visible);
        EXPECT_EQ(placed.window, c.window);
        EXPECT_EQ(placed.pictureWidthPx, c.pictureWidth);
        EXPECT_EQ(placed.pictureHeightPx, c.pictureHeight);
        EXPECT_EQ(placed.caption, (PixelRect{0, c.pictureHeight, c.pictureWidth, CaptionHeightPx}));
        EXPECT_EQ(placed.edges, PixelEdgesOf(c.window));
        EXPECT_EQ(placement.edges(), placed.edges);
    }
}

// 1280 x 1023 pixels gives 19200 x 15345 twips. The window's right edge, 941.5 + 1237 / 15 in
// pixels, lands on pixel 1280.
TEST_F(PlacementTest, ScreenIsCountedInTheWindowsOwnTwipsAndEveryPlacementReadsIt) {
    // The screen and the window share 15 twips a pixel, so the corners are the screen's corners whatever
    // the screen's resolution.
    settings.QuorpPos = "LOWERRIGHT";
    screen.metrics = {1280, 1023};
    const Placement first = placement.PlaceCharacter({});
    EXPECT_DOUBLE_EQ(placement.ScreenWidthTw(), 19200);
    EXPECT_EQ(placement.ScreenHeightTw(), 15345);
    EXPECT_EQ(first.window, (TwipsRect{19200 - 1237, 15345 - 892 - 420, 1237, 892}));
    EXPECT_NEAR(first.edges.WinLeftPx + first.window.width / TwipsPerPixel, 1280, 0.001);

    // 683 x 384 gives 10245 x 5760 twips. A second read of the screen shows that it is not cached
    // between placements.
    screen.metrics = {683, 384}; // a 1366 x 768 screen at twice the scale
    const Placement second = placement.PlaceCharacter({});
    EXPECT_EQ(placement.ScreenHeightTw(), 5760);
    EXPECT_EQ(second.window, (TwipsRect{10245 - 1237, 5760 - 892 - 420, 1237, 892}));
    EXPECT_EQ(screen.reads, 2);
}

TEST(PixelEdges, FromTheWindowsTwips) {
    struct Case {
        TwipsRect window;
        PixelEdges edges;
    };
    const Case cases[] = {
        {{14123, 10208, 1237, 892}, {941.5333f, 681, 681 + 892 / 15.0}},
        {{0, 0, 4750, 3670}, {0.0f, 0, 3670 / 15.0}},
        {{0, 97.5, 0, 0}, {0.0f, 6, 6}},  // 6.5 pixels: to the even neighbour
        {{0, 112.5, 0, 0}, {0.0f, 8, 8}}, // 7.5 pixels
        {HiddenWindow, {-10 / 15.0f, -1, -1}},
    };
    for (const Case& c : cases) {
        const PixelEdges edges = PixelEdgesOf(c.window);
        EXPECT_FLOAT_EQ(edges.WinLeftPx, c.edges.WinLeftPx);
        EXPECT_EQ(edges.WinTopPx, c.edges.WinTopPx);
        EXPECT_DOUBLE_EQ(edges.WinBottomPx, c.edges.WinBottomPx);
    }
}

// Any value other than the exact "ON" hides the window. The hidden path neither reads the screen
// nor draws a random number.
TEST_F(PlacementTest, AnimationOffHidesTheWindowAndDescribesTheHiddenWindow) {
    for (const char* animationOn : {"OFF", "on", ""}) {
        settings.AnimationOn = animationOn;
        settings.QuorpPos = "RANDOM";
        const Placement placed = placement.PlaceCharacter({14123, 10208, 1237, 892});
        EXPECT_FALSE(placed.visible);
        EXPECT_EQ(placed.window, HiddenWindow);
        EXPECT_EQ(placed.zOrder, ZOrder::Unchanged);
        EXPECT_EQ(placement.edges(), PixelEdgesOf(HiddenWindow));
    }
    EXPECT_EQ(screen.reads, 0);
    EXPECT_EQ(random.drawn, 0);
}

// Only the exact "ON" keeps the window on top.
TEST_F(PlacementTest, ZOrderFollowsQuorpOnTop) {
    const std::pair<const char*, ZOrder> cases[] = {
        {"ON", ZOrder::OnTop}, {"OFF", ZOrder::Ordinary}, {"on", ZOrder::Ordinary}, {"", ZOrder::Ordinary}};
    for (const auto& [onTop, order] : cases) {
        settings.QuorpOnTop = onTop;
        EXPECT_EQ(SetZOrder(settings), order) << onTop;
        EXPECT_EQ(placement.PlaceCharacter({}).zOrder, order) << onTop;
    }
}

// The expected draws match 4 r + 1 worked out in single precision and rounded half to even, with a
// new draw whenever the result equals the last one. For example, r = 0.125 gives 1.5, which rounds
// to 2. Draws 1 and 5 both map to upper left, 2 to upper right, 3 to lower left and 4 to lower
// right.
TEST_F(PlacementTest, RandomCornersByTheSinglePrecisionDraw) {
    settings.QuorpPos = "RANDOM";
    const TwipsRect upperLeft{0, 0, 1237, 892}, upperRight{14123, 0, 1237, 892};
    const TwipsRect lowerLeft{0, 10208, 1237, 892}, lowerRight{14123, 10208, 1237, 892};
    struct Step {
        std::initializer_list<double> r;
        std::int16_t drawn;
        TwipsRect window;
    };
    const Step steps[] = {
        {{0.0}, 1, upperLeft},
        {{0.05, 0.99}, 5, upperLeft},        // 1.2 rounds to 1 again and is drawn anew: then 5
        {{0.95, 0.2}, 2, upperRight},        // 4.8 gives 5 again
        {{0.125, 0.375, 0.4}, 3, lowerLeft}, // 1.5 and 2.5 both go to 2, the last draw
        {{0.625}, 4, lowerRight},            // 3.5 goes to 4
        {{0.875, 0.0}, 1, upperLeft},        // 4.5 goes to 4
        {{0.1249999999}, 2, upperRight},     // 1.5 in single precision: 2 (1 in double)
        {{0.6249999999}, 4, lowerRight},     // 3.5 in single precision: 4 (3 in double)
        {{0.9999999999}, 5, upperLeft},      // r rounds to 1 in single precision
    };
    for (const Step& step : steps) {
        random.add(step.r);
        const int before = random.drawn;
        const Placement placed = placement.PlaceCharacter({300, 450, 0, 0});
        EXPECT_EQ(random.drawn - before, static_cast<int>(step.r.size()));
        EXPECT_EQ(placement.LastRandomDraw(), step.drawn);
        EXPECT_EQ(placed.window, step.window) << "draw " << step.drawn;
    }
}

// Consecutive draws always differ. Because 1 and 5 share the upper-left corner, that corner can
// still come twice in a row.
TEST_F(PlacementTest, RandomNeverDrawsTheSameNumberTwiceButUpperLeftCanRepeat) {
    settings.QuorpPos = "RANDOM";
    std::mt19937 engine(12345);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    CharacterPlacement seeded(settings, screen, [&] { return uniform(engine); });
    std::map<std::int16_t, int> counts;
    int upperLeftTwice = 0;
    bool lastWasUpperLeft = false;
    // The fixed seed makes these 4000 placements the same on every run.
    for (int i = 0; i < 4000; ++i) {
        const std::int16_t before = seeded.LastRandomDraw();
        const Placement placed = seeded.PlaceCharacter({});
        ASSERT_NE(seeded.LastRandomDraw(), before);
        ++counts[seeded.LastRandomDraw()];
        const bool upperLeft = placed.window.left == 0 && placed.window.top == 0;
        upperLeftTwice += upperLeft && lastWasUpperLeft;
        lastWasUpperLeft = upperLeft;
    }
    EXPECT_EQ(counts.size(), 5u);
    EXPECT_EQ(counts.begin()->first, 1);
    EXPECT_EQ(counts.rbegin()->first, 5);
    EXPECT_GT(upperLeftTwice, 0);
}

} // namespace
} // namespace quorp::animation
