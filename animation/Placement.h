#pragma once
#include "settings/Settings.h"

#include <cstdint>
#include <functional>
#include <string>

namespace quorp::animation {

// Twips (1/1440 inch) per pixel: the value at 96 dots per inch. Window edges and the screen's size are both
// counted in the window system's device-independent pixels, which stand for 1/96 inch at any real
// resolution (the toolkit scales them to the screen), so one factor serves both and a corner of the screen
// is a corner at any scale.
inline constexpr double TwipsPerPixel = 15.0;
// Room left for the taskbar below a window in a lower corner.
inline constexpr double TaskbarRoomTw = 420.0;
// The caption label's designed height: 255 twips.
inline constexpr int CaptionHeightPx = 17;

// The character window's geometry in twips.
struct TwipsRect {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
    bool operator==(const TwipsRect&) const = default;
};

// Where HideCharacter puts the window: of no size, just off the top-left corner of the screen.
inline constexpr TwipsRect HiddenWindow{-10, -10, 0, 0};

// The window's edges in pixels as of the last placement, read by the gaze rule.
struct PixelEdges {
    float WinLeftPx = 0;       // window left (twips) / 15
    std::int32_t WinTopPx = 0; // window top (twips) / 15, rounded (halves to even)
    double WinBottomPx = 0;    // WinTopPx + window height (twips) / 15
    bool operator==(const PixelEdges&) const = default;
};

// The pixel edges of a window at `window`.
PixelEdges PixelEdgesOf(const TwipsRect& window);

struct PixelRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool operator==(const PixelRect&) const = default;
};

// The whole screen (not the work area) in device-independent pixels, the unit the window is placed in.
struct ScreenMetrics {
    int widthPx = 0;
    int heightPx = 0;
};

class ScreenMetricsSource {
public:
    virtual ~ScreenMetricsSource() = default;
    virtual ScreenMetrics screenMetrics() = 0;
};

enum class ZOrder {
    Unchanged, // the window was hidden: nothing to do
    OnTop,     // raised, and kept above every other window while it is shown
    Ordinary,  // shown where it stands among the other windows: neither raised nor lowered
};

// SetZOrder: kept on top when QuorpOnTop is "ON", an ordinary window otherwise. (Lowering it to the bottom
// would put it below the desktop's own windows too, such as the one of the desktop icons, and never show
// it there.)
ZOrder SetZOrder(const settings::Settings& settings);

// What PlaceCharacter decided, for the window to apply.
struct Placement {
    TwipsRect window;       // the window's geometry in twips
    bool visible = false;   // false: AnimationOn is off and the window is hidden; nothing below applies
    int pictureWidthPx = 0; // picTheQuorp, at the window's top-left corner
    int pictureHeightPx = 0;
    PixelRect caption; // lblthought, right below the picture box
    ZOrder zOrder = ZOrder::Unchanged;
    PixelEdges edges; // the window's edges in pixels after this placement
    bool operator==(const Placement&) const = default;
};

// The character window's size, position and z-order for the current settings. Holds the screen size, the
// window's pixel edges and the last RANDOM draw between placements.
class CharacterPlacement {
public:
    // `random` returns r uniform in [0, 1): the program's one generator.
    CharacterPlacement(const settings::Settings& settings, ScreenMetricsSource& screen,
                       std::function<double()> random);

    // ReadScreenSize: the whole screen in twips, at TwipsPerPixel like the window itself.
    void ReadScreenSize();

    // PlaceCharacter, for a window now at `current` (twips). With AnimationOn not "ON" the window is
    // hidden. Otherwise it takes the style's size (captions on or off), goes to the QuorpPos corner (a
    // value that names none leaves it where it is) and gets the QuorpOnTop z-order. The pixel edges are
    // recomputed in both cases.
    Placement PlaceCharacter(const TwipsRect& current);

    double ScreenWidthTw() const { return screenWidthTw_; }
    std::int32_t ScreenHeightTw() const { return screenHeightTw_; }
    const PixelEdges& edges() const { return edges_; }
    std::int16_t LastRandomDraw() const { return lastRandomDraw_; }

private:
    // RANDOM: n = 4r + 1 in single precision rounded halves to even (1..5), drawn again while it equals
    // the last draw.
    std::int16_t drawCorner();

    const settings::Settings& settings_;
    ScreenMetricsSource& screen_;
    std::function<double()> random_;
    double screenWidthTw_ = 0;
    std::int32_t screenHeightTw_ = 0;
    PixelEdges edges_;
    std::int16_t lastRandomDraw_ = 0;
};

} // namespace quorp::animation
