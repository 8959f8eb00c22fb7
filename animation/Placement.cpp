/*
 * Turns the settings into the character window's size, corner and z-order, with twips at 15 per
 * pixel. PlaceCharacter refreshes the screen size through ReadScreenSize and picks a size row by
 * style. It then moves the window to the named or randomly drawn corner, takes the z-order from
 * SetZOrder and recomputes the pixel edges into edges_, even when the window is hidden. drawCorner
 * keeps its last result in lastRandomDraw_ from one placement to the next.
 */
#include "animation/Placement.h"

#include <cmath>

namespace quorp::animation {

namespace {

// Nearest integer, halves to the even neighbour (the default rounding mode).
double roundHalfEven(double value) {
    return std::nearbyint(value);
}

struct SizeRow {
    double width;
    double heightCaptionsOff;
    double heightCaptionsOn;
    int pictureWidth;
    int pictureHeight;
};
constexpr SizeRow LargeNewSize{4450, 3375, 3670, 295, 225}; // NEWQUORP, ZANDO
constexpr SizeRow BigSize{4750, 3375, 3670, 315, 225};      // BIG
constexpr SizeRow SmallSize{1237, 892, 1195, 82, 59};       // every other style

// Style names match exactly and case-sensitively, so an unknown, lower-case or empty style gets
// SmallSize.
const SizeRow& sizeOf(const std::string& style) {
    if (style == "NEWQUORP" || style == "ZANDO") return LargeNewSize;
    if (style == "BIG") return BigSize;
    return SmallSize;
}

} // namespace

// For HiddenWindow: left is -10/15 ≈ -0.667, top rounds to -1, and bottom is -1 + 0/15 = -1.
PixelEdges PixelEdgesOf(const TwipsRect& window) {
    PixelEdges edges;
    edges.WinLeftPx = static_cast<float>(window.left / TwipsPerPixel);
    edges.WinTopPx = static_cast<std::int32_t>(roundHalfEven(window.top / TwipsPerPixel));
    edges.WinBottomPx = edges.WinTopPx + window.height / TwipsPerPixel;
    return edges;
}

ZOrder SetZOrder(const settings::Settings& settings) {
    return settings::Settings::isOn(settings.QuorpOnTop) ? ZOrder::OnTop : ZOrder::Ordinary;
}

CharacterPlacement::CharacterPlacement(const settings::Settings& settings, ScreenMetricsSource& screen,
                                       std::function<double()> random)
    : settings_(settings), screen_(screen), random_(std::move(random)) {}

void CharacterPlacement::ReadScreenSize() {
    const ScreenMetrics metrics = screen_.screenMetrics();
    // Both results are whole twips because the pixel counts are integers; only the height is
    // stored as an int32.
    screenWidthTw_ = TwipsPerPixel * metrics.widthPx;
    screenHeightTw_ = static_cast<std::int32_t>(roundHalfEven(TwipsPerPixel * metrics.heightPx));
}

std::int16_t CharacterPlacement::drawCorner() {
    std::int16_t n = 0;
    do {
        // r in [0, 1) gives a value in [1, 5): r = 0.1 gives 1.4 and so 1, r = 0.375 gives 2.5 and
        // so 2 (halves go to even), and r = 0.9 gives 4.6 and so 5.
        const float value = 4.0f * static_cast<float>(random_()) + 1.0f;
        n = static_cast<std::int16_t>(std::nearbyint(value));
    } while (n == lastRandomDraw_);
    lastRandomDraw_ = n;
    return n;
}

Placement CharacterPlacement::PlaceCharacter(const TwipsRect& current) {
    Placement placement;
    if (!settings::Settings::isOn(settings_.AnimationOn)) {
        placement.window = HiddenWindow;
        placement.visible = false;
    } else {
        ReadScreenSize();
        placement.visible = true;

        const SizeRow& size = sizeOf(settings_.Style);
        const bool captions = settings::Settings::isOn(settings_.CaptionOn);
        TwipsRect window = current;
        window.width = size.width;
        window.height = captions ? size.heightCaptionsOn : size.heightCaptionsOff;
        placement.pictureWidthPx = size.pictureWidth;
        placement.pictureHeightPx = size.pictureHeight;
        placement.caption = PixelRect{0, size.pictureHeight, size.pictureWidth, CaptionHeightPx};

        // For a 1920×1080 screen with BIG and captions off: right = 28800 - 4750 = 24050 and
        // bottom = 16200 - 3375 - 420 = 12405 twips.
        const double right = screenWidthTw_ - window.width;
        const double bottom = screenHeightTw_ - window.height - TaskbarRoomTw;
        enum class Corner { None, UpperLeft, UpperRight, LowerLeft, LowerRight };
        Corner corner = Corner::None;
        const std::string& pos = settings_.QuorpPos;
        if (pos == "UPPERLEFT")
            corner = Corner::UpperLeft;
        else if (pos == "UPPERRIGHT")
            corner = Corner::UpperRight;
        else if (pos == "LOWERLEFT")
            corner = Corner::LowerLeft;
        else if (pos == "LOWERRIGHT")
            corner = Corner::LowerRight;
        else if (pos == "RANDOM") {
            // Draws 1 and 5 both give UpperLeft, so two draws in a row (1, then 5) can land in the
            // same corner.
            switch (drawCorner()) {
            case 2:
                corner = Corner::UpperRight;
                break;
            case 3:
                corner = Corner::LowerLeft;
                break;
            case 4:
                corner = Corner::LowerRight;
                break;
            default:
                corner = Corner::UpperLeft;
                break; // 1 or 5
            }
        }
        // With Corner::None the left and top copied from `current` stand, and only the size
        // changes.
        switch (corner) {
        case Corner::UpperLeft:
            window.left = 0;
            window.top = 0;
            break;
        case Corner::UpperRight:
            window.left = right;
            window.top = 0;
            break;
        case Corner::LowerLeft:
            window.left = 0;
            window.top = bottom;
            break;
        case Corner::LowerRight:
            window.left = right;
            window.top = bottom;
            break;
        case Corner::None:
            break;
        }
        placement.window = window;
        placement.zOrder = SetZOrder(settings_);
    }
    // Continuing the BIG example at the lower right: WinLeftPx = 24050/15 ≈ 1603.33, WinTopPx =
    // 827, WinBottomPx = 827 + 225 = 1052.
    edges_ = PixelEdgesOf(placement.window);
    placement.edges = edges_;
    return placement;
}

} // namespace quorp::animation
