/*
 * Draws the New Quorp face and mouth frames with QPainter on a fixed 312 x 220 layout grid, scaled
 * to the requested size. newQuorpFace paints the backdrop, antennae, ears, head and both eyes in
 * that order, each later layer covering the earlier ones. It then clears the muzzle area so the
 * frame has a hole, and strokes a ring around it. newQuorpMouth paints only the muzzle fill and a
 * mouth inside that same window, then strokes the same ring, so the two pictures line up when a
 * mouth sits under a face. Both finish with keyToMagenta on the ink colour.
 */
#include "art/generator/NewQuorp.h"

#include "art/generator/Canvas.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <cmath>
#include <numbers>

namespace quorp::art::gen {

namespace {

// Layout on a 312 x 220 grid.
constexpr qreal kW = 312.0;
constexpr qreal kH = 220.0;
const QPointF kHead{156.0, 116.0};
constexpr qreal kHeadRx = 86.0;
constexpr qreal kHeadRy = 82.0;
const QPointF kEyes[2] = {QPointF(123.0, 100.0), QPointF(189.0, 100.0)};
constexpr qreal kEyeRx = 25.0;
constexpr qreal kEyeRy = 29.0;
const QPointF kMuzzle{156.0, 165.0};
// Mouth shapes are drawn in a muzzle grid centred on kMuzzle, where one unit covers 3.5 layout
// units.
constexpr qreal kMouthScale = 3.5; // muzzle grid units to pixels

const QColor kInk(0x0b, 0x3d, 0x45);
const QColor kSkin(0x3d, 0xd6, 0xb5);
const QColor kSkinShade(0x24, 0xaf, 0x98);
const QColor kSkinLight(0x8e, 0xf0, 0xd6);
const QColor kMuzzleColour(0xe6, 0xfb, 0xf2);
const QColor kMuzzleShade(0xbf, 0xea, 0xdc);
const QColor kCoral(0xff, 0x8f, 0x7a);
const QColor kGlow(0xff, 0xe0, 0x66);

QPen pen(QColor c, qreal w) {
    return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

QPainterPath squircle(QPointF c, qreal rx, qreal ry, qreal n) {
    QPainterPath path;
    constexpr int steps = 480;
    for (int i = 0; i <= steps; ++i) {
        const qreal t = 2 * std::numbers::pi * i / steps;
        const qreal ct = std::cos(t), st = std::sin(t);
        const qreal x = std::copysign(std::pow(std::abs(ct), 2 / n), ct);
        const qreal y = std::copysign(std::pow(std::abs(st), 2 / n), st);
        const qreal k = y > 0 ? 1 - 0.12 * y * y : 1.0;
        const QPointF p = c + QPointF(rx * x * k, ry * y);
        i ? path.lineTo(p) : path.moveTo(p);
    }
    path.closeSubpath();
    return path;
}

QPainterPath head() {
    return squircle(kHead, kHeadRx, kHeadRy, 2.7);
}

QPainterPath muzzleWindow() {
    return ellipsePath(kMuzzle, kMuzzleRadius.width() * kMouthScale, kMuzzleRadius.height() * kMouthScale);
}

// This is the stroke width of the muzzle ring, shared by the face and mouth frames so their rings
// coincide.
constexpr qreal kRing = 3.0;

void paintBackdrop(QPainter& p) {
    QRadialGradient sky(QPointF(kW / 2, kH * 0.45), kW * 0.75);
    sky.setColorAt(0, QColor(0x34, 0x3f, 0x8e));
    sky.setColorAt(1, QColor(0x12, 0x17, 0x3a));
    p.fillRect(QRectF(0, 0, kW, kH), sky);
    // a soft disc behind the head
    QRadialGradient disc(kHead, 118);
    disc.setColorAt(0, QColor(0x4a, 0x5c, 0xc0, 200));
    disc.setColorAt(0.85, QColor(0x4a, 0x5c, 0xc0, 120));
    disc.setColorAt(1, QColor(0x4a, 0x5c, 0xc0, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(disc);
    p.drawEllipse(kHead, 118, 118);
    // small sparkles
    const QPointF sparkles[] = {{28, 36}, {286, 30}, {40, 182}, {276, 176}, {18, 110}, {298, 104}, {70, 14}};
    int i = 0;
    for (QPointF s : sparkles) {
        const qreal r = (i % 3 == 0) ? 5.0 : 3.2;
        QPainterPath star;
        star.moveTo(s + QPointF(0, -r));
        star.quadTo(s, s + QPointF(r, 0));
        star.quadTo(s, s + QPointF(0, r));
        star.quadTo(s, s + QPointF(-r, 0));
        star.quadTo(s, s + QPointF(0, -r));
        p.fillPath(star, i % 2 ? QColor(0x7f, 0xf0, 0xdc) : kGlow);
        ++i;
    }
    // shadow on the ground
    QRadialGradient shadow(QPointF(kHead.x(), 214), 90);
    shadow.setColorAt(0, QColor(0, 0, 0, 110));
    shadow.setColorAt(1, QColor(0, 0, 0, 0));
    p.setBrush(shadow);
    p.drawEllipse(QPointF(kHead.x(), 214), 90, 12);
}

void paintAntennae(QPainter& p) {
    for (int side : {-1, 1}) {
        QPainterPath stalk;
        stalk.moveTo(kHead.x() + side * 22, 42);
        stalk.cubicTo(QPointF(kHead.x() + side * 26, 22), QPointF(kHead.x() + side * 40, 10),
                      QPointF(kHead.x() + side * 58, 14));
        // Stroking the stalk twice, first with wide ink and then with a narrower skin shade,
        // leaves an ink outline 2.25 units wide on each side.
        p.strokePath(stalk, pen(kInk, 9));
        p.strokePath(stalk, pen(kSkinShade, 4.5));
        const QPointF orb(kHead.x() + side * 62, 15);
        QRadialGradient glow(orb, 26);
        glow.setColorAt(0, QColor(0xff, 0xe8, 0x80, 170));
        glow.setColorAt(1, QColor(0xff, 0xe8, 0x80, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        // The translucent glow goes down before the ball so the ball sits on top of it.
        p.drawEllipse(orb, 26, 26);
        QRadialGradient ball(orb + QPointF(-3, -3), 12);
        ball.setColorAt(0, QColor(0xff, 0xfb, 0xe0));
        ball.setColorAt(0.6, kGlow);
        ball.setColorAt(1, QColor(0xf5, 0xa6, 0x23));
        p.setPen(pen(kInk, 3));
        p.setBrush(ball);
        p.drawEllipse(orb, 10, 10);
    }
}

// The ears are painted before the head, so the head covers their roots.
void paintEars(QPainter& p) {
    for (int side : {-1, 1}) {
        auto x = [side](qreal dx) { return kHead.x() + side * dx; };
        QPainterPath ear;
        ear.moveTo(x(78), 84);
        ear.cubicTo(QPointF(x(100), 66), QPointF(x(128), 56), QPointF(x(146), 52));
        ear.cubicTo(QPointF(x(138), 84), QPointF(x(118), 120), QPointF(x(80), 140));
        ear.closeSubpath();
        p.setPen(pen(kInk, 3));
        p.setBrush(kSkin);
        p.drawPath(ear);
        QPainterPath inner;
        inner.moveTo(x(84), 96);
        inner.cubicTo(QPointF(x(102), 80), QPointF(x(122), 70), QPointF(x(134), 66));
        inner.cubicTo(QPointF(x(126), 90), QPointF(x(112), 114), QPointF(x(84), 128));
        inner.closeSubpath();
        QLinearGradient g(QPointF(x(84), 110), QPointF(x(134), 66));
        g.setColorAt(0, QColor(0xff, 0xb4, 0x9c));
        g.setColorAt(1, kCoral);
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawPath(inner);
    }
}

void paintHead(QPainter& p) {
    const QPainterPath h = head();
    // Stroking before filling lets the fill cover the inner half of the 6-wide stroke, leaving a
    // 3-unit outline outside the head.
    p.strokePath(h, pen(kInk, 6));
    p.fillPath(h, kSkin);
    // two-tone shading: a soft shadow on the lower right and a sheen on the upper left
    p.fillPath(h.subtracted(squircle(kHead + QPointF(-9, -10), kHeadRx, kHeadRy, 2.7)), kSkinShade);
    // save and restore confine the clip and the rotated frame to the sheen, so the cheeks and
    // brows below use the plain grid.
    p.save();
    p.setClipPath(h);
    p.translate(112, 58);
    p.rotate(-24);
    QLinearGradient sheen(QPointF(0, -12), QPointF(0, 12));
    sheen.setColorAt(0, QColor(255, 255, 255, 150));
    sheen.setColorAt(1, QColor(255, 255, 255, 40));
    p.setPen(Qt::NoPen);
    p.setBrush(sheen);
    p.drawRoundedRect(QRectF(-30, -9, 60, 18), 9, 9);
    p.restore();
    // cheeks
    for (int side : {-1, 1}) {
        QRadialGradient blush(QPointF(kHead.x() + side * 62, 150), 20);
        blush.setColorAt(0, QColor(0xff, 0x7c, 0x70, 230));
        blush.setColorAt(0.6, QColor(0xff, 0x7c, 0x70, 150));
        blush.setColorAt(1, QColor(0xff, 0x7c, 0x70, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(blush);
        p.drawEllipse(QPointF(kHead.x() + side * 62, 150), 20, 13);
    }
    // brows: short rounded bars
    for (int side : {-1, 1}) {
        QPainterPath brow;
        // side > 0 picks kEyes[1] for the right brow and kEyes[0] for the left. Each brow sits 39
        // units above its eye and 2 units outward.
        const QPointF c = kEyes[side > 0] + QPointF(side * 2, -39);
        brow.moveTo(c + QPointF(-14, 3));
        brow.quadTo(c + QPointF(0, -5), c + QPointF(14, 3));
        p.strokePath(brow, pen(kInk, 6.5));
    }
}

void paintIris(QPainter& p, QPointF c) {
    QRadialGradient iris(c + QPointF(0, 4), 17);
    iris.setColorAt(0, QColor(0x7d, 0xe3, 0xff));
    iris.setColorAt(0.65, QColor(0x2e, 0x8c, 0xf0));
    iris.setColorAt(1, QColor(0x1a, 0x4f, 0xc4));
    p.setPen(pen(QColor(0x10, 0x25, 0x5c), 2));
    p.setBrush(iris);
    p.drawEllipse(c, 16, 16);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x0c, 0x14, 0x2e));
    p.drawEllipse(c, 8, 8);
    p.setBrush(Qt::white);
    p.drawEllipse(c + QPointF(-6, -6), 5, 5);
    p.drawEllipse(c + QPointF(6, 6), 2.4, 2.4);
}

void paintEye(QPainter& p, QPointF c, Eyes e) {
    const QPainterPath white = ellipsePath(c, kEyeRx, kEyeRy);
    // A closed eye returns early, so none of the iris or lid geometry below applies to it.
    if (e == Eyes::Closed) {
        // a lid in the colour of the skin, and a happy curve for the lashes
        p.fillPath(white, kSkinShade);
        QPainterPath lash;
        lash.moveTo(c + QPointF(-20, 0));
        lash.quadTo(c + QPointF(0, 17), c + QPointF(20, 0));
        p.strokePath(lash, pen(kInk, 6));
        p.strokePath(white, pen(kInk, 3));
        return;
    }
    p.fillPath(white, Qt::white);
    p.save();
    p.setClipPath(white);
    // Subtracting the eye shifted 5 down from itself leaves a thin crescent at the top, which is
    // shaded.
    p.fillPath(white.subtracted(white.translated(0, 5)), QColor(0xd4, 0xe4, 0xf2));
    QPointF gaze(0, 2);
    // By default the lid lines start just outside the eye (±31 against a radius of 29), so no lid
    // is drawn. Down lowers the upper lid to -18, and Narrow brings the upper lid to -5 and the
    // lower to 14.
    qreal upper = -kEyeRy - 2, lower = kEyeRy + 2;
    switch (e) {
    case Eyes::Left:
        gaze = QPointF(-10, 3);
        break;
    case Eyes::Down:
        gaze = QPointF(0, 13);
        upper = -18;
        break;
    case Eyes::Up:
        gaze = QPointF(0, -13);
        break;
    case Eyes::Narrow:
        gaze = QPointF(0, 4);
        upper = -5;
        lower = 14;
        break;
    default:
        break;
    }
    // The clip set above trims the iris at the eye's edge. For example, looking left moves the
    // iris 10 units, so its radius of 16 reaches 26 against the eye's 25.
    paintIris(p, c + gaze);
    // The upper lid fills from above the eye down to a curve whose corners sit at upper + 3 and
    // whose middle rises to upper. For Down that is -15 at the corners and -18 mid-eye.
    if (upper > -kEyeRy) {
        QPainterPath lid;
        lid.moveTo(c + QPointF(-kEyeRx - 2, -kEyeRy - 2));
        lid.lineTo(c + QPointF(kEyeRx + 2, -kEyeRy - 2));
        lid.lineTo(c + QPointF(kEyeRx + 2, upper + 3));
        lid.quadTo(c + QPointF(0, upper - 3), c + QPointF(-kEyeRx - 2, upper + 3));
        lid.closeSubpath();
        p.fillPath(lid, kSkinShade);
        QPainterPath edge;
        edge.moveTo(c + QPointF(-kEyeRx - 2, upper + 3));
        edge.quadTo(c + QPointF(0, upper - 3), c + QPointF(kEyeRx + 2, upper + 3));
        p.strokePath(edge, pen(kInk, 5));
    }
    if (lower < kEyeRy) {
        QPainterPath lid;
        lid.moveTo(c + QPointF(-kEyeRx - 2, kEyeRy + 2));
        lid.lineTo(c + QPointF(kEyeRx + 2, kEyeRy + 2));
        lid.lineTo(c + QPointF(kEyeRx + 2, lower - 2));
        lid.quadTo(c + QPointF(0, lower + 3), c + QPointF(-kEyeRx - 2, lower - 2));
        lid.closeSubpath();
        p.fillPath(lid, kSkinShade);
        QPainterPath edge;
        edge.moveTo(c + QPointF(-kEyeRx - 2, lower - 2));
        edge.quadTo(c + QPointF(0, lower + 3), c + QPointF(kEyeRx + 2, lower - 2));
        p.strokePath(edge, pen(kInk, 3));
    }
    // Restoring drops the clip before the outline, so the eye's rim is stroked whole.
    p.restore();
    p.strokePath(white, pen(kInk, 3));
}

Look mouthLook() {
    Look L;
    L.line = 0.8;
    L.detail = true;
    L.outline = kInk;
    L.mouthInside = QColor(0x3b, 0x14, 0x2c);
    L.teeth = QColor(0xfc, 0xff, 0xff);
    L.tongue = QColor(0xff, 0x6f, 0x6f);
    L.lip = QColor(0x2a, 0xb8, 0x9c);
    L.muzzle = kMuzzleColour;
    return L;
}

// Maps layout units to pixels: at 312 x 220 it is the identity, and at 624 x 440 it doubles.
QTransform gridToPixels(QSize size) {
    return QTransform::fromScale(size.width() / kW, size.height() / kH);
}

} // namespace

QImage newQuorpFace(Eyes eyes, QSize size) {
    QImage layer = newLayer(size);
    QPainter p(&layer);
    p.setRenderHint(QPainter::Antialiasing);
    p.setTransform(gridToPixels(size));
    paintBackdrop(p);
    paintAntennae(p);
    paintEars(p);
    paintHead(p);
    for (QPointF c : kEyes)
        paintEye(p, c, eyes);
    // Clear composition erases the muzzle area to transparent, leaving a window for the mouth
    // frame beneath.
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.fillPath(muzzleWindow(), Qt::black);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.strokePath(muzzleWindow(), pen(kInk, kRing));
    p.end();
    return keyToMagenta(layer, kInk);
}

QImage newQuorpMouth(Mouth mouth, QSize size) {
    QImage layer = newLayer(size);
    QPainter p(&layer);
    p.setRenderHint(QPainter::Antialiasing);
    p.setTransform(gridToPixels(size));
    const qreal rx = kMuzzleRadius.width() * kMouthScale, ry = kMuzzleRadius.height() * kMouthScale;
    QLinearGradient fill(kMuzzle + QPointF(0, -ry), kMuzzle + QPointF(0, ry));
    fill.setColorAt(0, kMuzzleColour);
    fill.setColorAt(1, kMuzzleShade);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    // The muzzle fill reaches 4 units past the window, so it extends under the face's ring.
    p.drawEllipse(kMuzzle, rx + 4, ry + 4);
    p.save();
    p.setClipPath(muzzleWindow());
    // Moving to the muzzle centre and scaling by kMouthScale lets paintMouthInMuzzle draw in
    // muzzle grid units.
    p.translate(kMuzzle);
    p.scale(kMouthScale, kMouthScale);
    paintMouthInMuzzle(p, mouthLook(), mouth);
    p.restore();
    p.strokePath(muzzleWindow(), pen(kInk, kRing));
    p.end();
    return keyToMagenta(layer, kInk);
}

} // namespace quorp::art::gen
