/*
 * Draws the toys' pictures with QPainter: a nine-frame sheet of a flapping bird, a placing
 * rosette, the race track and the crystal-ball backdrop. Each public function takes a layer from
 * newLayer at `scale` times the picture's own size. It then calls prepare so the drawing code can
 * work in the picture's own units, draws, and for the two opaque pictures passes the layer to
 * flatten with a background colour. Scatter gives the clouds and stars fixed places, so the output
 * is the same from one run to the next.
 */
#include "art/generator/Toys.h"

#include "art/generator/Canvas.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>
#include <cstdint>

namespace quorp::art::gen {

namespace {

// The outline colour shared by the bird, the rosette and the turning posts.
const QColor kInk(0x1d, 0x2b, 0x3a);

// A small fixed-seed generator, so that scattered details land in the same places on every build.
class Scatter {
public:
    explicit Scatter(std::uint32_t seed) : state_(seed) {}
    qreal next() { // [0, 1)
        // Unsigned arithmetic wraps modulo 2^32, so the state never overflows into undefined
        // behaviour.
        state_ = state_ * 1664525u + 1013904223u;
        // Keeps the top 24 bits and divides by 2^24, so results step by 1/16777216 below 1. For
        // example, a shifted value of 8388608 gives 0.5.
        return (state_ >> 8) / qreal(1u << 24);
    }

private:
    std::uint32_t state_;
};

// Turns on antialiasing and scales the painter, so every later coordinate is in the picture's own
// units. Callers must call it before they draw.
QPainter& prepare(QPainter& p, int scale) {
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(scale, scale);
    return p;
}

// A wing as a feathered leaf from the shoulder (origin) pointing along +x, `length` long.
QPainterPath wingPath(qreal length) {
    // The leading edge runs from (0, -4) to the tip at (length, -1). Four scallops then run back
    // to the shoulder along y = 3.5, and the path closes at the start.
    QPainterPath wing;
    wing.moveTo(0, -4);
    wing.cubicTo(length * 0.35, -9, length * 0.8, -7, length, -1);
    // Feather tips along the trailing edge.
    const int feathers = 4;
    for (int i = 0; i < feathers; ++i) {
        // Each scallop covers a quarter of the length. For length 30 the scallops run
        // 30→22.5→15→7.5→0.
        const qreal x0 = length * (1.0 - qreal(i) / feathers);
        const qreal x1 = length * (1.0 - qreal(i + 1) / feathers);
        // The control point sits 1 past each scallop's midpoint. Its depth shrinks from 7 to 5.2,
        // so the feathers nearer the shoulder are shallower.
        wing.quadTo((x0 + x1) / 2 + 1, 7 - i * 0.6, x1, 3.5);
    }
    wing.quadTo(-2, 4, 0, -4);
    return wing;
}

// One frame of the bird facing right, in a 110 x 54 grid. `phase` runs once round from 0 to 1 over the
// nine frames: the wings beat down and back up.
void drawBird(QPainter& p, qreal phase) {
    // Over the nine frames, phase steps by 1/9, so beat never reaches exactly -1. Frame 5 (phase
    // 4/9) is the lowest, at about -0.94.
    const qreal beat = qCos(2 * M_PI * phase); // 1: wings up, -1: wings down
    const qreal bob = -1.5 * beat;             // the body rises a little as the wings push down
    const QColor body(0x2f, 0x74, 0xc8), bodyDark(0x1f, 0x52, 0x94), belly(0xf6, 0xe7, 0xc1);
    const QColor beak(0xff, 0xa8, 0x1e), wingLight(0x58, 0x9b, 0xe8);
    const QPen outline(kInk, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    // Paired with the final restore, so the bob offset does not leak into the caller's painter.
    p.save();
    p.translate(0, bob);

    // The far wing, behind the body.
    p.save();
    // The far wing is drawn first so that the body paints over its root.
    p.translate(50, 24);
    // The rotation sweeps 100 degrees, from -200° at beat 1 to -100° at beat -1.
    p.rotate(-150 - 50 * beat);
    p.setPen(outline);
    p.setBrush(bodyDark);
    p.drawPath(wingPath(30));
    p.restore();

    // Tail feathers.
    QPainterPath tail;
    tail.moveTo(30, 25);
    tail.lineTo(6, 16);
    tail.quadTo(9, 23, 5, 27);
    tail.quadTo(10, 31, 7, 38);
    tail.lineTo(30, 33);
    tail.closeSubpath();
    p.setPen(outline);
    p.setBrush(bodyDark);
    p.drawPath(tail);

    // Legs tucked under the body.
    p.setPen(QPen(beak.darker(130), 2, Qt::SolidLine, Qt::RoundCap));
    // The legs are drawn before the body, so the body hides their upper ends.
    p.drawLine(QPointF(42, 41), QPointF(34, 46));
    p.drawLine(QPointF(48, 42), QPointF(40, 47));

    // Body with a pale belly.
    QPainterPath bodyPath = ellipsePath(QPointF(52, 30), 25, 13.5);
    QLinearGradient shade(0, 16, 0, 44);
    shade.setColorAt(0, body.lighter(120));
    shade.setColorAt(1, body);
    // The fill goes on without a pen and the outline goes on last, so the clipped belly cannot
    // cover the outline.
    p.setPen(Qt::NoPen);
    p.setBrush(shade);
    p.drawPath(bodyPath);
    p.save();
    // The clip keeps the belly ellipse inside the body, so only its lower part shows.
    p.setClipPath(bodyPath);
    p.setBrush(belly);
    p.drawPath(ellipsePath(QPointF(58, 40), 22, 10));
    p.restore();
    p.setPen(outline);
    p.setBrush(Qt::NoBrush);
    p.drawPath(bodyPath);

    // Head with a crest.
    QPainterPath crest;
    crest.moveTo(74, 13);
    crest.quadTo(70, 4, 76, 2);
    crest.quadTo(77, 8, 80, 10);
    crest.quadTo(81, 3, 86, 4);
    crest.quadTo(84, 10, 86, 13);
    // The pen is still the outline set above. The crest goes on before the head, so the head
    // covers its base.
    p.setBrush(bodyDark);
    p.drawPath(crest);
    QRadialGradient headShade(QPointF(77, 17), 14);
    headShade.setColorAt(0, body.lighter(130));
    headShade.setColorAt(1, body);
    p.setBrush(headShade);
    p.drawEllipse(QPointF(80, 21), 11.5, 11);
    // The cheek patch has no outline.
    p.setPen(Qt::NoPen);
    p.setBrush(belly);
    p.drawEllipse(QPointF(85, 27), 5, 3.5);

    // Beak, eye and a glint.
    QPainterPath beakPath;
    beakPath.moveTo(89, 17.5);
    beakPath.quadTo(99, 19, 106, 23);
    beakPath.quadTo(98, 26, 89, 26.5);
    beakPath.closeSubpath();
    p.setPen(outline);
    p.setBrush(beak);
    p.drawPath(beakPath);
    // A mouth line along the beak, drawn with the outline pen.
    p.drawLine(QPointF(90, 22.5), QPointF(100, 23));
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(83.5, 18), 4.4, 4.6);
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    // The pupil sits right of the eye's centre, towards the beak.
    p.drawEllipse(QPointF(85, 18.3), 2.3, 2.6);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(85.7, 17.3), 0.8, 0.8);

    // The near wing, over the body.
    p.save();
    // The near wing goes on last, over the body. It sweeps from -215° to -105°, slightly more than
    // the far wing.
    p.translate(52, 25);
    p.rotate(-160 - 55 * beat);
    QLinearGradient wingShade(0, -8, 0, 8);
    wingShade.setColorAt(0, wingLight);
    wingShade.setColorAt(1, body);
    p.setPen(outline);
    p.setBrush(wingShade);
    p.drawPath(wingPath(33));
    p.setPen(QPen(bodyDark, 0.9));
    p.drawLine(QPointF(6, 0), QPointF(26, 1));
    p.restore();

    p.restore();
}

// `place` must be 1, 2 or 3, because it picks metals[place - 1].
void drawRosette(QPainter& p, int place) {
    struct Metal {
        QColor light, mid, dark, ribbon;
    };
    const Metal metals[3] = {
        {QColor(0xff, 0xf0, 0x8a), QColor(0xf2, 0xc0, 0x1e), QColor(0xa8, 0x78, 0x08),
         QColor(0x2a, 0x5c, 0xd0)},
        {QColor(0xff, 0xff, 0xff), QColor(0xc4, 0xcb, 0xd4), QColor(0x7c, 0x86, 0x94),
         QColor(0xd0, 0x2a, 0x2a)},
        {QColor(0xff, 0xd2, 0xa8), QColor(0xd0, 0x84, 0x48), QColor(0x8a, 0x4c, 0x1c),
         QColor(0x2a, 0x9a, 0x4a)},
    };
    const Metal& m = metals[place - 1];
    const QPen outline(kInk, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);

    // Two ribbon tails.
    p.setPen(outline);
    p.setBrush(m.ribbon);
    // The two tails mirror each other about the medal's centre line, x = 22.5.
    for (int side : {-1, 1}) {
        QPainterPath tailPath;
        tailPath.moveTo(22.5 + side * 3, 26);
        tailPath.lineTo(22.5 + side * 12, 43);
        tailPath.lineTo(22.5 + side * 8, 40.5);
        tailPath.lineTo(22.5 + side * 5, 44);
        tailPath.lineTo(22.5 + side * -2, 28);
        tailPath.closeSubpath();
        p.drawPath(tailPath);
    }
    // A scalloped rim and the medal.
    QPainterPath rim;
    const int points = 18;
    // Runs 37 vertices, 10 degrees apart, alternating between radius 17.5 (even) and 15 (odd). The
    // vertex at i = 36 lands back on the first, which closes the rim.
    for (int i = 0; i <= points * 2; ++i) {
        const qreal angle = M_PI * i / points;
        const qreal r = i % 2 == 0 ? 17.5 : 15;
        // x uses sin and y subtracts cos, so the angle runs clockwise from the top.
        const QPointF at(22.5 + r * qSin(angle), 19 - r * qCos(angle));
        if (i == 0)
            rim.moveTo(at);
        else
            rim.lineTo(at);
    }
    p.setBrush(m.ribbon.lighter(125));
    p.drawPath(rim);
    // The gradient's centre sits up and left of the disc's centre (22.5, 19), which puts the
    // highlight at the upper left.
    QRadialGradient metal(QPointF(18, 14), 16);
    metal.setColorAt(0, m.light);
    metal.setColorAt(0.6, m.mid);
    metal.setColorAt(1, m.dark);
    p.setBrush(metal);
    p.drawEllipse(QPointF(22.5, 19), 12, 12);

    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(17);
    // The digit is built as a path so it can be outlined and centred. addText puts the baseline at
    // y = 0, so the bounding-box centre is used to place it.
    QPainterPath digit;
    digit.addText(0, 0, font, QString::number(place));
    const QRectF box = digit.boundingRect();
    digit.translate(22.5 - box.center().x(), 19 - box.center().y());
    p.setPen(QPen(m.dark.darker(140), 1));
    p.setBrush(Qt::white);
    p.drawPath(digit);
}

} // namespace

// Each frame is drawn and mirrored on its own. Mirroring the whole sheet would reverse the frame
// order; this way frame 1 stays at the left either way. The sheet is 990 × 54 at scale 1.
QImage birdSheet(bool facingRight, int scale) {
    QImage sheet = newLayer(QSize(110 * 9, 54) * scale);
    for (int frame = 1; frame <= 9; ++frame) {
        QImage one = newLayer(QSize(110, 54) * scale);
        QPainter p(&one);
        prepare(p, scale);
        // Phases run 0, 1/9 … 8/9. A tenth frame would repeat frame 1, so the loop plays without a
        // seam.
        drawBird(p, (frame - 1) / 9.0);
        p.end();
        if (!facingRight) one = one.mirrored(true, false);
        QPainter out(&sheet);
        // Source mode copies each frame's pixels, transparent ones included, instead of blending
        // them onto the sheet.
        out.setCompositionMode(QPainter::CompositionMode_Source);
        out.drawImage(110 * (frame - 1) * scale, 0, one);
    }
    return sheet;
}

QImage placeBadge(int place, int scale) {
    QImage badge = newLayer(QSize(45, 45) * scale);
    QPainter p(&badge);
    prepare(p, scale);
    drawRosette(p, place);
    return badge;
}

QImage raceTrack(int scale) {
    const int width = 630, height = 392;
    QImage layer = newLayer(QSize(width, height) * scale);
    QPainter p(&layer);
    prepare(p, scale);

    // Sky from deep blue at the top to a hazy horizon below.
    QLinearGradient sky(0, 0, 0, height);
    sky.setColorAt(0, QColor(0x4a, 0x8e, 0xdc));
    sky.setColorAt(1, QColor(0xbf, 0xe3, 0xf7));
    p.fillRect(QRectF(0, 0, width, height), sky);

    // Soft clouds.
    Scatter scatter(0x5eed);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 14; ++i) {
        // x lies in [110, 590) and y covers the full height.
        const QPointF at(110 + scatter.next() * 480, scatter.next() * height);
        const qreal size = 14 + scatter.next() * 16;
        p.setBrush(QColor(255, 255, 255, 70 + int(scatter.next() * 50)));
        for (int puff = 0; puff < 4; ++puff)
            p.drawEllipse(at + QPointF(puff * size * 0.6, (puff % 2) * -size * 0.3), size * 0.8, size * 0.5);
    }

    // Ropes between the lanes, with pennants.
    const QColor pennants[3] = {QColor(0xe8, 0x3a, 0x3a), QColor(0xff, 0xd0, 0x30), QColor(0x3a, 0xb0, 0x5a)};
    for (int lane = 1; lane < 5; ++lane) {
        // The four ropes fall at y = 72, 156, 240 and 324 and split the track into five lanes.
        const qreal y = 84 * lane - 12;
        p.setPen(QPen(QColor(0xf4, 0xf4, 0xf4), 1.2));
        p.drawLine(QPointF(96, y), QPointF(width, y));
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 26; ++i) {
            const qreal x = 104 + i * 20;
            // Offsetting the colour cycle by lane staggers the pennants from one rope to the next.
            p.setBrush(pennants[(i + lane) % 3]);
            p.drawPolygon(QPolygonF({QPointF(x, y), QPointF(x + 8, y), QPointF(x + 4, y + 7)}));
        }
    }

    // The stand at the left, where the lanes are named.
    QLinearGradient wood(0, 0, 88, 0);
    wood.setColorAt(0, QColor(0x6b, 0x44, 0x22));
    wood.setColorAt(1, QColor(0x8e, 0x5e, 0x32));
    p.fillRect(QRectF(0, 0, 88, height), wood);
    p.setPen(QPen(QColor(0x4a, 0x2e, 0x16), 1));
    // The plank seams line up with the ropes' y values.
    for (int plank = 1; plank < 5; ++plank)
        p.drawLine(QPointF(0, 84 * plank - 12), QPointF(88, 84 * plank - 12));

    // The start and finish line: a checkered band.
    const qreal cell = 4;
    // The band is two 4-pixel cells wide, at x 88 to 96. It has 98 rows, since 98 × 4 = 392.
    for (int row = 0; row * cell < height; ++row)
        for (int column = 0; column < 2; ++column) {
            p.fillRect(QRectF(88 + column * cell, row * cell, cell, cell),
                       (row + column) % 2 ? QColor(0x10, 0x10, 0x10) : QColor(0xfa, 0xfa, 0xfa));
        }

    // The turning posts near the right edge.
    for (int lane = 0; lane < 5; ++lane) {
        // Posts start at y = 4, 88, 172 and so on, one per lane. Each is 6 wide at x 617, ending
        // at 623.
        const qreal top = 84 * lane + 4;
        const qreal x = 617;
        p.setPen(QPen(kInk, 1));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(x, top + 6, 6, 50));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xd8, 0x26, 0x26));
        // Five red bands, 5 tall and 10 apart, stripe the 50-tall white post.
        for (int band = 0; band < 5; ++band)
            p.drawRect(QRectF(x, top + 6 + band * 10, 6, 5));
        p.setBrush(QColor(0xff, 0xd0, 0x30));
        p.setPen(QPen(kInk, 0.8));
        // The yellow flag points left, towards the start.
        p.drawPolygon(QPolygonF({QPointF(x + 3, top), QPointF(x - 9, top + 4), QPointF(x + 3, top + 8)}));
        p.drawEllipse(QPointF(x + 3, top + 1), 2, 2);
    }
    p.end();
    // The flatten colour is the sky's bottom colour.
    return flatten(layer, QColor(0xbf, 0xe3, 0xf7));
}

QImage psychicBackdrop(int scale) {
    const int width = 480, height = 400;
    QImage layer = newLayer(QSize(width, height) * scale);
    QPainter p(&layer);
    prepare(p, scale);

    // The farthest corner, (0, 0), lies about 384 from the centre, inside the radius of 420, so
    // the whole window falls within the gradient.
    QRadialGradient night(QPointF(240, 300), 420);
    night.setColorAt(0, QColor(0x4a, 0x1e, 0x78));
    night.setColorAt(0.55, QColor(0x22, 0x0c, 0x44));
    night.setColorAt(1, QColor(0x0a, 0x04, 0x18));
    p.fillRect(QRectF(0, 0, width, height), night);

    // Stars, some of them twinkling crosses.
    Scatter scatter(0x0a11);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 90; ++i) {
        const QPointF at(scatter.next() * width, scatter.next() * height);
        // Sizes run from 0.5 to 1.8. Those above 1.5, about 23% of the stars, also get a cross 6 ×
        // size long.
        const qreal size = 0.5 + scatter.next() * 1.3;
        p.setBrush(QColor(255, 250, 220, 120 + int(scatter.next() * 135)));
        p.drawEllipse(at, size, size);
        if (size > 1.5) {
            p.setPen(QPen(QColor(255, 250, 220, 140), 0.6));
            p.drawLine(at - QPointF(size * 3, 0), at + QPointF(size * 3, 0));
            p.drawLine(at - QPointF(0, size * 3), at + QPointF(0, size * 3));
            // The pen is reset so that the next star's disc has no outline.
            p.setPen(Qt::NoPen);
        }
    }

    // The crystal ball's glow, the stand, then the ball.
    const QPointF centre(240, 282);
    const qreal radius = 70;
    // The glow's radius is 126, and its alpha fades from 150 to 0 at the edge.
    QRadialGradient glow(centre, radius * 1.8);
    glow.setColorAt(0, QColor(0xb8, 0x8c, 0xff, 150));
    glow.setColorAt(1, QColor(0xb8, 0x8c, 0xff, 0));
    p.setBrush(glow);
    p.drawEllipse(centre, radius * 1.8, radius * 1.8);

    QPainterPath stand;
    // The stand's top edge dips to about y = 341 at its middle. The ball, drawn afterwards,
    // reaches down to y = 352, so it covers the stand's top.
    stand.moveTo(180, 392);
    stand.lineTo(196, 346);
    stand.quadTo(240, 336, 284, 346);
    stand.lineTo(300, 392);
    stand.closeSubpath();
    QLinearGradient gold(180, 0, 300, 0);
    gold.setColorAt(0, QColor(0x8a, 0x5c, 0x10));
    gold.setColorAt(0.45, QColor(0xf6, 0xd0, 0x5a));
    gold.setColorAt(1, QColor(0x7a, 0x4e, 0x0c));
    p.setPen(QPen(QColor(0x3c, 0x24, 0x06), 1.5));
    p.setBrush(gold);
    p.drawPath(stand);

    QRadialGradient ball(centre + QPointF(-22, -26), radius * 1.3);
    ball.setColorAt(0, QColor(0xf4, 0xec, 0xff));
    ball.setColorAt(0.35, QColor(0xa6, 0x8a, 0xf0));
    ball.setColorAt(0.8, QColor(0x50, 0x2c, 0xa8));
    ball.setColorAt(1, QColor(0x2a, 0x10, 0x66));
    p.setPen(QPen(QColor(0x1a, 0x08, 0x3c), 2));
    p.setBrush(ball);
    p.drawEllipse(centre, radius, radius);

    // Mist swirling inside the ball.
    p.save();
    // The clip is inset by 2, so the mist stays inside the ball's 2-wide outline.
    QPainterPath inside = ellipsePath(centre, radius - 2, radius - 2);
    p.setClipPath(inside);
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 5; ++i) {
        p.setPen(QPen(QColor(255, 255, 255, 60 - i * 8), 5 - i * 0.6, Qt::SolidLine, Qt::RoundCap));
        const qreal r = 18 + i * 10;
        // drawArc takes angles in sixteenths of a degree. Each arc starts 50 degrees further round
        // and spans 200 degrees. The ellipses are flattened to 1.2r by 2r and centred 8 below the
        // ball's centre.
        p.drawArc(QRectF(centre.x() - r, centre.y() - r * 0.6 + 8, 2 * r, 1.2 * r), (30 + i * 50) * 16,
                  200 * 16);
    }
    // Restoring drops the clip before the highlights are drawn.
    p.restore();
    // Highlights.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 200));
    p.drawEllipse(centre + QPointF(-30, -36), 13, 8);
    p.setBrush(QColor(255, 255, 255, 110));
    p.drawEllipse(centre + QPointF(36, 30), 6, 4);
    p.end();
    return flatten(layer, QColor(0x0a, 0x04, 0x18));
}

} // namespace quorp::art::gen
