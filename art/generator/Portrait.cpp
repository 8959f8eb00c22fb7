/*
 * Paints the hidden portrait style: a bust of the character on a 320 x 240 layout grid, one
 * picture per mouth. portrait draws the layers back to front: background, bust, antennae, ears,
 * head, muzzle, eyes and mouth. brushOver then repaints the whole picture with thousands of short
 * strokes sampled from what was painted, and finish adds a vignette and a canvas weave. Finally,
 * flatten with the umber colour gives the result. Every random choice comes from a Strokes
 * generator with a fixed seed, so the mouth frames differ only around the mouth.
 */
#include "art/generator/Portrait.h"

#include "art/generator/Canvas.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace quorp::art::gen {

namespace {

// Layout on a 320 x 240 grid.
constexpr qreal kW = 320.0;
constexpr qreal kH = 240.0;
const QPointF kHead{160.0, 104.0};
constexpr qreal kHeadRx = 70.0;
constexpr qreal kHeadRy = 66.0;
const QPointF kEyes[2] = {QPointF(133.0, 94.0), QPointF(187.0, 94.0)};
constexpr qreal kEyeRx = 17.0;
constexpr qreal kEyeRy = 18.5;
const QPointF kMuzzle{160.0, 143.0};
constexpr qreal kMouthScale = 3.0;

const QColor kUmber(0x3a, 0x24, 0x18);

QPen pen(QColor c, qreal w) {
    return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

QColor alpha(QColor c, int a) {
    c.setAlpha(a);
    return c;
}

// A small deterministic generator, so that every run paints the same strokes.
class Strokes {
public:
    explicit Strokes(std::uint32_t seed) : state_(seed) {}
    qreal unit() {
        // This is a linear congruential step modulo 2^32; unsigned overflow wraps, which is
        // defined behaviour. Each call advances the state, so adding or removing a draw shifts
        // every later value from the same generator.
        state_ = state_ * 1664525u + 1013904223u;
        // The low 8 bits are dropped and the top 24 are divided by 2^24, so unit lies in [0, 1)
        // and never reaches 1. between therefore stays below hi.
        return (state_ >> 8) / 16777216.0;
    }
    qreal between(qreal lo, qreal hi) { return lo + (hi - lo) * unit(); }

private:
    std::uint32_t state_;
};

// Draws the same kind of superellipse as the New Quorp head, but rounder (exponent 2/2.2), with
// the lower half narrowed by 0.14 y², over 361 points.
QPainterPath headPath() {
    QPainterPath path;
    constexpr int steps = 360;
    for (int i = 0; i <= steps; ++i) {
        const qreal t = 2 * std::numbers::pi * i / steps;
        const qreal ct = std::cos(t), st = std::sin(t);
        const qreal x = std::copysign(std::pow(std::abs(ct), 2 / 2.2), ct);
        const qreal y = std::copysign(std::pow(std::abs(st), 2 / 2.2), st);
        const qreal k = y > 0 ? 1 - 0.14 * y * y : 1.0;
        const QPointF p = kHead + QPointF(kHeadRx * x * k, kHeadRy * y);
        i ? path.lineTo(p) : path.moveTo(p);
    }
    path.closeSubpath();
    return path;
}

void paintBackground(QPainter& p) {
    QRadialGradient g(QPointF(90, 60), 300);
    g.setColorAt(0, QColor(0x7a, 0x5c, 0x3a));
    g.setColorAt(0.45, QColor(0x4a, 0x36, 0x24));
    g.setColorAt(1, QColor(0x1a, 0x12, 0x0e));
    p.fillRect(QRectF(0, 0, kW, kH), g);
    // loose, broad strokes of warm earth colours
    Strokes r(7);
    const QColor tones[] = {QColor(0x8a, 0x6a, 0x42), QColor(0x5e, 0x4a, 0x2e), QColor(0x3e, 0x34, 0x22),
                            QColor(0x6a, 0x52, 0x3a), QColor(0x4c, 0x5a, 0x3a)};
    for (int i = 0; i < 220; ++i) {
        const QPointF a(r.between(-20, kW + 20), r.between(-20, kH + 20));
        // Strokes lean at about -0.7 rad, rising to the right, within ±0.35. They start up to 20
        // units outside the grid, so some run in from the edges.
        const qreal angle = -0.7 + r.between(-0.35, 0.35);
        const qreal len = r.between(18, 46);
        const QPointF b = a + QPointF(std::cos(angle), std::sin(angle)) * len;
        // Brightness falls with distance from the light at (90, 60): it is 1 there and 0.5 at 210
        // units away. It is clamped to at least 0.15 before it weights the blend with dark brown.
        const qreal light = 1.0 - std::hypot(a.x() - 90, a.y() - 60) / 420.0;
        QColor c = tones[i % 5];
        c = mix(QColor(0x18, 0x10, 0x0c), c, std::clamp(light, 0.15, 1.0));
        p.setPen(pen(alpha(c, 70), r.between(6, 14)));
        p.drawLine(a, b);
    }
}

// The neck's top at y 150 lies under the head, whose lower edge reaches 170, so the neck is
// painted first and then covered.
void paintBust(QPainter& p) {
    // neck, in the head's shadow
    QPainterPath neck;
    neck.moveTo(128, 150);
    neck.cubicTo(130, 172, 128, 184, 122, 200);
    neck.lineTo(198, 200);
    neck.cubicTo(192, 184, 190, 172, 192, 150);
    neck.closeSubpath();
    QLinearGradient ng(QPointF(132, 0), QPointF(188, 0));
    ng.setColorAt(0, QColor(0x5a, 0x8e, 0x44));
    ng.setColorAt(0.5, QColor(0x44, 0x74, 0x36));
    ng.setColorAt(1, QColor(0x2a, 0x4a, 0x24));
    p.fillPath(neck, ng);
    // coat with a high collar
    QPainterPath coat;
    // The coat starts at x -4 and ends at 324, past the 320-wide grid, so its lower corners leave
    // no gap.
    coat.moveTo(-4, 240);
    coat.cubicTo(8, 206, 56, 188, 116, 182);
    coat.lineTo(204, 182);
    coat.cubicTo(264, 188, 312, 206, 324, 240);
    coat.closeSubpath();
    QLinearGradient cg(QPointF(40, 190), QPointF(280, 240));
    cg.setColorAt(0, QColor(0x3c, 0x4e, 0x6a));
    cg.setColorAt(0.5, QColor(0x22, 0x2e, 0x44));
    cg.setColorAt(1, QColor(0x10, 0x16, 0x22));
    p.fillPath(coat, cg);
    for (int side : {-1, 1}) {
        QPainterPath lapel;
        lapel.moveTo(160 + side * 32, 180);
        lapel.cubicTo(QPointF(160 + side * 54, 188), QPointF(160 + side * 62, 214),
                      QPointF(160 + side * 46, 240));
        lapel.lineTo(160 + side * 14, 240);
        lapel.cubicTo(QPointF(160 + side * 20, 216), QPointF(160 + side * 24, 196),
                      QPointF(160 + side * 32, 180));
        QLinearGradient lg(QPointF(160 + side * 50, 184), QPointF(160 + side * 20, 240));
        lg.setColorAt(0, QColor(0x7a, 0x22, 0x26));
        lg.setColorAt(1, QColor(0x3a, 0x0e, 0x12));
        p.fillPath(lapel, lg);
        p.strokePath(lapel, pen(alpha(QColor(0xd8, 0xb0, 0x5a), 150), 1.2));
    }
    // ruffled cravat
    Strokes r(31);
    // Seven overlapping folds, each 7 units lower and 1.8 narrower than the last: the first is 22
    // wide and the last 11.2. Each is shifted up to 8 units sideways.
    for (int i = 0; i < 7; ++i) {
        const QPointF c(160 + r.between(-8, 8), 186 + i * 7.0);
        const qreal w = 22 - i * 1.8;
        QRadialGradient rg(c + QPointF(-4, -3), w * 1.2);
        rg.setColorAt(0, QColor(0xfb, 0xf6, 0xe8));
        rg.setColorAt(1, QColor(0xb8, 0xac, 0x94));
        p.setPen(pen(alpha(QColor(0x6e, 0x60, 0x4c), 160), 0.8));
        p.setBrush(rg);
        p.drawEllipse(c, w, 5.5);
    }
    // a brooch
    QRadialGradient gem(QPointF(158, 195), 8);
    gem.setColorAt(0, QColor(0x9c, 0xf4, 0xe0));
    gem.setColorAt(0.6, QColor(0x1a, 0x9a, 0x88));
    gem.setColorAt(1, QColor(0x0a, 0x44, 0x3c));
    p.setPen(pen(QColor(0xc8, 0x98, 0x3a), 2.2));
    p.setBrush(gem);
    p.drawEllipse(QPointF(160, 196), 6.5, 7.5);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 210));
    p.drawEllipse(QPointF(157.5, 193), 1.8, 1.4);
}

void paintAntennae(QPainter& p) {
    for (int side : {-1, 1}) {
        QPainterPath stalk;
        stalk.moveTo(160 + side * 18, 44);
        stalk.cubicTo(QPointF(160 + side * 24, 26), QPointF(160 + side * 34, 16),
                      QPointF(160 + side * 46, 14));
        // Three passes: a dark 6-wide stroke, a 3-wide mid green on top, and a faint 1-wide
        // highlight shifted up and left.
        p.strokePath(stalk, pen(QColor(0x22, 0x38, 0x1c), 6));
        p.strokePath(stalk, pen(QColor(0x6c, 0x9a, 0x4e), 3));
        p.strokePath(stalk.translated(-0.8, -0.8), pen(alpha(QColor(0xc0, 0xe8, 0x9a), 120), 1));
        const QPointF orb(160 + side * 50, 14);
        QRadialGradient g(orb + QPointF(-3, -3), 11);
        g.setColorAt(0, QColor(0xff, 0xf4, 0xc8));
        g.setColorAt(0.35, QColor(0xe8, 0xb8, 0x4a));
        g.setColorAt(0.8, QColor(0x9a, 0x6a, 0x1e));
        g.setColorAt(1, QColor(0x5a, 0x3a, 0x10));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawEllipse(orb, 8.5, 8.5);
    }
}

void paintEars(QPainter& p) {
    for (int side : {-1, 1}) {
        auto x = [side](qreal dx) { return 160 + side * dx; };
        QPainterPath ear;
        ear.moveTo(x(62), 80);
        ear.cubicTo(QPointF(x(82), 70), QPointF(x(104), 58), QPointF(x(124), 48));
        ear.cubicTo(QPointF(x(118), 78), QPointF(x(98), 108), QPointF(x(62), 126));
        ear.closeSubpath();
        QLinearGradient g(QPointF(x(62), 100), QPointF(x(124), 48));
        g.setColorAt(0, QColor(0x4a, 0x7c, 0x38));
        // The left ear's tip gets the lighter green, matching the light that the head's gradient
        // and the background place at the upper left.
        g.setColorAt(1, side < 0 ? QColor(0x9c, 0xc8, 0x70) : QColor(0x6a, 0x96, 0x4a));
        p.fillPath(ear, g);
        QPainterPath inner;
        inner.moveTo(x(66), 90);
        inner.cubicTo(QPointF(x(82), 80), QPointF(x(100), 68), QPointF(x(114), 60));
        inner.cubicTo(QPointF(x(108), 82), QPointF(x(94), 102), QPointF(x(66), 116));
        inner.closeSubpath();
        QLinearGradient ig(QPointF(x(66), 104), QPointF(x(114), 60));
        ig.setColorAt(0, QColor(0x8a, 0x4a, 0x3a));
        ig.setColorAt(1, QColor(0xe8, 0x96, 0x78));
        p.fillPath(inner, ig);
        p.strokePath(ear, pen(alpha(QColor(0x1e, 0x30, 0x18), 160), 1.2));
    }
}

void paintHead(QPainter& p) {
    const QPainterPath h = headPath();
    QRadialGradient base(QPointF(128, 66), 120);
    base.setColorAt(0, QColor(0xc4, 0xea, 0x96));
    base.setColorAt(0.35, QColor(0x86, 0xbe, 0x5e));
    base.setColorAt(0.75, QColor(0x4e, 0x84, 0x3a));
    base.setColorAt(1, QColor(0x26, 0x44, 0x1e));
    p.fillPath(h, base);
    p.save();
    // Everything up to restore is clipped to the head, so the glows and speckles cannot spill past
    // it. The outline is stroked after restore so the clip does not cut it in half.
    p.setClipPath(h);
    p.setPen(Qt::NoPen);
    // warm light bounced from the coat on the lower right rim
    QRadialGradient bounce(QPointF(222, 150), 46);
    bounce.setColorAt(0, QColor(0xc0, 0x8a, 0x4a, 90));
    bounce.setColorAt(1, QColor(0xc0, 0x8a, 0x4a, 0));
    p.setBrush(bounce);
    p.drawEllipse(QPointF(222, 150), 46, 46);
    // forehead sheen
    QRadialGradient sheen(QPointF(132, 58), 26);
    sheen.setColorAt(0, QColor(255, 255, 240, 120));
    sheen.setColorAt(1, QColor(255, 255, 240, 0));
    p.setBrush(sheen);
    p.drawEllipse(QPointF(132, 58), 30, 18);
    // cheeks flushed
    for (int side : {-1, 1}) {
        QRadialGradient flush(QPointF(160 + side * 48, 130), 18);
        flush.setColorAt(0, QColor(0xd8, 0x6a, 0x50, 90));
        flush.setColorAt(1, QColor(0xd8, 0x6a, 0x50, 0));
        p.setBrush(flush);
        p.drawEllipse(QPointF(160 + side * 48, 130), 20, 15);
    }
    // brow ridges and eye sockets
    for (QPointF e : kEyes) {
        // The socket shading is transparent inside 55% of its radius, so it darkens only a ring
        // around each eye.
        QRadialGradient socket(e + QPointF(0, -2), 28);
        socket.setColorAt(0.55, QColor(0x2a, 0x44, 0x1e, 110));
        socket.setColorAt(1, QColor(0x2a, 0x44, 0x1e, 0));
        p.setBrush(socket);
        p.drawEllipse(e + QPointF(0, -2), 28, 27);
        QRadialGradient ridge(e + QPointF(-4, -26), 16);
        ridge.setColorAt(0, QColor(0xd0, 0xf0, 0xa8, 110));
        ridge.setColorAt(1, QColor(0xd0, 0xf0, 0xa8, 0));
        p.setBrush(ridge);
        p.drawEllipse(e + QPointF(-4, -26), 18, 7);
    }
    // speckles on the crown
    Strokes r(11);
    for (int i = 0; i < 26; ++i) {
        const QPointF c(r.between(120, 200), r.between(44, 66));
        p.setBrush(QColor(0x3a, 0x5e, 0x2c, int(r.between(50, 110))));
        p.drawEllipse(c, r.between(1.2, 3.0), r.between(1.0, 2.4));
    }
    p.restore();
    p.strokePath(h, pen(alpha(QColor(0x1a, 0x2a, 0x14), 170), 1.4));
}

void paintMuzzle(QPainter& p) {
    const qreal rx = kMuzzleRadius.width() * kMouthScale, ry = kMuzzleRadius.height() * kMouthScale;
    // soft shadow the muzzle casts on the face
    QRadialGradient shadow(kMuzzle + QPointF(3, 5), rx + 10);
    shadow.setColorAt(0.75, QColor(0x20, 0x34, 0x18, 120));
    shadow.setColorAt(1, QColor(0x20, 0x34, 0x18, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(shadow);
    // The shadow is offset 3 right and 5 down and is 10 wider than the muzzle, so it shows as a
    // rim on the lower right.
    p.drawEllipse(kMuzzle + QPointF(3, 5), rx + 10, ry + 10);
    QRadialGradient g(kMuzzle + QPointF(-10, -10), rx * 1.3);
    g.setColorAt(0, QColor(0xf8, 0xf0, 0xd2));
    g.setColorAt(0.6, QColor(0xe0, 0xd2, 0xa4));
    g.setColorAt(1, QColor(0xa8, 0x9a, 0x6a));
    p.setBrush(g);
    p.drawEllipse(kMuzzle, rx, ry);
    // nostrils
    for (int side : {-1, 1}) {
        QRadialGradient n(kMuzzle + QPointF(side * 6, -16), 3.2);
        n.setColorAt(0, QColor(0x4a, 0x30, 0x22, 220));
        n.setColorAt(1, QColor(0x4a, 0x30, 0x22, 0));
        p.setBrush(n);
        p.drawEllipse(kMuzzle + QPointF(side * 6, -16), 3.2, 2.2);
    }
}

void paintEyes(QPainter& p) {
    for (int i = 0; i < 2; ++i) {
        const QPointF c = kEyes[i];
        const QPainterPath eye = ellipsePath(c, kEyeRx, kEyeRy);
        QRadialGradient white(c + QPointF(-3, 2), kEyeRy * 1.1);
        white.setColorAt(0, QColor(0xfb, 0xf8, 0xf0));
        white.setColorAt(0.8, QColor(0xe2, 0xdc, 0xcc));
        white.setColorAt(1, QColor(0xa8, 0xa0, 0x8c));
        p.fillPath(eye, white);
        p.save();
        p.setClipPath(eye);
        // Each iris is nudged 1.5 units toward the nose: the left eye to the right and the right
        // eye to the left.
        const QPointF iris = c + QPointF(i == 0 ? 1.5 : -1.5, 2.0);
        QRadialGradient ig(iris, 10.5);
        ig.setColorAt(0, QColor(0xf2, 0xc2, 0x5a));
        ig.setColorAt(0.55, QColor(0xb8, 0x74, 0x22));
        ig.setColorAt(0.9, QColor(0x6a, 0x3c, 0x12));
        ig.setColorAt(1, QColor(0x2a, 0x18, 0x08));
        p.setPen(Qt::NoPen);
        p.setBrush(ig);
        p.drawEllipse(iris, 10.5, 10.5);
        QPainterPath fibres;
        // Draws 24 short strokes at 15° steps from radius 5 to 9.5. Each is turned a further 0.08
        // rad at its outer end, so the fibres slant.
        for (int k = 0; k < 24; ++k) {
            const qreal a = k * std::numbers::pi / 12;
            fibres.moveTo(iris + QPointF(std::cos(a), std::sin(a)) * 5.0);
            fibres.lineTo(iris + QPointF(std::cos(a + 0.08), std::sin(a + 0.08)) * 9.5);
        }
        p.strokePath(fibres, pen(QColor(0x5a, 0x30, 0x10, 90), 0.6));
        p.setBrush(QColor(0x10, 0x0a, 0x06));
        p.drawEllipse(iris, 4.6, 4.6);
        // the upper lid casts a shadow and covers the top of the iris
        QLinearGradient lidShadow(c + QPointF(0, -kEyeRy), c + QPointF(0, -2));
        lidShadow.setColorAt(0, QColor(0x3a, 0x2a, 0x1a, 170));
        lidShadow.setColorAt(1, QColor(0x3a, 0x2a, 0x1a, 0));
        p.fillRect(QRectF(c.x() - kEyeRx, c.y() - kEyeRy, 2 * kEyeRx, kEyeRy - 2), lidShadow);
        // The lid path is left open; fillPath closes it, and the clip keeps it inside the eye. Its
        // lower edge rises from -9 at the corners to -12.25 mid-eye, covering the top of the iris.
        QPainterPath lid;
        lid.moveTo(c + QPointF(-kEyeRx - 2, -kEyeRy - 2));
        lid.lineTo(c + QPointF(kEyeRx + 2, -kEyeRy - 2));
        lid.lineTo(c + QPointF(kEyeRx + 2, -9));
        lid.quadTo(c + QPointF(0, -15.5), c + QPointF(-kEyeRx - 2, -9));
        QLinearGradient lg(c + QPointF(0, -kEyeRy), c + QPointF(0, -10));
        lg.setColorAt(0, QColor(0x6e, 0xa0, 0x52));
        lg.setColorAt(1, QColor(0x48, 0x74, 0x36));
        p.fillPath(lid, lg);
        p.setBrush(QColor(255, 255, 255, 235));
        p.drawEllipse(iris + QPointF(-3.8, -3.0), 2.4, 2.0);
        p.setBrush(QColor(255, 255, 255, 120));
        p.drawEllipse(iris + QPointF(3.5, 3.5), 1.1, 1.1);
        p.restore();
        // lid edge, crease, lower lid and a few lashes
        QPainterPath edge;
        edge.moveTo(c + QPointF(-kEyeRx - 1, -8.5));
        edge.quadTo(c + QPointF(0, -15.5), c + QPointF(kEyeRx + 1, -8.5));
        p.strokePath(edge, pen(QColor(0x1e, 0x16, 0x0e), 2.2));
        QPainterPath crease;
        crease.moveTo(c + QPointF(-kEyeRx + 1, -15));
        crease.quadTo(c + QPointF(0, -24), c + QPointF(kEyeRx - 1, -15));
        p.strokePath(crease, pen(QColor(0x2e, 0x4a, 0x22, 150), 1.3));
        p.strokePath(eye, pen(QColor(0x2a, 0x3a, 0x20, 150), 1.1));
        QPainterPath lower;
        lower.moveTo(c + QPointF(-kEyeRx + 2, 11));
        lower.quadTo(c + QPointF(0, 20.5), c + QPointF(kEyeRx - 2, 11));
        p.strokePath(lower, pen(QColor(0xd8, 0xe8, 0xb0, 110), 1.2));
        // out is -1 for the left eye and 1 for the right, so the lashes grow outward. Their roots
        // sit at 7, 10, 13 and 16 units from the centre, each pointing further out and up.
        const int out = i == 0 ? -1 : 1;
        QPainterPath lashes;
        for (int k = 0; k < 4; ++k) {
            const QPointF root = c + QPointF(out * (7 + k * 3), -12.0 + k * 1.8);
            lashes.moveTo(root);
            lashes.lineTo(root + QPointF(out * 3.5, -2.5));
        }
        p.strokePath(lashes, pen(QColor(0x1e, 0x16, 0x0e, 200), 0.9));
    }
}

Look mouthLook() {
    Look L;
    L.painterly = true;
    L.detail = true;
    L.line = 0.55;
    L.outline = QColor(0x3a, 0x22, 0x18);
    L.mouthInside = QColor(0x4a, 0x14, 0x18);
    L.teeth = QColor(0xfb, 0xf4, 0xe2);
    L.tongue = QColor(0xd0, 0x64, 0x62);
    L.lip = QColor(0xb4, 0x7a, 0x5c);
    return L;
}

void paintMouth(QPainter& p, Mouth mouth) {
    const qreal rx = kMuzzleRadius.width() * kMouthScale, ry = kMuzzleRadius.height() * kMouthScale;
    p.save();
    // The clip is 1 unit inside the muzzle, so the mouth never covers its rim.
    p.setClipPath(ellipsePath(kMuzzle, rx - 1, ry - 1));
    p.translate(kMuzzle);
    p.scale(kMouthScale, kMouthScale);
    paintMouthInMuzzle(p, mouthLook(), mouth);
    p.restore();
}

// Re-paints the picture with short strokes that take their colour from what lies beneath, following the
// form of the head, so the whole reads as painted. Eyes and mouth get only fine strokes.
void brushOver(QImage& image, std::uint32_t seed) {
    // Sampling from a copy means every stroke takes its colour from the unbrushed picture, not
    // from strokes already laid.
    const QImage source = image.copy();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Strokes are placed in layout units, but pixels are read at layout position times scale, as
    // px and py below show.
    const qreal sx = image.width() / kW, sy = image.height() / kH;
    p.scale(sx, sy);
    Strokes r(seed);
    // Returns true inside either eye widened by 3 units, or inside the muzzle narrowed by 4.
    auto inDetail = [](QPointF q) {
        for (QPointF e : kEyes)
            if (std::pow((q.x() - e.x()) / (kEyeRx + 3), 2) + std::pow((q.y() - e.y()) / (kEyeRy + 3), 2) < 1)
                return true;
        const qreal rx = kMuzzleRadius.width() * kMouthScale - 4,
                    ry = kMuzzleRadius.height() * kMouthScale - 4;
        return std::pow((q.x() - kMuzzle.x()) / rx, 2) + std::pow((q.y() - kMuzzle.y()) / ry, 2) < 1;
    };
    // Pass 0 lays 5200 broad strokes, 5-10 long and 2-3.4 wide, skipping the detail areas. Pass 1
    // lays 7000 fine ones, 2-4 long, everywhere.
    for (int pass = 0; pass < 2; ++pass) {
        const int count = pass == 0 ? 5200 : 7000;
        for (int i = 0; i < count; ++i) {
            const QPointF a(r.between(0, kW), r.between(0, kH));
            const qreal jitter = r.between(-0.25, 0.25);
            const qreal len = pass == 0 ? r.between(5, 10) : r.between(2, 4);
            const qreal width = pass == 0 ? r.between(2.0, 3.4) : r.between(0.8, 1.4);
            const int shade = int(r.between(94, 106));
            // The skip comes after all five draws, so every iteration uses the same number of
            // values and skipping does not shift the later strokes.
            if (pass == 0 && inDetail(a)) continue;
            const QPointF d = a - kHead;
            const bool onHead = std::pow(d.x() / (kHeadRx + 6), 2) + std::pow(d.y() / (kHeadRy + 6), 2) < 1;
            // On the head, widened by 6, strokes run along circles around its centre. For example,
            // a point at (160, 40) gives d = (0, -64); atan2 yields -π/2, plus π/2 gives angle 0,
            // a horizontal stroke. Elsewhere the strokes follow the background's -0.7 rad lean.
            const qreal angle =
                onHead ? std::atan2(d.y(), d.x()) + std::numbers::pi / 2 + jitter : -0.7 + jitter;
            // The clamp keeps the sample inside the image when a grid point maps onto or past its
            // last pixel row or column.
            const int px = std::clamp(int(a.x() * sx), 0, image.width() - 1);
            const int py = std::clamp(int(a.y() * sy), 0, image.height() - 1);
            // lighter with a factor of 94 to 106 darkens or lightens each sample by up to 6%, so
            // neighbouring strokes differ slightly.
            QColor c = QColor(source.pixel(px, py)).lighter(shade);
            c.setAlpha(pass == 0 ? 120 : 90);
            const QPointF step = QPointF(std::cos(angle), std::sin(angle)) * (len / 2);
            p.setPen(pen(c, width));
            p.drawLine(a - step, a + step);
        }
    }
    p.end();
}

// Canvas weave and a darkening towards the corners.
void finish(QImage& image) {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(image.width() / kW, image.height() / kH);
    // The vignette is transparent inside 60% of a 230.4-unit radius, about 138 units from a centre
    // 10 above the middle, and darkens to alpha 150 at the rim.
    QRadialGradient vignette(QPointF(kW / 2, kH / 2 - 10), kW * 0.72);
    vignette.setColorAt(0.6, QColor(0, 0, 0, 0));
    vignette.setColorAt(1, QColor(0x10, 0x08, 0x04, 150));
    p.fillRect(QRectF(0, 0, kW, kH), vignette);
    p.end();
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Columns with x % 3 == 0 gain 2 and rows with y % 3 == 1 lose 2. So (0, 0) gets +2,
            // (1, 1) gets -2 and (0, 1) nets 0, giving a fine grid. Channels clamp to 0-255 and
            // alpha is kept.
            const int weave = ((x % 3 == 0) ? 2 : 0) + ((y % 3 == 1) ? -2 : 0);
            const QRgb c = line[x];
            auto ch = [weave](int v) { return std::clamp(v + weave, 0, 255); };
            line[x] = qRgba(ch(qRed(c)), ch(qGreen(c)), ch(qBlue(c)), qAlpha(c));
        }
    }
}

} // namespace

QImage portrait(Mouth mouth, QSize size) {
    QImage layer = newLayer(size);
    {
        // The enclosing block ends this painter before brushOver copies the image and opens its
        // own painter on it.
        QPainter p(&layer);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(size.width() / kW, size.height() / kH);
        paintBackground(p);
        paintBust(p);
        paintAntennae(p);
        paintEars(p);
        paintHead(p);
        paintMuzzle(p);
        paintEyes(p);
        paintMouth(p, mouth);
    }
    // The fixed seed makes the brushwork the same on every mouth frame.
    brushOver(layer, 1234);
    finish(layer);
    return flatten(layer, kUmber);
}

} // namespace quorp::art::gen
