/*
 * Checks the picture catalogue the animation draws from. For each style it checks that the face
 * and mouth frames exist at the style size, that the face frames share one mouth window every
 * mouth fills, and that no two frames look alike. Across every picture it checks that the doubled
 * drawings keep the same mask and that no pixel comes near the mask colour or is tinted by it. It
 * also checks the exact name list, the toys' sprites and their alpha, the lookup of malformed
 * names and the program icon's sizes. A global environment creates one QGuiApplication for every
 * test.
 */
#include "art/ArtCatalogue.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QSet>
#include <algorithm>
#include <memory>

namespace quorp::art {
namespace {

// The mask colour, opaque magenta in ARGB.
constexpr QRgb kMagenta = 0xFFFF00FFu;

// Forcing the alpha byte to full means the mask is found whatever alpha a pixel carries;
// 0x00FF00FF becomes 0xFFFF00FF and matches.
bool isMask(QRgb c) {
    return (c | 0xFF000000u) == kMagenta;
}

// Within a small distance of the mask colour without being it: a blend a person would read as magenta.
bool nearMask(QRgb c) {
    // d is the largest distance of any channel from magenta; 0xFFFE00FF gives d = 1, so it counts
    // as near, and any channel more than 40 away rules a pixel out.
    const int d = std::max({255 - qRed(c), qGreen(c), 255 - qBlue(c)});
    return d <= 40 && !isMask(c);
}

// One art style: the key, the full-face picture, the prefixes its mouth and overlay pictures are
// named with, the size of every frame, and whether it paints its own background.
struct Style {
    const char* key;
    QString full;
    QString mouthPrefix;
    QString overlayPrefix;
    QSize size;
    bool ownBackdrop; // paints its own background, so the user's colour never shows
};

// How a style is named in test output.
void PrintTo(const Style& style, std::ostream* out) {
    *out << style.key;
}

// Several styles reuse the plain "imgmouth" mouths with their own faces.
const Style kStyles[] = {
    {"NORMAL", "imgquorpfull", "imgmouth", "img", {78, 55}, false},
    {"BW", "bwquorpfull", "bwmouth", "bw", {78, 55}, true},
    {"GRADIENT", "gradientquorpfull", "imgmouth", "gradient", {78, 55}, true},
    {"GIRL", "girlquorpfull", "girlmouth", "girl", {78, 55}, false},
    {"PSYCHEDELIC", "psyquorpfull", "imgmouth", "psy", {78, 55}, true},
    {"BIG", "bigquorpfull", "bigmouth", "big", {312, 220}, false},
    {"NEWQUORP", "newquorpfull", "newquorpmouth", "newquorp", {312, 220}, true},
};

// Appended to a style's overlay prefix, as in "bweyesclosed".
const QStringList kOverlaySuffixes{"eyesclosed", "eyesnarrow", "lookleft", "lookdown", "lookup"};

// Six mouths numbered from 1, as in "imgmouth1" to "imgmouth6".
QStringList mouthNames(const Style& s) {
    QStringList names;
    for (int i = 1; i <= 6; ++i)
        names << s.mouthPrefix + QString::number(i);
    return names;
}

// The full face and the five eye and gaze frames.
QStringList overlayNames(const Style& s) {
    QStringList names{s.full};
    for (const QString& suffix : kOverlaySuffixes)
        names << s.overlayPrefix + suffix;
    return names;
}

// Creates the application only if none exists, and destroys it in TearDown. The arguments are
// members so they outlive the application.
class QtApp : public ::testing::Environment {
public:
    void SetUp() override {
        if (!QGuiApplication::instance()) app_ = std::make_unique<QGuiApplication>(argc_, argv_);
    }
    void TearDown() override { app_.reset(); }

private:
    int argc_ = 1;
    char name_[16] = "art_catalogue";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QGuiApplication> app_;
};
// Registering at static initialisation makes the environment set up before any test runs; gtest
// takes ownership of the pointer.
[[maybe_unused]] auto* const kQtApp = ::testing::AddGlobalTestEnvironment(new QtApp);

class StyleArt : public ::testing::TestWithParam<Style> {};

TEST_P(StyleArt, EveryFrameExistsInTheStyleSize) {
    const Style& s = GetParam();
    for (const QString& name : overlayNames(s) + mouthNames(s)) {
        const QImage image = picture(name);
        ASSERT_FALSE(image.isNull()) << name.toStdString();
        EXPECT_EQ(image.size(), s.size) << name.toStdString();
        EXPECT_EQ(image.format(), QImage::Format_RGB32) << name.toStdString();
    }
}

// Composition puts a face frame (magenta transparent) over a mouth frame (magenta filled with the user's
// colour). Where a face frame lets the mouth through, every mouth must paint: the mouth window. Everywhere
// else the mouths are magenta, so no stray part of a mouth peeks out around the head.
TEST_P(StyleArt, FacesLeaveOneMouthWindowThatEveryMouthFills) {
    const Style& s = GetParam();
    QList<QImage> mouths;
    for (const QString& name : mouthNames(s))
        mouths << picture(name);
    const QImage full = picture(s.full);
    const QImage firstMouth = mouths.front();

    // -1 marks that no face frame has been measured yet, so the first one sets the size the others
    // must match.
    qsizetype windowSize = -1;
    for (const QString& name : overlayNames(s)) {
        const QImage face = picture(name);
        ASSERT_EQ(face.size(), s.size);
        // Among a face's mask pixels: window where all six mouths paint, uncovered where none
        // paint, and mixed where only some do.
        qsizetype window = 0, uncovered = 0, mixed = 0;
        for (int y = 0; y < s.size.height(); ++y)
            for (int x = 0; x < s.size.width(); ++x) {
                const bool faceMask = isMask(face.pixel(x, y));
                // the window is the same in every face frame: only the eyes change
                ASSERT_EQ(faceMask, isMask(full.pixel(x, y)))
                    << name.toStdString() << " at " << x << "," << y;
                // A painted face pixel hides the mouth beneath it, so only the face's mask pixels
                // are classified.
                if (!faceMask) continue;
                const auto painted = std::count_if(mouths.begin(), mouths.end(),
                                                   [&](const QImage& m) { return !isMask(m.pixel(x, y)); });
                if (painted == mouths.size())
                    ++window;
                else if (painted == 0)
                    ++uncovered;
                else
                    ++mixed;
            }
        EXPECT_EQ(mixed, 0) << name.toStdString() << ": some mouths leave holes in the mouth window";
        // The window must cover more than a thirtieth of the frame; at 78x55 that is more than 143
        // of 4290 pixels.
        EXPECT_GT(window, s.size.width() * s.size.height() / 30) << name.toStdString();
        if (s.ownBackdrop) {
            EXPECT_EQ(uncovered, 0) << name.toStdString() << " lets the background colour through";
        } else {
            // Styles drawn over the user's colour must let it through over more than a quarter of
            // the frame, 1072 pixels at 78x55.
            EXPECT_GT(uncovered, s.size.width() * s.size.height() / 4) << name.toStdString();
        }
        // Every face frame after the first must have the same window size as the one before it.
        if (windowSize >= 0) {
            EXPECT_EQ(window, windowSize) << name.toStdString();
        }
        windowSize = window;
    }
    // the middle of the lower face is mouth window in the face frames and painted in the mouths
    const QPoint mouthCentre(s.size.width() / 2, s.size.height() * 78 / 100);
    EXPECT_TRUE(isMask(full.pixel(mouthCentre)));
    EXPECT_FALSE(isMask(firstMouth.pixel(mouthCentre)));
}

// Counts positions where the two pictures differ, walking the first picture's width and height.
int differingPixels(const QImage& a, const QImage& b) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

TEST_P(StyleArt, SixDifferentMouthsAndSixDifferentFaces) {
    const Style& s = GetParam();
    const int area = s.size.width() * s.size.height();
    for (const QStringList& names : {mouthNames(s), overlayNames(s)}) {
        for (int i = 0; i < names.size(); ++i) {
            for (int j = i + 1; j < names.size(); ++j) {
                // Each pair must differ in more than 1/200 of the area, 21 pixels at 78x55.
                EXPECT_GT(differingPixels(picture(names[i]), picture(names[j])), area / 200)
                    << names[i].toStdString() << " and " << names[j].toStdString() << " look alike";
            }
        }
    }
}

// Names each instantiation after the style key, so a failure reads like
// AllStyles/StyleArt.EveryFrameExistsInTheStyleSize/NORMAL.
std::string styleKey(const ::testing::TestParamInfo<Style>& param) {
    return param.param.key;
}

INSTANTIATE_TEST_SUITE_P(AllStyles, StyleArt, ::testing::ValuesIn(kStyles), styleKey);

// The portrait style is shown without composition, so no pixel may be mask; each pair must differ
// in more than 384 pixels.
TEST(ArtCatalogue, PortraitStyleHasSixCompleteDistinctPictures) {
    QList<QImage> portraits;
    for (int i = 1; i <= 6; ++i) {
        const QImage image = picture("imgzando" + QString::number(i));
        ASSERT_EQ(image.size(), QSize(320, 240)) << i;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                ASSERT_FALSE(isMask(image.pixel(x, y))) << "imgzando" << i << " at " << x << "," << y;
        portraits << image;
    }
    for (int i = 0; i < 6; ++i)
        for (int j = i + 1; j < 6; ++j)
            EXPECT_GT(differingPixels(portraits[i], portraits[j]), 320 * 240 / 200)
                << i + 1 << " and " << j + 1;
}

// The error picture must be exactly 78x55; the two panels need only be at least that large.
TEST(ArtCatalogue, PicturesShownWithoutCompositionHaveNoMask) {
    struct Case {
        QString name;
        QSize minimum;
    };
    for (const Case& c :
         {Case{"imgvoiceerr", {78, 55}}, Case{"pnlquorp", {78, 55}}, Case{"pnlmrsquorp", {78, 55}}}) {
        const QImage image = picture(c.name);
        ASSERT_FALSE(image.isNull()) << c.name.toStdString();
        if (c.name == "imgvoiceerr")
            EXPECT_EQ(image.size(), c.minimum);
        else
            EXPECT_TRUE(image.width() >= c.minimum.width() && image.height() >= c.minimum.height());
        int mask = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                mask += isMask(image.pixel(x, y));
        EXPECT_EQ(mask, 0) << c.name.toStdString();
    }
}

// Every picture, at its own size and drawn at twice it.
QStringList everySize() {
    // Every catalogue name, followed by the same names with "@2x".
    QStringList names = pictureNames();
    for (const QString& name : pictureNames())
        names << name + "@2x";
    return names;
}

TEST(ArtCatalogue, EveryPictureIsDrawnAtTwiceItsSizeWithTheSameMask) {
    for (const QString& name : pictureNames()) {
        const QImage single = picture(name);
        const QImage doubled = picture(name + "@2x");
        ASSERT_EQ(doubled.size(), single.size() * 2) << name.toStdString();
        // A pixel is mask at its own size where most of its four pixels at twice the size are: the same
        // drawing, only finer. Edges may fall either way.
        int differing = 0;
        for (int y = 0; y < single.height(); ++y)
            for (int x = 0; x < single.width(); ++x) {
                const int quarter =
                    isMask(doubled.pixel(2 * x, 2 * y)) + isMask(doubled.pixel(2 * x + 1, 2 * y)) +
                    isMask(doubled.pixel(2 * x, 2 * y + 1)) + isMask(doubled.pixel(2 * x + 1, 2 * y + 1));
                // A pixel counts as differing when it is mask at its own size but fewer than two
                // of its four doubled pixels are, or it is not mask but more than two are; a
                // two-two split passes either way.
                if (isMask(single.pixel(x, y)) ? quarter < 2 : quarter > 2) ++differing;
            }
        // Fewer than one pixel in fifty may disagree.
        EXPECT_LT(differing, single.width() * single.height() / 50) << name.toStdString();
    }
    // Only the "@2x" suffix is recognised, and only after a known name.
    EXPECT_TRUE(picture("imgquorpfull@3x").isNull());
    EXPECT_TRUE(picture("@2x").isNull());
}

TEST(ArtCatalogue, NoPixelIsANearMissOfTheMaskColour) {
    const QStringList names = everySize();
    ASSERT_FALSE(names.isEmpty());
    for (const QString& name : names) {
        const QImage image = picture(name);
        ASSERT_FALSE(image.isNull()) << name.toStdString();
        int near = 0;
        QPoint first;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (nearMask(image.pixel(x, y)) && near++ == 0) first = QPoint(x, y);
        EXPECT_EQ(near, 0) << name.toStdString() << ", first at " << first.x() << "," << first.y();
    }
}

// An edge drawn anti-aliased against the mask colour leaves purple-pink rims: pixels whose red and blue
// both stand far above their green. None of the art uses such colours next to the mask.
bool maskTinted(QRgb c) {
    // qRed and the others return int, so the subtraction can go negative without wrapping; red
    // 200, blue 180 and green 50 give 180 - 50 = 130, which is tinted.
    return std::min(qRed(c), qBlue(c)) - qGreen(c) > 80;
}

TEST(ArtCatalogue, MaskEdgesAreNotTintedByTheMask) {
    for (const QString& name : everySize()) {
        const QImage image = picture(name);
        int tinted = 0;
        QPoint first;
        // Starting at 1 and stopping before the last row and column gives every checked pixel four
        // neighbours; pixels on the border are never checked.
        for (int y = 1; y + 1 < image.height(); ++y) {
            for (int x = 1; x + 1 < image.width(); ++x) {
                const QRgb c = image.pixel(x, y);
                if (isMask(c) || !maskTinted(c)) continue;
                const bool rim = isMask(image.pixel(x - 1, y)) || isMask(image.pixel(x + 1, y)) ||
                                 isMask(image.pixel(x, y - 1)) || isMask(image.pixel(x, y + 1));
                if (rim && tinted++ == 0) first = QPoint(x, y);
            }
        }
        EXPECT_EQ(tinted, 0) << name.toStdString() << ", first at " << first.x() << "," << first.y();
    }
}

TEST(ArtCatalogue, NamesAreExactlyTheProgramsPictures) {
    QSet<QString> expected{"imgvoiceerr", "pnlquorp", "pnlmrsquorp", "birdsprites", "retbirdsprites",
                           "fpsprite",    "spsprite", "tpsprite",    "brtrack",     "psychicback"};
    for (const Style& s : kStyles)
        for (const QString& name : overlayNames(s) + mouthNames(s))
            expected.insert(name);
    for (int i = 1; i <= 6; ++i)
        expected.insert("imgzando" + QString::number(i));
    const QStringList names = pictureNames();
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()), expected);
    // pictureNames must return the names in sorted order as well as exactly this set.
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
}

// Sprites come from sprite(), not picture(), and carry their mask as alpha; the track and the
// psychic backdrop must be fully opaque.
TEST(ArtCatalogue, TheToysSpritesCarryTheirMaskAsTransparency) {
    struct Case {
        const char* name;
        QSize size;
        bool transparent;
    } cases[] = {{"birdsprites", {990, 54}, true}, {"retbirdsprites", {990, 54}, true},
                 {"fpsprite", {45, 45}, true},     {"tpsprite", {45, 45}, true},
                 {"brtrack", {630, 392}, false},   {"psychicback", {480, 400}, false}};
    for (const Case& c : cases) {
        for (int scale : {1, 2}) {
            const QString name = QString::fromLatin1(c.name) + (scale == 2 ? "@2x" : "");
            const QImage image = sprite(name);
            ASSERT_EQ(image.size(), c.size * scale) << c.name;
            int clear = 0, solid = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const int alpha = qAlpha(image.pixel(x, y));
                    clear += alpha == 0;
                    solid += alpha == 255;
                }
            const int all = image.width() * image.height();
            if (c.transparent) {
                // The transparent sprites need clear pixels in more than a quarter of the image
                // and fully opaque pixels in more than a sixth.
                EXPECT_GT(clear, all / 4) << c.name << ": the mask around the drawing";
                EXPECT_GT(solid, all / 6) << c.name << ": the drawing itself";
            } else {
                EXPECT_EQ(solid, all) << c.name;
            }
        }
    }
    // The flying-back birds are the others mirrored, frame by frame.
    const QImage out = sprite("birdsprites"), back = sprite("retbirdsprites");
    // Only the first 110-pixel frame is compared: mirrored(true, false) flips it horizontally.
    EXPECT_EQ(out.copy(0, 0, 110, 54).mirrored(true, false), back.copy(0, 0, 110, 54));
    // The frame at x = 440 must differ from the first one.
    EXPECT_NE(out.copy(0, 0, 110, 54), out.copy(440, 0, 110, 54)) << "the wings beat";
    EXPECT_TRUE(sprite("nosuchsprite").isNull());
}

// Lookup is exact: wrong case, an unknown number, a path, a file extension, a resource path or a
// trailing space each give a null image.
TEST(ArtCatalogue, UnknownOrMalformedNamesGiveNoPicture) {
    for (const char* name : {"", "nosuchpicture", "IMGQUORPFULL", "imgmouth7", "../art/imgquorpfull",
                             "imgquorpfull.png", ":/quorp/art/imgquorpfull.png", "imgquorpfull "})
        EXPECT_TRUE(picture(QString::fromLatin1(name)).isNull()) << name;
}

// Each size must be listed and must render at exactly that size.
TEST(ArtCatalogue, ProgramIconComesInTrayAndDesktopSizes) {
    const QIcon icon = programIcon();
    ASSERT_FALSE(icon.isNull());
    const QList<QSize> sizes = icon.availableSizes();
    for (int px : {16, 22, 24, 32, 48, 64, 128, 256}) {
        EXPECT_TRUE(sizes.contains(QSize(px, px))) << px;
        const QImage image = icon.pixmap(QSize(px, px)).toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(image.size(), QSize(px, px)) << px;
        // The bottom-left corner pixel must be fully transparent.
        EXPECT_EQ(qAlpha(image.pixel(0, px - 1)), 0) << px << ": the corner should be transparent";
        // The pixel at half the width and three fifths of the height must be fully opaque; at 16
        // pixels that is (8, 9).
        EXPECT_EQ(qAlpha(image.pixel(px / 2, px * 3 / 5)), 255) << px << ": the head should be opaque";
    }
}

} // namespace
} // namespace quorp::art
