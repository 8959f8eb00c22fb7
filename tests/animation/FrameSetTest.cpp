/*
 * Checks that LoadFrames fills a FrameSet from a PictureSource according to the style: how many
 * entries there are, their order, their keys and which picture each entry holds. It also covers
 * lookup by number and by key, and what happens with missing pictures, rebuilds and pictures of
 * another size. TaggedArt gives each distinct name a colour of its own, so nameOf can read any
 * stored frame back to the name it was built from. Entries are numbered from 1, and frame() gives
 * null outside 1..count.
 */
#include "animation/FrameSet.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace quorp::animation {
namespace {

// A catalogue whose every picture is a 2 x 1 image of a colour of its own, so that a frame tells which
// picture it came from. Names in `missing` have no picture.
class TaggedArt final : public PictureSource {
public:
    // Every call is logged in requests, including calls for missing names, which return an empty
    // Image. A name seen for the first time gets the next tag, so the first name gets 0xFF000001
    // and the second 0xFF000002. A repeated name finds its entry in try_emplace and keeps its tag.
    Image picture(const std::string& name) override {
        requests.push_back(name);
        if (missing.count(name) != 0) return {};
        auto [found, added] =
            tags_.try_emplace(name, static_cast<std::uint32_t>(0xFF000000u + tags_.size() + 1));
        names_[found->second] = name;
        return Image(2, 1, found->second);
    }
    // Reads the tag back from pixel (0, 0), which picture() filled with it. A null image gives
    // "(none)", and a pixel this source never handed out gives "(unknown)".
    std::string nameOf(const Image* image) const {
        if (image == nullptr) return "(none)";
        const auto found = names_.find(image->pixel(0, 0));
        return found == names_.end() ? "(unknown)" : found->second;
    }

    std::vector<std::string> requests;
    std::set<std::string> missing;

private:
    std::map<std::string, std::uint32_t> tags_;
    std::map<std::uint32_t, std::string> names_;
};

// Mouth picture of entries 2..22, as the lip sync expects them.
const std::vector<int> MouthOfEntry = {2, 3, 2, 3, 5, 3, 3, 3, 2, 2, 1, 3, 6, 5, 5, 6, 4, 5, 2, 4, 3};

// One row of the style table: the style setting and the picture-name stems it must select.
struct StyleCase {
    std::string style;
    std::string full;
    std::string mouthPrefix;
    // Without an eye prefix the set ends after the 22 face and mouth entries and has no eye keys.
    std::string eyePrefix; // empty: no eye frames
};

// Only the exact upper-case names pick other art. "normal", "", "SPARKLY" and "Zando" all get the
// NORMAL row's pictures.
const StyleCase StyleCases[] = {
    {"NORMAL", "imgquorpfull", "imgmouth", "img"},  {"normal", "imgquorpfull", "imgmouth", "img"},
    {"", "imgquorpfull", "imgmouth", "img"},        {"SPARKLY", "imgquorpfull", "imgmouth", "img"},
    {"BW", "bwquorpfull", "bwmouth", "bw"},         {"GRADIENT", "gradientquorpfull", "imgmouth", "gradient"},
    {"GIRL", "girlquorpfull", "girlmouth", "girl"}, {"PSYCHEDELIC", "psyquorpfull", "imgmouth", "psy"},
    {"BIG", "bigquorpfull", "bigmouth", "big"},     {"NEWQUORP", "newquorpfull", "newquorpmouth", "newquorp"},
    {"ZANDO", "imgzando1", "imgzando", ""},         {"Zando", "imgquorpfull", "imgmouth", "img"},
};

class StyleTable : public ::testing::TestWithParam<StyleCase> {};

TEST_P(StyleTable, EntriesKeysAndPicturesFollowTheStyleRow) {
    const StyleCase& c = GetParam();
    TaggedArt art;
    FrameSet frames;
    LoadFrames(frames, c.style, art);

    // Expected order: entry 1 is the face, entries 2..22 are the mouths from MouthOfEntry, and
    // entries 23..27 are the five eye pictures when the style has them.
    std::vector<std::string> expected = {c.full};
    for (int mouth : MouthOfEntry)
        expected.push_back(c.mouthPrefix + std::to_string(mouth));
    // Mouth entries have no key, so their slots stay empty strings and only entry 1 and the eye
    // entries carry one.
    std::vector<std::string> keys(expected.size());
    keys[0] = "QUORPFULL";
    if (!c.eyePrefix.empty()) {
        for (const char* eye : {"eyesclosed", "eyesnarrow", "lookleft", "lookdown", "lookup"})
            expected.push_back(c.eyePrefix + eye);
        for (const char* key :
             {"QUORPEYECLOSED", "QUORPEYENARROW", "QUORPLOOKLEFT", "QUORPLOOKDOWN", "QUORPLOOKUP"})
            keys.push_back(key);
    }

    ASSERT_EQ(frames.count(), static_cast<int>(expected.size()));
    for (int index = 1; index <= frames.count(); ++index) {
        SCOPED_TRACE("entry " + std::to_string(index));
        EXPECT_EQ(art.nameOf(frames.frame(index)), expected[index - 1]);
        EXPECT_EQ(frames.keyOf(index), keys[index - 1]);
        // indexOf is checked only for keyed entries, because an empty key names no entry.
        if (!keys[index - 1].empty()) {
            EXPECT_EQ(frames.indexOf(keys[index - 1]), index);
        }
    }
    // Both ends just outside 1..count must give null.
    EXPECT_EQ(frames.frame(0), nullptr);
    EXPECT_EQ(frames.frame(frames.count() + 1), nullptr);
}

// gtest needs non-empty, unique test names, so an empty style becomes "Empty" and the row index is
// appended, for example "NORMAL_0".
INSTANTIATE_TEST_SUITE_P(Styles, StyleTable, ::testing::ValuesIn(StyleCases), [](const auto& testInfo) {
    std::string name = testInfo.param.style.empty() ? "Empty" : testInfo.param.style;
    return name + "_" + std::to_string(testInfo.index);
});

TEST(FrameSetTables, SameMouthPictureWhereTheMouthTableSharesOne) {
    TaggedArt art;
    FrameSet frames;
    LoadFrames(frames, "NORMAL", art);
    // Entries 4 and 2 show mouth 2; entry 12, the one silence is sent to, shows mouth 1.
    EXPECT_EQ(art.nameOf(frames.frame(4)), "imgmouth2");
    EXPECT_EQ(art.nameOf(frames.frame(2)), "imgmouth2");
    EXPECT_EQ(art.nameOf(frames.frame(12)), "imgmouth1");
    // Entries outside 2..22 map to mouth picture 0, as entries 1 and 23 show.
    EXPECT_EQ(MouthPictureOfEntry(12), 1);
    EXPECT_EQ(MouthPictureOfEntry(1), 0);
    EXPECT_EQ(MouthPictureOfEntry(23), 0);
}

TEST(FrameSetTables, PsychedelicAndGradientShareNormalsMouthsUnderTheirOwnFaces) {
    // Both styles keep the normal mouth pictures but swap in their own face and eye pictures.
    for (const std::string style : {"PSYCHEDELIC", "GRADIENT"}) {
        SCOPED_TRACE(style);
        TaggedArt art;
        FrameSet normal, own;
        LoadFrames(normal, "NORMAL", art);
        LoadFrames(own, style, art);
        for (int entry = 2; entry <= 22; ++entry)
            EXPECT_EQ(art.nameOf(own.frame(entry)), art.nameOf(normal.frame(entry)));
        // Both sets share one TaggedArt, so equal names mean the same picture was requested.
        EXPECT_NE(art.nameOf(own.frame("QUORPFULL")), "imgquorpfull");
        EXPECT_NE(art.nameOf(own.frame("QUORPEYECLOSED")), "imgeyesclosed");
    }
}

TEST(FrameSetTables, ZandoHasNoEyeFrames) {
    TaggedArt art;
    FrameSet frames;
    LoadFrames(frames, "ZANDO", art);
    // 22 entries: the face plus 21 mouths, with no eye entries.
    EXPECT_EQ(frames.count(), 22);
    EXPECT_EQ(frames.frame("QUORPLOOKLEFT"), nullptr);
    // For a key with no entry, indexOf gives a value that tests false.
    EXPECT_FALSE(frames.indexOf("QUORPEYECLOSED"));
    EXPECT_EQ(art.nameOf(frames.frame("QUORPFULL")), "imgzando1");
}

TEST(FrameSetBuilding, AsksForEachPictureOnceAndOnlyWhileBuilding) {
    TaggedArt art;
    FrameSet frames;
    // ZANDO's mouths are imgzando1..imgzando6, and the face imgzando1 is one of them. That makes
    // six distinct names, and six requests in all show that no name is asked for twice.
    LoadFrames(frames, "ZANDO", art);
    // imgzando1 is both the face and mouth 1.
    EXPECT_EQ(art.requests.size(), 6u);
    const std::set<std::string> distinct(art.requests.begin(), art.requests.end());
    EXPECT_EQ(distinct.size(), art.requests.size());

    // ComposeFrame and keyed lookup must work from the stored pictures alone, without asking the
    // source again.
    art.requests.clear();
    Image out;
    EXPECT_TRUE(frames.ComposeFrame(12, "QUORPFULL", out));
    frames.frame("QUORPFULL");
    EXPECT_TRUE(art.requests.empty());
}

TEST(FrameSetBuilding, ARebuildReplacesTheWholeSetAndKeepsTheBackgroundColour) {
    TaggedArt art;
    FrameSet frames;
    // The colour is given as 0x0000FF and read back as opaque ARGB 0xFFFF0000. The low byte of the
    // value given here is red.
    frames.setBackColor(0x0000FF); // red
    LoadFrames(frames, "BIG", art);
    LoadFrames(frames, "ZANDO", art);
    // Loading ZANDO after BIG leaves 22 entries, so the five eye entries of the earlier set are
    // gone.
    EXPECT_EQ(frames.count(), 22);
    EXPECT_EQ(art.nameOf(frames.frame(2)), "imgzando2");
    LoadFrames(frames, "GIRL", art);
    EXPECT_EQ(frames.count(), 27);
    EXPECT_EQ(art.nameOf(frames.frame(27)), "girllookup");
    EXPECT_EQ(frames.backColorArgb(), 0xFFFF0000u);
}

TEST(FrameSetBuilding, AMissingPictureKeepsItsNumberButIsNotFound) {
    TaggedArt art;
    art.missing = {"imgmouth3", "imglookleft"};
    FrameSet frames;
    LoadFrames(frames, "NORMAL", art);
    // A missing picture still takes its place in the numbering, so the count stays 27.
    EXPECT_EQ(frames.count(), 27);
    // Entry 3 and entry 22 both map to mouth 3 (MouthOfEntry[1] and MouthOfEntry[20]), so both
    // lack a picture. Entry 4 maps to mouth 2 and still has one.
    EXPECT_EQ(frames.frame(3), nullptr);
    EXPECT_EQ(frames.frame(22), nullptr);
    EXPECT_EQ(art.nameOf(frames.frame(4)), "imgmouth2");
    // The key keeps its index, 25, which is the third eye entry after 23 and 24, even though no
    // picture sits behind it.
    EXPECT_EQ(frames.indexOf("QUORPLOOKLEFT"), 25);
    EXPECT_EQ(frames.frame("QUORPLOOKLEFT"), nullptr);
    Image out;
    // Composing fails if either the base or the overlay is missing, and the output stays null.
    EXPECT_FALSE(frames.ComposeFrame(3, "QUORPFULL", out));
    EXPECT_FALSE(frames.ComposeFrame(2, "QUORPLOOKLEFT", out));
    EXPECT_TRUE(out.isNull());
}

TEST(FrameSetBuilding, PicturesOfAnotherSizeAreCutOrPaddedWithTheMaskColour) {
    constexpr std::uint32_t Red = 0xFFFF0000, Magenta = 0xFFFF00FF;
    FrameSet frames;
    // The first picture added sets the frame size at 3 x 2.
    frames.add(Image(3, 2, Red), "A");
    // Rows past the second are cut, and the missing third column is filled with the mask colour.
    // The rows below read Red, Red, Magenta twice.
    frames.add(Image(2, 3, Red), "B"); // one column short, one row too many
    const Image* b = frames.frame("B");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->width, 3);
    EXPECT_EQ(b->height, 2);
    EXPECT_EQ(b->pixels, (std::vector<std::uint32_t>{Red, Red, Magenta, Red, Red, Magenta}));
    // A key already in use is refused with invalid_argument, and the count stays 2.
    EXPECT_THROW(frames.add(Image(3, 2), "A"), std::invalid_argument);
    EXPECT_EQ(frames.count(), 2);
}

} // namespace
} // namespace quorp::animation
