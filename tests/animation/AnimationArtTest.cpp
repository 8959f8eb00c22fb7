/*
 * Checks that every style's frame set, built from the program's own art at scales 1 and 2, holds
 * the expected number of entries at the expected size, and that composing each mouth entry under
 * each overlay leaves no mask pixel. A single FrameSet is reloaded for every style and scale, so
 * the count check relies on each LoadFrames call replacing the earlier entries.
 */
#include "animation/FrameSet.h"
#include "animation/qt/QtAnimation.h"
#include "art/ArtCatalogue.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <algorithm>

namespace quorp::animation {
namespace {

// Expected frame width and height at scale 1, and the number of entries the style's frame set
// should hold.
struct StyleSize {
    const char* style;
    int width;
    int height;
    int entries;
};

// Every style's frame set built from the program's own art, and every frame it can show.
TEST(AnimationArt, EveryStyleBuildsCompleteFramesThatComposeWithoutMask) {
    static int argc = 1;
    static char name[] = "animation_art_test";
    static char* argv[] = {name, nullptr};
    // The local QGuiApplication lives for the whole test; argc and argv are static so they outlive
    // it, as Qt requires.
    QGuiApplication app(argc, argv);

    // ZANDO is the one style with 22 entries at 320x240; every other style has 27 entries, at
    // 78x55 or 312x220.
    const StyleSize styles[] = {
        {"NORMAL", 78, 55, 27},     {"BW", 78, 55, 27},          {"GRADIENT", 78, 55, 27},
        {"GIRL", 78, 55, 27},       {"PSYCHEDELIC", 78, 55, 27}, {"BIG", 312, 220, 27},
        {"NEWQUORP", 312, 220, 27}, {"ZANDO", 320, 240, 22},
    };
    // The plain source reads pictures from the art catalogue; ScaledPictureSource wraps it so the
    // same loader can be checked at twice the size.
    qt::QImagePictureSource plain(&quorp::art::picture);
    FrameSet frames;
    frames.setBackColor(0x00FF00); // green: a colour no frame's mask may leave behind
    for (int scale : {1, 2})
        for (const StyleSize& s : styles) {
            SCOPED_TRACE(std::string(s.style) + " at scale " + std::to_string(scale));
            ScaledPictureSource art(plain, scale);
            LoadFrames(frames, s.style, art);
            ASSERT_EQ(frames.count(), s.entries);
            // Entries are numbered from 1, so the loop runs to count() inclusive.
            for (int index = 1; index <= frames.count(); ++index) {
                const Image* frame = frames.frame(index);
                ASSERT_NE(frame, nullptr) << "entry " << index;
                EXPECT_EQ(frame->width, s.width * scale);
                EXPECT_EQ(frame->height, s.height * scale);
            }
            // ZANDO, recognised here by its 22 entries, is composed only under the full face; the
            // other styles are also composed under the five eye and gaze overlays.
            const std::vector<std::string_view> overlays =
                s.entries == 22 ? std::vector<std::string_view>{KeyFull}
                                : std::vector<std::string_view>{KeyFull,     KeyEyeClosed, KeyEyeNarrow,
                                                                KeyLookLeft, KeyLookDown,  KeyLookUp};
            Image out;
            for (std::string_view key : overlays)
                for (int entry = 2; entry <= 22; ++entry) {
                    ASSERT_TRUE(frames.ComposeFrame(entry, key, out));
                    // With the green back colour set above, any mask pixel left in the output
                    // would be caught here.
                    EXPECT_TRUE(std::none_of(out.pixels.begin(), out.pixels.end(), isMask))
                        << "entry " << entry << " under " << key;
                }
        }
}

} // namespace
} // namespace quorp::animation
