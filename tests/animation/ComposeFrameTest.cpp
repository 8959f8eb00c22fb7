/*
 * Checks FrameSet::ComposeFrame on tiny hand-made pictures, each pixel chosen to show one rule.
 * The base entry's mask is filled with the back colour, and the overlay's mask lets the base show
 * through. The mask is recognised whatever its alpha byte holds, and the output is always opaque.
 * Failed calls leave the output unchanged, and repeated calls reuse its pixel buffer. The last
 * test checks how argbOfColourValue turns colour numbers into ARGB.
 */
#include "animation/FrameSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace quorp::animation {
namespace {

constexpr std::uint32_t M = 0xFFFF00FF; // mask
constexpr std::uint32_t R = 0xFFFF0000, G = 0xFF00FF00, B = 0xFF0000FF, K = 0xFF000000, W = 0xFFFFFFFF;
// One step off the mask in red; composition must treat it as an ordinary colour.
constexpr std::uint32_t NearMagenta = 0xFFFE00FF;

// Pixels are given row by row, and the caller supplies width * height of them.
Image picture(int width, int height, std::vector<std::uint32_t> pixels) {
    Image image(width, height);
    image.pixels = std::move(pixels);
    return image;
}

// Entry 1 is the overlay "FACE", entry 2 a mouth.
FrameSet tinySet() {
    FrameSet frames;
    frames.add(picture(3, 2, {M, M, K, K, M, NearMagenta}), "FACE");
    frames.add(picture(3, 2, {M, R, M, G, M, B}));
    return frames;
}

TEST(ComposeFrame, FillsTheBaseMaskWithTheBackgroundAndLetsTheBaseShowThroughTheOverlayMask) {
    FrameSet frames = tinySet();
    // The colour value keeps red in its lowest byte, so 0x123456 becomes ARGB 0xFF563412.
    frames.setBackColor(0x123456); // red 0x56, green 0x34, blue 0x12
    const std::uint32_t back = 0xFF563412;
    Image out;
    ASSERT_TRUE(frames.ComposeFrame(2, "FACE", out));
    EXPECT_EQ(out.width, 3);
    EXPECT_EQ(out.height, 2);
    // Overlay mask over base mask: background; over base colour: the base; overlay colours cover the base
    // (a colour next to magenta is an ordinary colour).
    EXPECT_EQ(out.pixels, (std::vector<std::uint32_t>{back, R, K, K, back, NearMagenta}));
}

TEST(ComposeFrame, WithoutAnOverlayKeyTheBaseIsDrawnAlone) {
    FrameSet frames = tinySet();
    frames.setBackColor(0x123456);
    Image out;
    ASSERT_TRUE(frames.ComposeFrame(2, "", out));
    // With an empty key the base's mask pixels all become the back colour, and its colours stay.
    EXPECT_EQ(out.pixels, (std::vector<std::uint32_t>{0xFF563412, R, 0xFF563412, G, 0xFF563412, B}));
}

TEST(ComposeFrame, LeavesNoMaskColourAndEveryPixelOpaque) {
    FrameSet frames;
    // The mask is recognised whatever the alpha byte says.
    frames.add(picture(2, 2, {M, 0x00FF00FF, W, M}), "FACE");
    frames.add(picture(2, 2, {M, M, 0x7FFF00FF, 0x00123456}));
    frames.setBackColor(0xFFFFFF);
    Image out;
    ASSERT_TRUE(frames.ComposeFrame(2, "FACE", out));
    // Pixel 0 is mask over mask and becomes white back; pixel 1 is the zero-alpha mask over mask
    // and becomes W; pixel 2 is the face's W; pixel 3 is mask over 0x00123456, which comes out
    // with its alpha forced to 0xFF.
    EXPECT_EQ(out.pixels, (std::vector<std::uint32_t>{W, W, W, 0xFF123456}));
    EXPECT_TRUE(std::none_of(out.pixels.begin(), out.pixels.end(), isMask));
}

TEST(ComposeFrame, MissingEntriesLeaveTheOutputAsItWas) {
    const FrameSet frames = tinySet();
    Image out(1, 1, R);
    const Image before = out;
    // Entry 3 is past the end, entry 0 is below the range that starts at 1, and the key names no
    // entry.
    EXPECT_FALSE(frames.ComposeFrame(3, "FACE", out));
    EXPECT_FALSE(frames.ComposeFrame(0, "FACE", out));
    EXPECT_FALSE(frames.ComposeFrame(2, "QUORPLOOKLEFT", out));
    EXPECT_EQ(out, before);
}

// Composing into an Image of the same size must keep its pixel storage rather than allocate new
// storage.
TEST(ComposeFrame, ReusesTheOutputBuffer) {
    const FrameSet frames = tinySet();
    Image out;
    ASSERT_TRUE(frames.ComposeFrame(2, "FACE", out));
    const std::uint32_t* buffer = out.pixels.data();
    ASSERT_TRUE(frames.ComposeFrame(1, "FACE", out));
    ASSERT_TRUE(frames.ComposeFrame(2, "FACE", out));
    EXPECT_EQ(out.pixels.data(), buffer);
}

TEST(ComposeFrame, ColourNumbersBecomeOpaquePixels) {
    struct Case {
        std::uint32_t colourValue;
        std::uint32_t argb;
    };
    // 255 is red, 65280 (0xFF00) green and 16711680 (0xFF0000) blue. The high byte is ignored:
    // 0x80FF00FF keeps 0xFF00FF and comes out as opaque magenta, the mask colour itself.
    const Case cases[] = {
        {0, 0xFF000000},        {255, 0xFFFF0000},      {65280, 0xFF00FF00},
        {16711680, 0xFF0000FF}, {16777215, 0xFFFFFFFF}, {0x80FF00FF, 0xFFFF00FF},
    };
    for (const Case& c : cases)
        EXPECT_EQ(argbOfColourValue(c.colourValue), c.argb) << c.colourValue;
}

} // namespace
} // namespace quorp::animation
