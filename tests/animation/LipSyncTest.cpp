/*
 * Drives LipSync through fake cursor, view and speech ports, using a tagged frame set. Each frame
 * the view receives decodes to a base entry and an overlay key. The tests cover which entry and
 * overlay each viseme shows, the gaze rules of GazeKey, when the window is placed and hidden
 * around a stream, and how captions are cut from the spoken text. Several tests change the
 * settings or frames after LipSync exists and expect the change to show on the next call.
 */
#include "animation/LipSync.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace quorp::animation {
namespace {

constexpr std::uint32_t Mask = 0xFFFF00FF;
// A key's position in this array is the number written into its overlay's right pixel, and
// FakeView decodes it through the same array.
constexpr std::array<std::string_view, 6> OverlayKeys = {KeyFull,     KeyEyeClosed, KeyEyeNarrow,
                                                         KeyLookLeft, KeyLookDown,  KeyLookUp};

// A frame set of 2 x 1 frames that tell, once composed, which entry was the base and which the overlay:
// mouths carry their entry number in the left pixel, overlays the number of their key in the right one.
FrameSet taggedSet(bool zando) {
    // Entry order matches LoadFrames: QUORPFULL is entry 1, the mouths are entries 2..22, and the
    // five eye overlays are entries 23..27. For ZANDO the eye overlays are left out.
    FrameSet frames;
    // Overlays are mask colour except for the right pixel, which holds 0xFF100000 plus the key's
    // index.
    auto overlay = [&](std::size_t key) {
        Image image(2, 1, Mask);
        image.setPixel(1, 0, 0xFF100000u + static_cast<std::uint32_t>(key));
        frames.add(image, std::string(OverlayKeys[key]));
    };
    overlay(0);
    // Mouth entries carry 0xFF000000 plus their entry number in the left pixel and mask colour on
    // the right.
    for (std::uint32_t entry = 2; entry <= 22; ++entry) {
        Image image(2, 1, Mask);
        image.setPixel(0, 0, 0xFF000000u + entry);
        frames.add(image);
    }
    if (!zando)
        for (std::size_t key = 1; key < OverlayKeys.size(); ++key)
            overlay(key);
    return frames;
}

// What one showFrame call displayed, decoded from its two pixels.
struct Shown {
    int entry;
    std::string key;
    bool operator==(const Shown&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Shown& shown) {
    return out << "entry " << shown.entry << " under " << shown.key;
}

class FakeCursor final : public CursorSource {
public:
    // Counts every query, failed ones included. On failure pos is left untouched.
    bool GetCursorPos(ScreenPoint& pos) override {
        ++reads;
        if (fails) return false;
        pos = position;
        return true;
    }
    ScreenPoint position;
    bool fails = false;
    int reads = 0;
};

class FakeView final : public CharacterView {
public:
    void showFrame(const Image& frame) override {
        // The low 16 bits of the left pixel give the entry. An 0xFF10 high half on the right pixel
        // marks an overlay, whose index is the low 16 bits. For example, entry 4 under
        // QUORPEYENARROW yields 0xFF000004 and 0xFF100002, which decodes to {4, "QUORPEYENARROW"}.
        // A bare mouth leaves mask colour on the right, so it reads "(alone)".
        const std::uint32_t overlayPixel = frame.pixel(1, 0);
        const bool overlaid = (overlayPixel & 0xFFFF0000u) == 0xFF100000u;
        shown.push_back(Shown{static_cast<int>(frame.pixel(0, 0) & 0xFFFF),
                              overlaid ? std::string(OverlayKeys.at(overlayPixel & 0xFFFF)) : "(alone)"});
    }
    double innerWidthPx() const override { return width; }
    void showCaption(const std::string& text) override { captions.push_back(text); }

    double width = 82;
    std::vector<Shown> shown;
    std::vector<std::string> captions;
};

class FakeSpeech final : public SpeechStatus {
public:
    bool Purging() const override { return purging; }
    const std::string& SpokenText() const override { return text; }
    bool purging = false;
    std::string text;
};

// Window at left 100, top 50, bottom 109.5 pixels, 82 pixels wide: centre column 141, the "up" line 70.5.
const PixelEdges Edges{100.0f, 50, 109.5};
// LeftOfCentre is one column left of 141 and Centre is exactly on it. Below has y 110, just past
// the bottom at 109.5. Above has y 70, just over the line at 70.5, while Straight has y 71, just
// under it.
constexpr ScreenPoint LeftOfCentre{140, 80}, Centre{141, 80}, Below{142, 110}, Above{142, 70},
    Straight{142, 71};

class LipSyncTest : public ::testing::Test {
protected:
    // LipSync is built on first use, so a test can set settings and frames beforehand. The two
    // callbacks count placements and hides.
    LipSync& lipSync() {
        if (!lipSync_)
            lipSync_.emplace(settings, frames, edges,
                             LipSync::Ports{cursor, view, speech, [this] { ++places; }, [this] { ++hides; }});
        return *lipSync_;
    }
    // The placeholder {0, "(nothing)"} stands in when no frame has been shown yet.
    Shown lastShown() const { return view.shown.empty() ? Shown{0, "(nothing)"} : view.shown.back(); }

    settings::Settings settings;
    FrameSet frames = taggedSet(false);
    PixelEdges edges = Edges;
    FakeCursor cursor;
    FakeView view;
    FakeSpeech speech;
    int places = 0;
    int hides = 0;
    std::optional<LipSync> lipSync_;
};

// The table shows these rules. With "OFF" the gaze is always left. With "ON", a pointer left of
// the centre column looks left, one exactly on the column looks straight, and one to the right
// looks down if it is below the bottom edge, up if it is above top + width / 4, and straight
// otherwise. Any other value keeps only the left-of-centre rule and gives no key in the other
// cases.
TEST(GazeRule, FirstRuleThatHoldsWins) {
    struct Case {
        const char* followMouse;
        ScreenPoint mouse;
        PixelEdges edges;
        double sw;
        const char* expected; // nullptr: no rule holds
    };
    // With the tall window, y 100 is below the up line at 70.5 but would be above a line drawn at
    // a quarter of the height, 162.5.
    const PixelEdges tall{100.0f, 50, 300.0}; // 250 pixels high: a quarter of the height would be 112.5
    const Case cases[] = {
        {"ON", Below, Edges, 82, "QUORPLOOKDOWN"},
        {"ON", {500, 500}, Edges, 82, "QUORPLOOKDOWN"},
        {"ON", {142, 109}, Edges, 82, "QUORPFULL"}, // not below the bottom edge yet
        {"ON", {140, 500}, Edges, 82, "QUORPLOOKLEFT"},
        {"ON", LeftOfCentre, Edges, 82, "QUORPLOOKLEFT"},
        {"ON", {141, 500}, Edges, 82, "QUORPFULL"}, // exactly at the centre column: neither left nor right
        {"ON", {141, 0}, Edges, 82, "QUORPFULL"},
        {"ON", Centre, Edges, 82, "QUORPFULL"},
        {"ON", Above, Edges, 82, "QUORPLOOKUP"},
        {"ON", {2000, -300}, Edges, 82, "QUORPLOOKUP"},
        {"ON", Straight, Edges, 82, "QUORPFULL"},
        {"ON", {142, 100}, tall, 82, "QUORPFULL"}, // the up line uses the width: 50 + 82 / 4
        {"ON", {142, 70}, tall, 82, "QUORPLOOKUP"},
        {"ON", {100, 500}, Edges, 0, "QUORPFULL"}, // hidden window: the centre is its left edge
        {"ON", {101, 500}, Edges, 0, "QUORPLOOKDOWN"},
        {"OFF", Below, Edges, 82, "QUORPLOOKLEFT"},
        {"OFF", Above, Edges, 82, "QUORPLOOKLEFT"},
        {"OFF", Centre, Edges, 82, "QUORPLOOKLEFT"},
        {"on", LeftOfCentre, Edges, 82, "QUORPLOOKLEFT"},
        {"on", Centre, Edges, 82, nullptr},
        {"on", Below, Edges, 82, nullptr},
        {"", Above, Edges, 82, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.followMouse) + " at " + std::to_string(c.mouse.x) + "," +
                     std::to_string(c.mouse.y) + " bottom " + std::to_string(c.edges.WinBottomPx) +
                     " width " + std::to_string(c.sw));
        // sw is the window's inner width. The up line is 50 + 82 / 4 = 70.5 and the centre is 100
        // + 82 / 2 = 141.
        const std::optional<std::string_view> key = GazeKey(c.followMouse, c.mouse, c.edges, c.sw);
        // gtest builds the failure message only when the check fails, that is when key holds a
        // value, so *key is read only then.
        if (c.expected == nullptr)
            EXPECT_FALSE(key) << *key;
        else
            EXPECT_EQ(key.value_or("(none)"), c.expected);
    }
}

// With "OFF" the gaze is always QUORPLOOKLEFT, so any other overlay must come from a blink.
TEST_F(LipSyncTest, VisemesShowTheirEntryWithBlinksOnSomeSounds) {
    settings.FollowMouse = "OFF";
    struct Case {
        int viseme;
        Shown expected;
    };
    // Viseme 0 is silence and shows entry 12, viseme 1 shows entry 2, and every other viseme n
    // shows entry n. Visemes 4, 10 and 16 narrow the eyes, and 5, 11 and 17 close them.
    const Case cases[] = {
        {0, {12, "QUORPLOOKLEFT"}},  {1, {2, "QUORPLOOKLEFT"}},    {2, {2, "QUORPLOOKLEFT"}},
        {3, {3, "QUORPLOOKLEFT"}},   {4, {4, "QUORPEYENARROW"}},   {5, {5, "QUORPEYECLOSED"}},
        {6, {6, "QUORPLOOKLEFT"}},   {10, {10, "QUORPEYENARROW"}}, {11, {11, "QUORPEYECLOSED"}},
        {12, {12, "QUORPLOOKLEFT"}}, {16, {16, "QUORPEYENARROW"}}, {17, {17, "QUORPEYECLOSED"}},
        {21, {21, "QUORPLOOKLEFT"}},
    };
    for (const Case& c : cases) {
        lipSync().Viseme(c.viseme);
        EXPECT_EQ(lastShown(), c.expected) << "viseme " << c.viseme;
    }
    // Each Viseme call draws exactly one frame.
    EXPECT_EQ(view.shown.size(), std::size(cases)); // one frame per viseme
}

// A narrowing or closing blink wins over the gaze, even where the gaze would look down or up.
TEST_F(LipSyncTest, BlinksOverrideTheGazeWhereverThePointerIs) {
    for (ScreenPoint mouse : {LeftOfCentre, Centre, Below, Above, Straight}) {
        cursor.position = mouse;
        lipSync().Viseme(4);
        EXPECT_EQ(lastShown(), (Shown{4, "QUORPEYENARROW"}));
        lipSync().Viseme(11);
        EXPECT_EQ(lastShown(), (Shown{11, "QUORPEYECLOSED"}));
    }
}

// The pointer is read once per viseme, and MousePos keeps the last position read.
TEST_F(LipSyncTest, EyesFollowThePointer) {
    const std::pair<ScreenPoint, const char*> cases[] = {
        {LeftOfCentre, "QUORPLOOKLEFT"}, {Centre, "QUORPFULL"},   {Below, "QUORPLOOKDOWN"},
        {Above, "QUORPLOOKUP"},          {Straight, "QUORPFULL"},
    };
    for (const auto& [mouse, key] : cases) {
        cursor.position = mouse;
        lipSync().Viseme(2);
        EXPECT_EQ(lastShown(), (Shown{2, key}));
        EXPECT_EQ(lipSync().MousePos(), mouse);
    }
    EXPECT_EQ(cursor.reads, static_cast<int>(std::size(cases)));
}

// "YES" is neither "ON" nor "OFF". Below therefore gives no gaze key, and nothing is drawn even
// for the blinking viseme 4.
TEST_F(LipSyncTest, WhenNoGazeRuleHoldsThePictureStaysEvenOnABlink) {
    settings.FollowMouse = "YES";
    cursor.position = Below;
    lipSync().Viseme(4);
    lipSync().Viseme(2);
    EXPECT_TRUE(view.shown.empty());
    EXPECT_EQ(places, 1); // the window is placed all the same
    // Left of the centre a key exists, so the blink is drawn again.
    cursor.position = LeftOfCentre;
    lipSync().Viseme(4);
    EXPECT_EQ(lastShown(), (Shown{4, "QUORPEYENARROW"}));
}

// When the query fails, the gaze is worked out from the last position read, which is still Above.
TEST_F(LipSyncTest, AFailedPointerQueryKeepsTheLastPosition) {
    cursor.position = Above;
    lipSync().Viseme(2);
    cursor.fails = true;
    cursor.position = LeftOfCentre;
    lipSync().Viseme(3);
    EXPECT_EQ(lastShown(), (Shown{3, "QUORPLOOKUP"}));
    EXPECT_EQ(lipSync().MousePos(), Above);
}

// With ZANDO the set has no eye overlays. Each viseme shows its mouth entry bare, and the pointer
// is never queried.
TEST_F(LipSyncTest, ZandoShowsEveryMouthPortraitByItselfWithoutReadingThePointer) {
    settings.Style = "ZANDO";
    frames = taggedSet(true);
    for (int viseme = 0; viseme <= 21; ++viseme) {
        lipSync().Viseme(viseme);
        EXPECT_EQ(lastShown(), (Shown{VisemeEntry(viseme), "(alone)"})) << "viseme " << viseme;
    }
    EXPECT_EQ(cursor.reads, 0);
    EXPECT_EQ(places, 1);
}

// With no frames at all, nothing is drawn, yet the first viseme still places the window once.
TEST_F(LipSyncTest, MissingFramesLeaveThePictureAndStillPlaceTheWindow) {
    frames.clear(); // before the first LoadFrames, or art of another style than the setting
    lipSync().Viseme(2);
    lipSync().Viseme(4);
    settings.Style = "ZANDO";
    lipSync().Viseme(2);
    EXPECT_TRUE(view.shown.empty());
    EXPECT_EQ(places, 1);

    frames = taggedSet(true); // ZANDO's art while the setting says NORMAL
    settings.Style = "NORMAL";
    cursor.position = Above;
    // ZANDO's art has no QUORPLOOKUP entry, so the gaze overlay is missing and no frame is drawn.
    lipSync().Viseme(3);
    // 40 is outside 0..21 and draws nothing.
    lipSync().Viseme(40);
    EXPECT_TRUE(view.shown.empty());
}

// The placement callback records how many frames were already shown, which shows whether placing
// comes before or after the drawing.
TEST_F(LipSyncTest, PlacesTheWindowOncePerUtteranceAfterItsFirstFrameOfSound) {
    std::size_t framesAtPlacement = 0;
    lipSync_.emplace(settings, frames, edges,
                     LipSync::Ports{cursor, view, speech,
                                    [&] {
                                        framesAtPlacement = view.shown.size();
                                        ++places;
                                    },
                                    [this] { ++hides; }});
    lipSync().StartStream();
    EXPECT_FALSE(lipSync().StreamStarted());
    lipSync().Viseme(0); // the pause before the first sound: drawn, not yet shown
    EXPECT_FALSE(lipSync().StreamStarted());
    EXPECT_EQ(places, 0);
    // The first sounding viseme starts the stream. framesAtPlacement of 2 means the window was
    // placed after that viseme's frame was drawn.
    lipSync().Viseme(2);
    EXPECT_TRUE(lipSync().StreamStarted());
    EXPECT_EQ(framesAtPlacement, 2u);
    lipSync().Viseme(0);
    lipSync().Viseme(3);
    EXPECT_EQ(places, 1);
    lipSync().EndStream();
    EXPECT_EQ(hides, 1);

    lipSync().StartStream();
    // Viseme 1 counts as sound (it shows entry 2), so it places the window for the new stream.
    lipSync().Viseme(1);
    EXPECT_EQ(places, 2);

    // A text with nothing to say raises silence only: the window is never shown.
    lipSync().EndStream();
    // Only silence arrives, so StreamStarted stays false and places stays at 2.
    lipSync().StartStream();
    lipSync().Viseme(0);
    lipSync().Viseme(0);
    lipSync().EndStream();
    EXPECT_EQ(places, 2);
    EXPECT_FALSE(lipSync().StreamStarted());
}

// A purge at the first sound skips placement for that stream, and later sounds in the same stream
// do not place it either. The next stream places again.
TEST_F(LipSyncTest, APurgeDuringTheFirstVisemesKeepsTheWindowWhereItIs) {
    lipSync().StartStream();
    speech.purging = true;
    lipSync().Viseme(2);
    speech.purging = false;
    lipSync().Viseme(3);
    EXPECT_EQ(view.shown.size(), 2u); // frames change all the same
    EXPECT_EQ(places, 0);
    lipSync().StartStream();
    lipSync().Viseme(2);
    EXPECT_EQ(places, 1);
}

// Every viseme is composed into the same pixel buffer, so its address never changes. A view that
// wraps the buffer without copying keeps seeing the current frame.
TEST_F(LipSyncTest, ComposesIntoOneBuffer) {
    lipSync().Viseme(2);
    const std::uint32_t* buffer = lipSync().frame().pixels.data();
    for (int viseme = 0; viseme <= 21; ++viseme)
        lipSync().Viseme(viseme);
    EXPECT_EQ(lipSync().frame().pixels.data(), buffer);
}

// CaptionOf cuts length bytes from position and lower-cases them. A cut running past the end is
// clipped, and a start at or past the end, or a zero length, gives "". A negative position or
// length gives no caption.
TEST(CaptionCutting, LowerCaseWordsCutFromTheSpokenText) {
    // The opening pitch tag is 21 bytes long, so "Hello" starts at byte 21 in this text.
    const std::string pitched = "<pitch absmiddle=\"1\">Hello Big World</pitch>";
    struct Case {
        std::string text;
        int position;
        int length;
        std::optional<std::string> caption;
    };
    // In "Caf\xC3\xA9 CR\xC3\x88ME" the two-byte e-acute puts the space at byte 5, so
    // "CR\xC3\x88ME" spans bytes 6..11, a length of 6.
    const Case cases[] = {
        {"Hello Big World", 0, 5, "hello"},
        {"Hello Big World", 6, 3, "big"},
        {"Hello Big World", 10, 5, "world"},
        {pitched, 21, 5, "hello"},
        {pitched, 27, 3, "big"},
        {pitched, 31, 5, "world"},
        {"Hello Big World", 10, 50, "world"}, // runs past the end
        {"Hello Big World", 15, 3, ""},       // starts at the end
        {"Hello Big World", 400, 3, ""},
        {"Hello Big World", 3, 0, ""},
        {"", 0, 4, ""},
        {"Hello", -1, 3, std::nullopt},
        {"Hello", 1, -3, std::nullopt},
        // Positions and lengths count bytes of the UTF-8 text; Latin-1 capitals fold, the sign does not.
        {"\xC3\x89T\xC3\x89 \xC3\x80 PARIS, \xC3\x97 2", 0, 21,
         "\xC3\xA9t\xC3\xA9 \xC3\xA0 paris, \xC3\x97 2"},
        {"Caf\xC3\xA9 CR\xC3\x88ME br\xC3\xBBl\xC3\xA9\x65", 6, 6, "cr\xC3\xA8me"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CaptionOf(c.text, c.position, c.length), c.caption) << c.text << " " << c.position;
}

// Only the exact "ON" sends words to the caption, and the setting is read at each Word call.
TEST_F(LipSyncTest, WordsReachTheCaptionOnlyWhenCaptionsAreOn) {
    speech.text = "<pitch absmiddle=\"1\">Hello Big World</pitch>";
    for (const char* captionOn : {"OFF", "on", ""}) {
        settings.CaptionOn = captionOn;
        lipSync().Word(21, 5);
    }
    EXPECT_TRUE(view.captions.empty());

    settings.CaptionOn = "ON";
    lipSync().Word(21, 5);
    lipSync().Word(27, 3);
    // A negative position gives no caption, so showCaption is not called.
    lipSync().Word(-4, 3); // not a position in the text: the caption stays
    lipSync().Word(31, 5);
    EXPECT_EQ(view.captions, (std::vector<std::string>{"hello", "big", "world"}));
}

} // namespace
} // namespace quorp::animation
