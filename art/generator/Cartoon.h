#pragma once
#include <QColor>
#include <QImage>
#include <QSize>
#include <QSizeF>

class QPainter;

// The cartoon Quorp: a round green head with pointed ears, two antennae with ball tips, big eyes and a
// pale muzzle that holds the mouth. Every style of the small family (and the big one, which is the same
// drawing four times larger and with more detail) is this one drawing with other colours and trimmings.
//
// Drawings use a 78 x 55 design grid; a frame of any size with that aspect is the grid scaled up.
namespace quorp::art::gen {

enum class Eyes { Open, Closed, Narrow, Left, Down, Up };
enum class Mouth { Rest = 1, Wide, Round, Bite, Teeth, Tongue };

struct Look {
    enum class Skin { Flat, Cel, Gradient, Psychedelic };
    enum class Backdrop { Mask, White, Sky, Sunburst };

    Skin skin = Skin::Flat;
    Backdrop backdrop = Backdrop::Mask;
    qreal line = 1.25; // outline width in grid units

    QColor outline{0x22, 0x31, 0x3f};
    QColor skinColour{0x7c, 0xc8, 0x5a};
    QColor skinDark{0x55, 0x9e, 0x3e};
    QColor skinLight{0xc4, 0xeb, 0x9a};
    QColor earInner{0xe8, 0x9a, 0x7e};
    QColor ball{0xff, 0xd2, 0x3f};
    QColor blush{0xff, 0x86, 0x80};
    QColor eyeWhite{0xff, 0xff, 0xff};
    QColor iris{0x2b, 0x3b, 0x55};
    QColor pupil{0x16, 0x1e, 0x2b};
    QColor lid{0x6a, 0xb5, 0x4c};
    QColor muzzle{0xf4, 0xf0, 0xd0};
    QColor muzzleShade{0xdd, 0xd6, 0xae};
    QColor mouthInside{0x5b, 0x1a, 0x26};
    QColor teeth{0xff, 0xff, 0xff};
    QColor tongue{0xe8, 0x64, 0x5c};
    QColor lip{0xc9, 0x8a, 0x6a};

    bool detail = false;   // irises, spots, nostrils, tooth gaps: for the large frames
    bool lashes = false;   // eyelashes and eye shadow
    bool lipstick = false; // lips drawn in `lip` colour
    bool bow = false;      // a bow on the head and earrings
    bool cheekHatch = false;
    bool painterly = false; // soft shading in the mouth, for the portrait
};

Look normalLook();
Look bwLook();
Look gradientLook();
Look girlLook();
Look psychedelicLook();
Look bigLook();

// A face frame: the whole head with the eyes in the given state, mask colour in the mouth window (and
// around the head when the look has no backdrop of its own).
QImage cartoonFace(const Look& look, Eyes eyes, QSize size);
// A mouth frame: the muzzle with the mouth, mask colour everywhere else.
QImage cartoonMouth(const Look& look, Mouth mouth, QSize size);

// Draws one of the six mouths around the origin, inside an ellipse of kMuzzleRadius (grid units); the
// caller sets up the transform and clip. Shared by the redesigned and the painted character.
inline const QSizeF kMuzzleRadius{12.3, 7.6};
void paintMouthInMuzzle(QPainter& p, const Look& look, Mouth mouth);

// The character feeling unwell, with its own backdrop (no mask colour).
QImage sickPicture(QSize size);
// The whole character (open eyes, resting mouth) on white, for previews (no mask colour).
QImage previewPicture(const Look& look, QSize size);
// The program icon at px x px, with a transparent background.
QImage iconPicture(int px);

} // namespace quorp::art::gen
