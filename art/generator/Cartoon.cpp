/*
 * Draws the cartoon character in several styles on a 78 by 55 design grid, which gridToPixels
 * stretches to any pixel size. A Look value carries every colour and style switch, and each paint
 * helper branches on its skin, backdrop and flags. cartoonFace paints the backdrop, antennae,
 * ears, head and eyes, then clears the muzzle window to transparency. cartoonMouth paints only the
 * muzzle fill and a mouth shape clipped to that same window. Both frames stroke the same ring, so
 * a face frame laid over any mouth frame lines up. sickPicture and iconPicture are separate,
 * self-contained drawings.
 */
#include "art/generator/Cartoon.h"

#include "art/generator/Canvas.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QTransform>
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace quorp::art::gen {

namespace {

// Layout on the 78 x 55 grid.
constexpr qreal kGridW = 78.0;
// Every coordinate below is in grid units. gridToPixels scales x and y separately, so a size that
// is not 78:55 stretches the drawing rather than padding it.
constexpr qreal kGridH = 55.0;
const QPointF kHeadCentre{39.0, 30.5};
constexpr qreal kHeadRx = 24.5;
constexpr qreal kHeadRy = 22.5;
const QPointF kLeftEye{30.5, 24.5};
const QPointF kRightEye{47.5, 24.5};
constexpr qreal kEyeRx = 6.6;
constexpr qreal kEyeRy = 7.6;
const QPointF kMuzzle{39.0, 43.2};
// Both frames take the window from muzzleWindow with these radii, so the hole cut in the face and
// the ring around the mouth coincide.
const qreal kMuzzleRx = kMuzzleRadius.width();
const qreal kMuzzleRy = kMuzzleRadius.height();

// Mirror about the vertical middle of the grid.
const QTransform kMirror(-1, 0, 0, 1, kGridW, 0);

// The psychedelic palette: loud hues that keep well clear of the mask colour.
const std::array<QColor, 8> kRainbow{
    QColor(0xff, 0x3b, 0x30), QColor(0xff, 0x95, 0x00), QColor(0xff, 0xe6, 0x20), QColor(0x8c, 0xe6, 0x00),
    QColor(0x00, 0xc8, 0x53), QColor(0x00, 0xc8, 0xe6), QColor(0x2f, 0x6b, 0xff), QColor(0x7b, 0x3b, 0xff)};

QPen pen(QColor c, qreal w) {
    // Round caps and joins give stroked ends and corners no sharp points at any scale.
    return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A rounded head: a superellipse whose lower half narrows a little towards the chin.
QPainterPath headPath(QPointF c, qreal rx, qreal ry, qreal n = 2.25, qreal taper = 0.10) {
    QPainterPath path;
    constexpr int steps = 360;
    for (int i = 0; i <= steps; ++i) {
        // The exponent 2/n bends an ellipse towards a rectangle: n = 2 is a plain ellipse, while n
        // = 2.25 turns t = 45 degrees, with cos = sin = 0.707, into 0.735 on both axes.
        const qreal t = 2 * std::numbers::pi * i / steps;
        const qreal ct = std::cos(t), st = std::sin(t);
        const qreal x = std::copysign(std::pow(std::abs(ct), 2 / n), ct);
        const qreal y = std::copysign(std::pow(std::abs(st), 2 / n), st);
        // Positive y is the lower half in Qt's coordinates, so only that half narrows: at the chin
        // (y = 1) the width shrinks by the taper, 10% by default, and at the middle (y = 0) not at
        // all.
        const qreal k = y > 0 ? 1 - taper * y * y : 1.0;
        const QPointF p = c + QPointF(rx * x * k, ry * y);
        // Step 360 lands where step 0 began; closeSubpath then joins the last point to the first.
        if (i == 0)
            path.moveTo(p);
        else
            path.lineTo(p);
    }
    path.closeSubpath();
    return path;
}

QPainterPath head() {
    return headPath(kHeadCentre, kHeadRx, kHeadRy);
}

QPainterPath leftEar() {
    // Only the left ear is modelled; paintEar draws the right one through kMirror.
    QPainterPath p;
    p.moveTo(17.8, 22.6);
    p.quadTo(9.0, 19.0, 3.0, 16.4);
    p.quadTo(6.4, 28.8, 17.8, 35.8);
    p.closeSubpath();
    return p;
}

QPainterPath leftEarInner() {
    QPainterPath p;
    p.moveTo(17.0, 25.0);
    p.quadTo(10.8, 22.4, 6.6, 20.0);
    p.quadTo(9.2, 28.0, 17.0, 32.6);
    p.closeSubpath();
    return p;
}

QPainterPath leftStalk() {
    QPainterPath p;
    // An open curve meant only to be stroked; its far end sits near kLeftBall, where the tip is
    // drawn.
    p.moveTo(33.2, 10.2);
    p.quadTo(29.8, 4.8, 25.8, 3.6);
    return p;
}
const QPointF kLeftBall{25.0, 3.3};
constexpr qreal kBallR = 2.6;

QPainterPath muzzleWindow() {
    return ellipsePath(kMuzzle, kMuzzleRx, kMuzzleRy);
}

qreal ringWidth(const Look& L) {
    // The ring width is shared by paintRing and by paintMuzzleFill's margin, so the two frames
    // agree on how wide the rim is.
    return L.line * 0.9;
}

// --- backdrops -------------------------------------------------------------------------------------

void paintBackdrop(QPainter& p, const Look& L) {
    const QRectF all(0, 0, kGridW, kGridH);
    switch (L.backdrop) {
    // Nothing is painted, so the surroundings stay transparent and become mask when keyed.
    case Look::Backdrop::Mask:
        return;
    case Look::Backdrop::White:
        p.fillRect(all, Qt::white);
        return;
    case Look::Backdrop::Sky: {
        QLinearGradient g(0, 0, 0, kGridH);
        g.setColorAt(0, QColor(0x1c, 0x3f, 0x8c));
        g.setColorAt(0.55, QColor(0x4f, 0x8f, 0xd6));
        g.setColorAt(1, QColor(0xc6, 0xe6, 0xf7));
        p.fillRect(all, g);
        return;
    }
    case Look::Backdrop::Sunburst: {
        p.fillRect(all, kRainbow[2]);
        // There are 18 wedges of 20 degrees each with a radius of 90. The farthest corner is about
        // 49.5 units from the head centre, so together the wedges cover the whole grid.
        constexpr int rays = 18;
        for (int i = 0; i < rays; ++i) {
            const qreal a0 = 2 * std::numbers::pi * i / rays, a1 = 2 * std::numbers::pi * (i + 1) / rays;
            QPainterPath ray;
            ray.moveTo(kHeadCentre);
            ray.lineTo(kHeadCentre + QPointF(std::cos(a0), std::sin(a0)) * 90);
            ray.lineTo(kHeadCentre + QPointF(std::cos(a1), std::sin(a1)) * 90);
            ray.closeSubpath();
            // Because 3 and 8 share no factor, i*3 mod 8 visits every palette colour in turn: 0,
            // 3, 6, 1, 4, 7, 2, 5.
            p.fillPath(ray, kRainbow[(i * 3) % kRainbow.size()]);
        }
        // dots scattered over the rays
        for (int i = 0; i < 26; ++i) {
            // Each dot turns about 137.5 degrees further and 3.1 units further out, so the dots
            // spiral apart without lining up. The 1.3 and 0.8 factors stretch the spiral to suit
            // the wide grid.
            const qreal a = i * 2.39996, r = 6 + 3.1 * i;
            const QPointF c = kHeadCentre + QPointF(std::cos(a) * r * 1.3, std::sin(a) * r * 0.8);
            p.setBrush(kRainbow[(i * 5 + 1) % kRainbow.size()]);
            p.setPen(pen(L.outline, 0.5));
            p.drawEllipse(c, 1.5, 1.5);
        }
        return;
    }
    }
}

// --- head ------------------------------------------------------------------------------------------

void fillSkin(QPainter& p, const Look& L, const QPainterPath& shape, QPointF light, qreal radius) {
    switch (L.skin) {
    // Flat and Cel fill alike here; paintHead adds the Cel shadow and highlight afterwards.
    case Look::Skin::Flat:
    case Look::Skin::Cel:
        p.fillPath(shape, L.skinColour);
        return;
    case Look::Skin::Gradient: {
        QRadialGradient g(light, radius, light);
        g.setColorAt(0, L.skinLight);
        g.setColorAt(0.5, L.skinColour);
        g.setColorAt(1, L.skinDark);
        p.fillPath(shape, g);
        return;
    }
    case Look::Skin::Psychedelic: {
        p.save();
        p.setClipPath(shape, Qt::IntersectClip);
        const QRectF box = shape.boundingRect();
        const QPointF c = box.center();
        // Half the box diagonal plus one, so the first ring covers the whole clipped shape. The
        // rings shrink by 2.4 each and cycle the palette, so the later, smaller ellipses paint the
        // concentric bands.
        const qreal maxR = std::hypot(box.width(), box.height()) / 2 + 1;
        int i = 0;
        for (qreal r = maxR; r > 0; r -= 2.4, ++i) {
            p.setPen(Qt::NoPen);
            p.setBrush(kRainbow[i % kRainbow.size()]);
            p.drawEllipse(c + QPointF(0, 2), r * 1.15, r);
        }
        p.restore();
        return;
    }
    }
}

void paintAntenna(QPainter& p, const Look& L, bool mirrored) {
    p.save();
    // Combining multiplies kMirror onto the grid-to-pixels transform already set, so the mirror
    // works in grid units about x = 39.
    if (mirrored) p.setTransform(kMirror, true);
    // A wide outline stroke with a 1-unit coloured stroke on top gives the stalk an outline on
    // both sides.
    p.strokePath(leftStalk(), pen(L.outline, L.line + 1.0));
    p.strokePath(leftStalk(), pen(L.skin == Look::Skin::Psychedelic ? kRainbow[3] : L.skinDark, 1.0));
    const QPointF c = L.skin == Look::Skin::Psychedelic ? kLeftBall + QPointF(0, 1.0) : kLeftBall;
    if (L.bow) {
        // heart-shaped tips
        QPainterPath heart;
        heart.moveTo(c + QPointF(0, 2.6));
        // Two cubics from the bottom point meet at the notch, 1.4 above the centre, so the heart
        // stands on the ball's position.
        heart.cubicTo(c + QPointF(-3.6, 0.2), c + QPointF(-2.6, -3.2), c + QPointF(0, -1.4));
        heart.cubicTo(c + QPointF(2.6, -3.2), c + QPointF(3.6, 0.2), c + QPointF(0, 2.6));
        p.setPen(pen(L.outline, L.line * 0.8));
        p.setBrush(L.ball);
        p.drawPath(heart);
    } else if (L.skin == Look::Skin::Psychedelic) {
        QPainterPath star;
        for (int i = 0; i < 10; ++i) {
            // The points start at the top (-90 degrees) and are 36 degrees apart, alternating
            // radii 3.9 and 1.7, so the star has five arms.
            const qreal a = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
            const qreal r = i % 2 ? 1.7 : 3.9;
            const QPointF q = c + QPointF(std::cos(a) * r, std::sin(a) * r);
            i ? star.lineTo(q) : star.moveTo(q);
        }
        star.closeSubpath();
        p.setPen(pen(L.outline, L.line * 0.8));
        // The right star is white and the left one pale yellow.
        p.setBrush(mirrored ? QColor(0xff, 0xff, 0xff) : QColor(0xff, 0xf6, 0xa0));
        p.drawPath(star);
    } else {
        p.setPen(pen(L.outline, L.line * 0.8));
        // A shaded ball: detail looks tint it from the look's ball colour, while the Gradient skin
        // uses a fixed yellow-to-orange.
        if (L.skin == Look::Skin::Gradient || L.detail) {
            QRadialGradient g(c + QPointF(-0.9, -0.9), kBallR * 1.4);
            g.setColorAt(0, L.detail ? L.ball.lighter(135) : QColor(0xff, 0xfa, 0xd0));
            g.setColorAt(1, L.detail ? L.ball.darker(115) : QColor(0xe0, 0x90, 0x00));
            p.setBrush(g);
        } else {
            p.setBrush(L.ball);
        }
        p.drawEllipse(c, kBallR, kBallR);
        if (L.detail) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(255, 255, 255, 220));
            p.drawEllipse(c + QPointF(-0.9, -0.9), 0.7, 0.5);
        }
    }
    p.restore();
}

void paintEar(QPainter& p, const Look& L, bool mirrored) {
    p.save();
    if (mirrored) p.setTransform(kMirror, true);
    p.setPen(pen(L.outline, L.line));
    p.setBrush(Qt::NoBrush);
    p.drawPath(leftEar());
    // The skin fill covers the inner half of the outline just drawn, and the restroke that follows
    // puts the full outline back on top.
    fillSkin(p, L, leftEar(), QPointF(8, 18), 16);
    p.strokePath(leftEar(), pen(L.outline, L.line));
    // The inner ear is a rainbow fill for the Psychedelic skin, only an outline for hatched looks
    // (so the black-and-white look stays colourless), and otherwise the look's inner-ear colour.
    if (L.skin == Look::Skin::Psychedelic) {
        p.fillPath(leftEarInner(), kRainbow[6]);
    } else if (L.cheekHatch) {
        p.strokePath(leftEarInner(), pen(L.outline, L.line * 0.45));
    } else {
        p.fillPath(leftEarInner(), L.earInner);
    }
    if (L.bow) {
        // a small golden hoop hanging from the ear
        p.setBrush(Qt::NoBrush);
        p.setPen(pen(L.outline, 1.5));
        // The same ellipse is stroked twice, thick in the outline colour and then thin in gold, so
        // the hoop reads as outlined gold.
        p.drawEllipse(QPointF(12.0, 35.0), 2.0, 2.3);
        p.setPen(pen(QColor(0xf2, 0xc2, 0x3a), 0.8));
        p.drawEllipse(QPointF(12.0, 35.0), 2.0, 2.3);
    }
    p.restore();
}

void paintBow(QPainter& p, const Look& L) {
    p.save();
    // The bow is built around its knot at the origin; moving there and widening by 10% places it
    // on the top of the head.
    p.translate(39.0, 9.4);
    p.scale(1.1, 1.0);
    const QPointF k(0, 0);
    const QColor red(0xe0, 0x2f, 0x45), dark(0xa8, 0x1c, 0x30);
    // dir = -1 builds the left loop and +1 the right, from the same points mirrored in x.
    auto loop = [&](qreal dir) {
        QPainterPath l;
        l.moveTo(k + QPointF(dir * 1.0, -1.2));
        l.quadTo(k + QPointF(dir * 5.0, -6.6), k + QPointF(dir * 9.6, -4.9));
        l.quadTo(k + QPointF(dir * 8.2, 0.0), k + QPointF(dir * 9.6, 4.5));
        l.quadTo(k + QPointF(dir * 5.0, 5.6), k + QPointF(dir * 1.0, 1.2));
        l.closeSubpath();
        return l;
    };
    for (qreal dir : {-1.0, 1.0}) {
        const QPainterPath l = loop(dir);
        p.setPen(pen(L.outline, L.line * 0.85));
        p.setBrush(red);
        p.drawPath(l);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 230));
        p.drawEllipse(k + QPointF(dir * 6.4, -2.4), 0.8, 0.8);
        p.drawEllipse(k + QPointF(dir * 4.0, 2.0), 0.6, 0.6);
        p.setPen(pen(dark, 0.5));
        p.drawLine(k + QPointF(dir * 2.2, 0.0), k + QPointF(dir * 6.8, 0.0));
    }
    p.setPen(pen(L.outline, L.line * 0.85));
    p.setBrush(dark);
    p.drawEllipse(k, 2.0, 2.2);
    p.restore();
}

void paintHead(QPainter& p, const Look& L) {
    // Antennae and ears come first, so the head painted next covers their roots.
    paintAntenna(p, L, false);
    paintAntenna(p, L, true);
    paintEar(p, L, false);
    paintEar(p, L, true);

    const QPainterPath h = head();
    // A stroke twice the line width is centred on the edge; the skin fill then covers its inner
    // half, leaving exactly one line width of outline outside, for example 2.4 stroked with 1.2
    // shown.
    p.strokePath(h, pen(L.outline, L.line * 2)); // the outer half of this stroke is the outline
    fillSkin(p, L, h, QPointF(31, 17), 34);
    if (L.skin == Look::Skin::Cel) {
        // The head minus a copy moved 2 left and 2.4 up leaves a crescent along the lower right,
        // filled as shadow.
        const QPainterPath shadow = h.subtracted(h.translated(-2.0, -2.4));
        p.fillPath(shadow, L.skinDark);
        p.save();
        p.translate(29.5, 14.0);
        p.rotate(-22);
        p.setPen(Qt::NoPen);
        p.setBrush(L.skinLight);
        p.drawEllipse(QPointF(0, 0), 6.5, 2.6);
        p.restore();
    }
    if (L.detail) {
        p.setPen(Qt::NoPen);
        p.setBrush(L.skinDark);
        // Five spots of (x, y, radius) on the upper head; each is drawn slightly flattened, at
        // 0.85 of its width in height.
        for (auto [x, y, r] : std::array<std::array<qreal, 3>, 5>{{{39.0, 12.6, 1.5},
                                                                   {43.6, 13.9, 1.0},
                                                                   {35.2, 13.4, 0.8},
                                                                   {46.8, 11.6, 0.6},
                                                                   {41.4, 10.6, 0.5}}})
            p.drawEllipse(QPointF(x, y), r, r * 0.85);
    }
    // cheeks
    for (QPointF c : {QPointF(20.6, 38.6), QPointF(57.4, 38.6)}) {
        // Hatched looks get three short slanted strokes per cheek instead of a blush. The
        // Psychedelic skin gets neither.
        if (L.cheekHatch) {
            QPainterPath hatch;
            for (int i = -1; i <= 1; ++i) {
                hatch.moveTo(c + QPointF(i * 1.7 - 0.7, 1.3));
                hatch.lineTo(c + QPointF(i * 1.7 + 0.7, -1.3));
            }
            p.strokePath(hatch, pen(L.outline, 0.6));
        } else if (L.skin != Look::Skin::Psychedelic) {
            QColor b = L.blush;
            // Looks with lashes get a stronger blush: 85% opacity against 75%.
            b.setAlphaF(L.lashes ? 0.85f : 0.75f);
            p.setPen(Qt::NoPen);
            p.setBrush(b);
            p.drawEllipse(c, 3.4, 2.1);
        }
    }
    if (L.bow) paintBow(p, L);
}

// --- eyes ------------------------------------------------------------------------------------------

QPainterPath eyeShape(QPointF c) {
    return ellipsePath(c, kEyeRx, kEyeRy);
}

void paintPupil(QPainter& p, const Look& L, QPointF c) {
    p.setPen(Qt::NoPen);
    if (L.skin == Look::Skin::Psychedelic) {
        // Four rainbow discs with radii 3.8, 3.0, 2.2 and 1.4 use palette entries 5, 7, 1 and 3,
        // and then a small dark centre goes on top.
        for (int i = 0; i < 4; ++i) {
            p.setBrush(kRainbow[(i * 2 + 5) % kRainbow.size()]);
            p.drawEllipse(c, 3.8 - i * 0.8, 3.8 - i * 0.8);
        }
        p.setBrush(L.pupil);
        p.drawEllipse(c, 1.0, 1.0);
    } else if (L.detail) {
        p.setBrush(L.iris);
        p.drawEllipse(c, 3.6, 3.6);
        p.setBrush(L.iris.lighter(130));
        p.drawEllipse(c + QPointF(0.3, 0.7), 2.6, 2.4);
        p.setBrush(L.pupil);
        p.drawEllipse(c, 1.9, 1.9);
        p.setBrush(Qt::NoBrush);
        p.setPen(pen(L.pupil, 0.35));
        p.drawEllipse(c, 3.6, 3.6);
        p.setPen(Qt::NoPen);
    } else if (L.skin == Look::Skin::Gradient) {
        QRadialGradient g(c + QPointF(-1, -1), 4.2);
        g.setColorAt(0, QColor(0x4a, 0x74, 0xb8));
        g.setColorAt(1, QColor(0x0b, 0x12, 0x26));
        p.setBrush(g);
        p.drawEllipse(c, 3.4, 3.4);
    } else {
        p.setBrush(L.pupil);
        p.drawEllipse(c, 3.4, 3.4);
    }
    // Every pupil gets the same white highlight up and to the left, so the eye seems lit from
    // there whatever the gaze.
    p.setBrush(Qt::white);
    p.drawEllipse(c + QPointF(-1.3, -1.4), 1.15, 1.15);
    if (L.detail) p.drawEllipse(c + QPointF(1.4, 1.2), 0.5, 0.5);
}

// Lashes sprout from the outer upper rim of an open eye; `side` is -1 for the left eye, +1 for the right.
void paintLashes(QPainter& p, const Look& L, QPointF c, int side, qreal lidY) {
    QPainterPath lashes;
    // At 200, 222 and 244 degrees, cos is negative, so side * -cos puts the root on the eye's
    // outer side, and negative sin puts it on the upper half.
    for (qreal deg : {200.0, 222.0, 244.0}) {
        const qreal a = qDegreesToRadians(deg);
        const QPointF root = c + QPointF(side * -std::cos(a) * kEyeRx, std::sin(a) * kEyeRy);
        // A root above the lowered lid's edge is skipped. For a lid at -4.8 with kEyeRy at 7.6,
        // the 244-degree root at y = -6.8 lies below -5.3 and is dropped, while the 222-degree
        // root at -5.1 stays. A lid above the eye (-kEyeRy or higher) hides none.
        if (root.y() < c.y() + lidY - 0.5 && lidY > -kEyeRy) continue;
        // The lash points outward and is tilted 0.35 upward, so lashes curl up and away from the
        // face.
        const QPointF dir(side * -std::cos(a), std::sin(a) * 0.9 - 0.35);
        lashes.moveTo(root);
        lashes.quadTo(root + dir * 2.0, root + dir * 3.2 + QPointF(side * 0.8, -0.2));
    }
    p.strokePath(lashes, pen(L.outline, 0.9));
}

void paintEye(QPainter& p, const Look& L, QPointF c, Eyes e, int side) {
    const QPainterPath shape = eyeShape(c);
    // Looks with lashes get a purple eye-shadow ellipse, raised 1.4 and slightly larger than the
    // eye, behind the outline.
    if (L.lashes) {
        // eye shadow above the eye
        QColor shadow(0x9a, 0x86, 0xd8);
        p.setPen(Qt::NoPen);
        p.setBrush(shadow);
        p.drawEllipse(c + QPointF(0, -1.4), kEyeRx + 1.3, kEyeRy + 0.6);
    }
    // As with the head, this double-width stroke becomes a one-width outline once the fill covers
    // its inner half.
    p.setPen(pen(L.outline, L.line * 2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);

    // Looks with lashes always take the eye-shadow colour for their lids, whatever the look's own
    // lid colour.
    const QColor lid = L.lashes ? QColor(0x9a, 0x86, 0xd8) : L.lid;
    // A closed eye is filled whole with lid colour, crossed by a downward-curving seam, and ends
    // here without a pupil.
    if (e == Eyes::Closed) {
        if (L.skin == Look::Skin::Gradient) {
            QLinearGradient g(c + QPointF(0, -kEyeRy), c + QPointF(0, kEyeRy));
            g.setColorAt(0, L.skinLight);
            g.setColorAt(1, L.skinDark);
            p.fillPath(shape, g);
        } else if (L.skin == Look::Skin::Psychedelic) {
            p.fillPath(shape, kRainbow[(side + 1) * 2 + 1]);
        } else {
            p.fillPath(shape, lid);
        }
        QPainterPath seam;
        seam.moveTo(c + QPointF(-5.7, 0.4));
        seam.quadTo(c + QPointF(0, 4.9), c + QPointF(5.7, 0.4));
        p.strokePath(seam, pen(L.outline, L.line * 1.05));
        if (L.lashes) {
            QPainterPath lashes;
            for (qreal t : {0.55, 0.75, 0.95}) {
                // Roots follow t along the seam's width. At t = 0.55 on the right eye, x = 3.135
                // and y = 0.4 + 4.5 * (1 - 0.3025) = 3.54, less 0.2; each lash then runs 1.3
                // outward and 2.0 down.
                const qreal x = side * 5.7 * t;
                const qreal y = 0.4 + 4.5 * (1 - t * t);
                const QPointF root = c + QPointF(x, y - 0.2);
                lashes.moveTo(root);
                lashes.lineTo(root + QPointF(side * 1.3, 2.0));
            }
            p.strokePath(lashes, pen(L.outline, 0.8));
        }
        return;
    }

    // The eye white is laid down first; the Gradient and detail looks then shade it.
    p.fillPath(shape, L.eyeWhite);
    if (L.skin == Look::Skin::Gradient) {
        QRadialGradient g(c + QPointF(-1.5, -2.5), kEyeRy * 1.3);
        g.setColorAt(0, Qt::white);
        g.setColorAt(0.7, QColor(0xf2, 0xf6, 0xfa));
        g.setColorAt(1, QColor(0xb8, 0xc8, 0xdc));
        p.fillPath(shape, g);
    } else if (L.detail) {
        // The eye shape minus a copy moved down 1.2 leaves a thin band along the top rim, tinted
        // as the upper lid's shadow.
        p.fillPath(shape.subtracted(shape.translated(0, 1.2)), QColor(0xd6, 0xe0, 0xea));
    }

    QPointF gaze(0, 0.6);
    // The defaults put both lid edges one unit outside the eye, so the tests below draw no lid
    // unless a case moves it inward.
    qreal upperLid = -kEyeRy - 1; // lid edge, relative to the centre
    qreal lowerLid = kEyeRy + 1;
    switch (e) {
    case Eyes::Left:
        gaze = QPointF(-3.1, 0.8);
        break;
    case Eyes::Down:
        gaze = QPointF(0, 3.7);
        upperLid = -4.8;
        break;
    case Eyes::Up:
        gaze = QPointF(0, -3.9);
        break;
    case Eyes::Narrow:
        gaze = QPointF(0, 1.2);
        upperLid = -1.2;
        lowerLid = 3.6;
        break;
    default:
        break;
    }
    p.save();
    // Clipping to the eye shape keeps the pupil and the lid fills inside the white, whatever the
    // gaze offset.
    p.setClipPath(shape, Qt::IntersectClip);
    paintPupil(p, L, c + gaze);
    auto lidFill = [&](const QPainterPath& part) {
        if (L.skin == Look::Skin::Psychedelic)
            p.fillPath(part, kRainbow[(side + 1) * 2 + 1]);
        else if (L.skin == Look::Skin::Gradient)
            p.fillPath(part, L.skinColour);
        else
            p.fillPath(part, lid);
    };
    // A lid is drawn only when its edge lies inside the eye, as in the Down and Narrow cases.
    if (upperLid > -kEyeRy) {
        QPainterPath top;
        top.moveTo(c + QPointF(-kEyeRx - 1, -kEyeRy - 1));
        top.lineTo(c + QPointF(kEyeRx + 1, -kEyeRy - 1));
        top.lineTo(c + QPointF(kEyeRx + 1, upperLid + 0.8));
        // The ends sit 0.8 below upperLid and the control point 0.8 above it, so the curve's
        // midpoint, (0.8 + 2 * -0.8 + 0.8) / 4, lands exactly on upperLid at the eye's centre.
        top.quadTo(c + QPointF(0, upperLid - 0.8), c + QPointF(-kEyeRx - 1, upperLid + 0.8));
        top.closeSubpath();
        lidFill(top);
        QPainterPath edge;
        edge.moveTo(c + QPointF(-kEyeRx - 1, upperLid + 0.8));
        edge.quadTo(c + QPointF(0, upperLid - 0.8), c + QPointF(kEyeRx + 1, upperLid + 0.8));
        p.strokePath(edge, pen(L.outline, L.line));
    }
    if (lowerLid < kEyeRy) {
        QPainterPath bottom;
        bottom.moveTo(c + QPointF(-kEyeRx - 1, kEyeRy + 1));
        bottom.lineTo(c + QPointF(kEyeRx + 1, kEyeRy + 1));
        bottom.lineTo(c + QPointF(kEyeRx + 1, lowerLid - 0.4));
        // Here the ends sit 0.4 above and the control 0.8 below, so the edge's midpoint is
        // lowerLid + 0.2: 3.8 for Narrow.
        bottom.quadTo(c + QPointF(0, lowerLid + 0.8), c + QPointF(-kEyeRx - 1, lowerLid - 0.4));
        bottom.closeSubpath();
        lidFill(bottom);
        QPainterPath edge;
        edge.moveTo(c + QPointF(-kEyeRx - 1, lowerLid - 0.4));
        edge.quadTo(c + QPointF(0, lowerLid + 0.8), c + QPointF(kEyeRx + 1, lowerLid - 0.4));
        p.strokePath(edge, pen(L.outline, L.line * 0.7));
    }
    p.restore();
    // After the clip is lifted, the eye is outlined again so the lid edges stop cleanly at the
    // rim.
    p.strokePath(shape, pen(L.outline, L.line * 0.9));
    // The upper lid's position is passed on so that lashes behind a lowered lid are left out.
    if (L.lashes) paintLashes(p, L, c, side, upperLid);
}

// --- mouths ----------------------------------------------------------------------------------------
// Mouth shapes are drawn around the muzzle centre (origin) inside the window ellipse.

void strokeLine(QPainter& p, const QPainterPath& path, QColor c, qreal w) {
    p.strokePath(path, pen(c, w));
}

// Brushes for the parts of a mouth: flat colours, or soft shading for a painted look.
QBrush shaded(const Look& L, QColor c, QRectF box, int darker) {
    // Flat looks get the plain colour; painterly looks get a radial gradient lit from the upper
    // left of the box and darkened by the given factor at its rim.
    if (!L.painterly) return c;
    QRadialGradient g(box.center() + QPointF(-box.width() * 0.15, -box.height() * 0.25),
                      std::max(box.width(), box.height()) * 0.75);
    g.setColorAt(0, c.lighter(112));
    g.setColorAt(1, c.darker(darker));
    return g;
}
QBrush insideBrush(const Look& L, QRectF box) {
    if (!L.painterly) return L.mouthInside;
    // The centre is lowered by 30% of the height, so the inside of the mouth is lightest near the
    // tongue and darkest at the edges.
    QRadialGradient g(box.center() + QPointF(0, box.height() * 0.3),
                      std::max(box.width(), box.height()) * 0.6);
    g.setColorAt(0, L.mouthInside.lighter(190));
    g.setColorAt(1, L.mouthInside.darker(160));
    return g;
}
QBrush teethBrush(const Look& L, QRectF box) {
    if (!L.painterly) return L.teeth;
    QLinearGradient g(box.topLeft(), box.bottomLeft());
    g.setColorAt(0, L.teeth);
    g.setColorAt(1, L.teeth.darker(118));
    return g;
}

// An opening: dark inside, optional upper and lower teeth bands and tongue, outlined (or lipped).
struct Opening {
    QPainterPath shape;
    // The -100 and 100 sentinels lie outside any mouth box, so paintOpening's tests fail and no
    // band is drawn.
    qreal upperTeeth = -100; // lower edge of the upper teeth band (y), or none
    qreal lowerTeeth = 100;  // upper edge of the lower teeth band (y), or none
    bool tongue = false;
    QPointF tongueCentre{0, 5};
    QSizeF tongueRadius{4.6, 2.8};
};

void paintOpening(QPainter& p, const Look& L, const Opening& o) {
    // The dark inside goes first; the tongue and teeth are then painted within a clip to the same
    // shape.
    p.fillPath(o.shape, insideBrush(L, o.shape.boundingRect()));
    p.save();
    p.setClipPath(o.shape, Qt::IntersectClip);
    const QRectF box = o.shape.boundingRect();
    if (o.tongue) {
        p.setPen(Qt::NoPen);
        const QRectF t(o.tongueCentre - QPointF(o.tongueRadius.width(), o.tongueRadius.height()),
                       o.tongueRadius * 2);
        p.setBrush(shaded(L, L.tongue, t, 135));
        p.drawEllipse(t);
    }
    // The band runs from the box top down to upperTeeth and one unit past each side. For Wide, the
    // top is at -3.75 and the teeth end at -1.5, so the band starts at -4.75 with height 3.25.
    if (o.upperTeeth > box.top()) {
        QRectF band(box.left() - 1, box.top() - 1, box.width() + 2, o.upperTeeth - box.top() + 1);
        p.fillRect(band, teethBrush(L, band));
        if (L.detail) {
            QPainterPath gaps;
            // Gap lines at x = -3.6, 0 and 3.6; the bound 3.7 gives the repeated addition a margin
            // so that 3.6 is still included.
            for (qreal x = -3.6; x <= 3.7; x += 3.6) {
                gaps.moveTo(x, box.top());
                gaps.lineTo(x, o.upperTeeth - 0.2);
            }
            p.strokePath(gaps, pen(QColor(0xb8, 0xbd, 0xc6), 0.3));
        }
        QPainterPath edge;
        edge.moveTo(box.left(), o.upperTeeth);
        edge.lineTo(box.right(), o.upperTeeth);
        p.strokePath(edge, pen(L.teeth.darker(125), 0.35));
    }
    if (o.lowerTeeth < box.bottom()) {
        QRectF band(box.left() - 1, o.lowerTeeth, box.width() + 2, box.bottom() - o.lowerTeeth + 1);
        p.fillRect(band, teethBrush(L, band));
        if (L.detail) {
            QPainterPath gaps;
            for (qreal x = -3.0; x <= 3.1; x += 3.0) {
                gaps.moveTo(x, o.lowerTeeth + 0.2);
                gaps.lineTo(x, box.bottom());
            }
            p.strokePath(gaps, pen(QColor(0xb8, 0xbd, 0xc6), 0.3));
        }
    }
    p.restore();
    // The lipstick rim is a 2.3 outline stroke with a 1.5 lip-coloured stroke over it, leaving a
    // thin outline on each side.
    if (L.lipstick) {
        p.strokePath(o.shape, pen(L.outline, 2.3));
        p.strokePath(o.shape, pen(L.lip, 1.5));
    } else {
        p.strokePath(o.shape, pen(L.outline, L.line));
    }
}

// Closed lips in lipstick: an upper lip with a bow and a fuller lower lip.
void paintClosedLips(QPainter& p, const Look& L, qreal width, qreal smile) {
    // The corners sit at y = -smile, so a larger smile raises them. The upper lip dips to -1.2 at
    // the middle between peaks near -2.6, and the lower lip bulges down towards its control point
    // at 5.4.
    const qreal w = width;
    QPainterPath upper;
    upper.moveTo(-w, -smile);
    upper.quadTo(-w * 0.5, -2.6, 0, -1.2);
    upper.quadTo(w * 0.5, -2.6, w, -smile);
    upper.quadTo(0, 1.4, -w, -smile);
    QPainterPath lower;
    lower.moveTo(-w, -smile);
    lower.quadTo(0, 1.4, w, -smile);
    lower.quadTo(0, 5.4, -w, -smile);
    p.setPen(pen(L.outline, 0.7));
    p.setBrush(shaded(L, L.lip.darker(108), upper.boundingRect(), 130));
    p.drawPath(upper);
    p.setBrush(shaded(L, L.lip, lower.boundingRect(), 125));
    p.drawPath(lower);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 150));
    p.drawEllipse(QPointF(-1.2, 2.6), 1.4, 0.5);
    QPainterPath seam;
    seam.moveTo(-w, -smile);
    seam.quadTo(0, 1.4, w, -smile);
    p.strokePath(seam, pen(L.outline, 0.8));
}

void paintMouthShape(QPainter& p, const Look& L, Mouth m) {
    // Shapes are drawn with the origin at the muzzle centre; the caller has already translated and
    // clipped to the window.
    switch (m) {
    case Mouth::Rest: {
        if (L.lipstick) {
            p.save();
            // The rest lips are enlarged by 15% across and 25% down, so a width of 5.8 reaches
            // about 6.7 to each side.
            p.scale(1.15, 1.25);
            paintClosedLips(p, L, 5.8, 0.9);
            p.restore();
            break;
        }
        QPainterPath smile;
        smile.moveTo(-6.6, 0.0);
        smile.quadTo(0, 5.0, 6.6, 0.0);
        strokeLine(p, smile, L.outline, L.line * 1.05);
        QPainterPath dimples;
        dimples.moveTo(-7.3, -1.0);
        dimples.quadTo(-6.9, 0.0, -6.0, 0.6);
        dimples.moveTo(7.3, -1.0);
        dimples.quadTo(6.9, 0.0, 6.0, 0.6);
        strokeLine(p, dimples, L.outline, L.line * 0.7);
        break;
    }
    case Mouth::Wide: {
        Opening o;
        o.shape.moveTo(-8.0, -3.0);
        o.shape.cubicTo(-5.0, -4.0, 5.0, -4.0, 8.0, -3.0);
        o.shape.cubicTo(8.0, 2.2, 4.3, 5.8, 0, 5.8);
        o.shape.cubicTo(-4.3, 5.8, -8.0, 2.2, -8.0, -3.0);
        o.upperTeeth = -1.5;
        o.tongue = true;
        o.tongueCentre = QPointF(0.4, 5.6);
        o.tongueRadius = QSizeF(5.0, 2.9);
        paintOpening(p, L, o);
        break;
    }
    case Mouth::Round: {
        Opening o;
        // The opening is an ellipse 3.5 wide and 4.1 tall, set 0.8 low; the lip ring drawn just
        // before it surrounds it.
        o.shape = ellipsePath(QPointF(0, 0.8), 3.5, 4.1);
        o.tongue = true;
        o.tongueCentre = QPointF(0, 5.0);
        o.tongueRadius = QSizeF(3.0, 2.0);
        if (!L.lipstick) {
            // pursed lips around the opening
            p.setPen(pen(L.outline, L.line * 0.8));
            p.setBrush(shaded(L, L.lip, QRectF(-5.3, -4.9, 10.6, 11.4), 130));
            p.drawEllipse(QPointF(0, 0.8), 5.3, 5.7);
            QPainterPath creases;
            // There are six creases, 60 degrees apart starting at 30. Each runs from just outside
            // the opening (3.9 by 4.5) to near the lip ring's edge (4.9 by 5.3).
            for (int i = 0; i < 6; ++i) {
                const qreal a = qDegreesToRadians(30.0 + 60.0 * i);
                creases.moveTo(QPointF(std::cos(a) * 3.9, 0.8 + std::sin(a) * 4.5));
                creases.lineTo(QPointF(std::cos(a) * 4.9, 0.8 + std::sin(a) * 5.3));
            }
            strokeLine(p, creases, L.lip.darker(140), 0.4);
        } else {
            p.setPen(pen(L.outline, 0.7));
            p.setBrush(shaded(L, L.lip, QRectF(-5.6, -5.2, 11.2, 12.0), 130));
            p.drawEllipse(QPointF(0, 0.8), 5.6, 6.0);
        }
        // The opening comes after the lip ellipse, so the dark hole lies on top of the lips.
        paintOpening(p, L, o);
        break;
    }
    case Mouth::Bite: {
        // upper front teeth resting on the lower lip
        QPainterPath lower;
        lower.moveTo(-6.8, 0.6);
        lower.quadTo(0, 2.8, 6.8, 0.6);
        lower.quadTo(0, 8.0, -6.8, 0.6);
        p.setPen(pen(L.outline, L.lipstick ? 0.7 : L.line * 0.8));
        p.setBrush(shaded(L, L.lip, lower.boundingRect(), 125));
        p.drawPath(lower);
        // Two teeth 3.1 wide start at -3.25 and 0.15, leaving a 0.3 gap centred on the mouth's
        // middle (-0.15 to 0.15).
        for (qreal x : {-3.25, 0.15}) {
            QPainterPath tooth;
            tooth.addRoundedRect(QRectF(x, -1.8, 3.1, 4.4), 0.7, 0.7);
            p.setPen(pen(L.outline, L.line * 0.55));
            p.setBrush(teethBrush(L, tooth.boundingRect()));
            p.drawPath(tooth);
        }
        QPainterPath upper;
        upper.moveTo(-7.2, -1.2);
        upper.quadTo(0, -0.6, 7.2, -1.2);
        if (L.lipstick) {
            QPainterPath lip;
            lip.moveTo(-7.2, -1.2);
            lip.quadTo(-3.6, -3.8, 0, -2.6);
            lip.quadTo(3.6, -3.8, 7.2, -1.2);
            lip.quadTo(0, -0.6, -7.2, -1.2);
            p.setPen(pen(L.outline, 0.7));
            p.setBrush(shaded(L, L.lip.darker(108), lip.boundingRect(), 130));
            p.drawPath(lip);
        } else {
            strokeLine(p, upper, L.outline, L.line);
        }
        break;
    }
    case Mouth::Teeth: {
        Opening o;
        o.shape.moveTo(-8.6, -3.0);
        o.shape.quadTo(0, -4.2, 8.6, -3.0);
        o.shape.quadTo(7.8, 4.9, 0, 5.1);
        o.shape.quadTo(-7.8, 4.9, -8.6, -3.0);
        // The upper teeth end at 0.5 and the lower ones start at 1.5, leaving a dark slit one unit
        // high between the bands.
        o.upperTeeth = 0.5;
        o.lowerTeeth = 1.5;
        paintOpening(p, L, o);
        QPainterPath gaps;
        // Upper gaps sit at -4.2, 0 and 4.2; the lower ones sit at x * 0.9 + 1.9, that is -1.88,
        // 1.9 and 5.68, so the lower teeth are offset from the upper ones.
        for (qreal x : {-4.2, 0.0, 4.2}) {
            gaps.moveTo(x, -3.6);
            gaps.lineTo(x, 0.5);
            gaps.moveTo(x * 0.9 + 1.9, 1.5);
            gaps.lineTo(x * 0.9 + 1.9, 5.0);
        }
        p.save();
        p.setClipPath(o.shape, Qt::IntersectClip);
        strokeLine(p, gaps, L.teeth.darker(L.detail ? 130 : 150), L.detail ? 0.3 : 0.45);
        p.restore();
        // The rim is stroked again after the clipped gap lines, so their ends lie under the
        // outline.
        if (L.lipstick) {
            p.strokePath(o.shape, pen(L.outline, 2.3));
            p.strokePath(o.shape, pen(L.lip, 1.5));
        } else {
            p.strokePath(o.shape, pen(L.outline, L.line));
        }
        break;
    }
    case Mouth::Tongue: {
        Opening o;
        o.shape.moveTo(-6.4, -2.4);
        o.shape.quadTo(0, -3.4, 6.4, -2.4);
        o.shape.quadTo(5.2, 3.2, 0, 3.4);
        o.shape.quadTo(-5.2, 3.2, -6.4, -2.4);
        o.upperTeeth = -1.0;
        paintOpening(p, L, o);
        // the tongue tip pokes out over the lower lip
        QPainterPath tongue;
        // The tongue is drawn after paintOpening has lifted its clip, so it spills over the
        // opening's lower edge while the muzzle window still bounds it.
        tongue.moveTo(-3.9, 0.9);
        tongue.cubicTo(-4.2, 6.4, 4.2, 6.4, 3.9, 0.9);
        tongue.closeSubpath();
        p.setPen(pen(L.outline, L.lipstick ? 0.7 : L.line * 0.8));
        p.setBrush(shaded(L, L.tongue, tongue.boundingRect(), 135));
        p.drawPath(tongue);
        QPainterPath groove;
        groove.moveTo(0, 1.8);
        groove.lineTo(0, 3.8);
        strokeLine(p, groove, L.tongue.darker(150), 0.5);
        break;
    }
    }
}

void paintMuzzleFill(QPainter& p, const Look& L) {
    // The ring stroke is centred on the window edge, so its outer edge is at radius + ringWidth /
    // 2. The fill reaches 1.5 beyond that, so no transparent sliver between fill and ring can
    // become mask.
    const qreal grow = ringWidth(L) / 2 + 1.5;
    p.setPen(Qt::NoPen);
    p.setBrush(L.muzzle);
    p.drawEllipse(kMuzzle, kMuzzleRx + grow, kMuzzleRy + grow);
    if (L.detail) {
        // The window minus a copy moved up and left leaves a crescent along its lower right,
        // tinted as shadow on detail looks.
        QPainterPath shade = muzzleWindow().subtracted(muzzleWindow().translated(-1.2, -1.6));
        p.fillPath(shade, L.muzzleShade);
    }
    if (L.detail) {
        // nostrils
        p.setBrush(L.muzzleShade.darker(160));
        p.drawEllipse(kMuzzle + QPointF(-1.9, -5.4), 0.7, 0.45);
        p.drawEllipse(kMuzzle + QPointF(1.9, -5.4), 0.7, 0.45);
    }
}

void paintRing(QPainter& p, const Look& L) {
    p.strokePath(muzzleWindow(), pen(L.outline, ringWidth(L)));
}

QTransform gridToPixels(QSize size) {
    // A 156 by 110 image scales both axes by 2; a 78 by 78 image scales x by 1 and y by about
    // 1.42.
    return QTransform::fromScale(size.width() / kGridW, size.height() / kGridH);
}

} // namespace

Look normalLook() {
    // The plain look is Look with all its defaults.
    return Look{};
}

Look bwLook() {
    // Everything is black or white, and the cheeks and inner ears are hatched rather than
    // coloured, so this look holds no other hue.
    Look L;
    L.backdrop = Look::Backdrop::White;
    L.line = 1.4;
    L.outline = QColor(0, 0, 0);
    L.skinColour = L.skinDark = L.skinLight = Qt::white;
    L.earInner = Qt::white;
    L.ball = Qt::black;
    L.eyeWhite = Qt::white;
    L.pupil = Qt::black;
    L.lid = Qt::white;
    L.muzzle = Qt::white;
    L.muzzleShade = Qt::white;
    L.mouthInside = Qt::black;
    L.teeth = Qt::white;
    L.tongue = Qt::white;
    L.lip = Qt::white;
    L.cheekHatch = true;
    return L;
}

Look gradientLook() {
    Look L;
    L.skin = Look::Skin::Gradient;
    L.backdrop = Look::Backdrop::Sky;
    L.skinLight = QColor(0xe0, 0xf8, 0xb8);
    L.skinColour = QColor(0x82, 0xcc, 0x58);
    L.skinDark = QColor(0x2f, 0x78, 0x30);
    L.earInner = QColor(0xe0, 0x8c, 0x74);
    return L;
}

Look girlLook() {
    Look L;
    L.skinColour = QColor(0x86, 0xd6, 0xb4);
    L.skinDark = QColor(0x5a, 0xb0, 0x92);
    L.skinLight = QColor(0xc8, 0xf0, 0xdc);
    L.ball = QColor(0xf5, 0x8b, 0xa8);
    L.blush = QColor(0xf0, 0x7a, 0x82);
    L.lid = QColor(0x9a, 0x86, 0xd8);
    L.lip = QColor(0xd6, 0x25, 0x3a);
    L.iris = QColor(0x2a, 0x6a, 0x5a);
    // Lashes also fix the eye-shadow and lid colour in paintEye, and lipstick switches every mouth
    // to drawn lips.
    L.lashes = true;
    L.lipstick = true;
    L.bow = true;
    return L;
}

Look psychedelicLook() {
    Look L;
    L.skin = Look::Skin::Psychedelic;
    L.backdrop = Look::Backdrop::Sunburst;
    L.line = 1.4;
    L.outline = QColor(0x14, 0x0a, 0x28);
    return L;
}

Look bigLook() {
    Look L;
    L.skin = Look::Skin::Cel;
    // detail switches on the spots, iris rings, muzzle shading, nostrils and tooth gaps painted
    // elsewhere in this file.
    L.detail = true;
    L.line = 0.9;
    L.iris = QColor(0xc4, 0x86, 0x2a);
    L.skinDark = QColor(0x5f, 0xa8, 0x46);
    L.skinLight = QColor(0xb0, 0xe2, 0x86);
    return L;
}

QImage cartoonFace(const Look& L, Eyes eyes, QSize size) {
    QImage layer = newLayer(size);
    QPainter p(&layer);
    p.setRenderHint(QPainter::Antialiasing);
    p.setTransform(gridToPixels(size));
    paintBackdrop(p, L);
    paintHead(p, L);
    paintEye(p, L, kLeftEye, eyes, -1);
    paintEye(p, L, kRightEye, eyes, +1);
    // Clear mode sets the window's pixels to alpha 0 whatever was painted there, so keying turns
    // the hole into mask for the mouth frame to show through.
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.fillPath(muzzleWindow(), Qt::black);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // The ring goes on after the hole is cut, so its inner half stays over the hole's edge and
    // matches the ring in the mouth frame.
    paintRing(p, L);
    p.end();
    return keyToMagenta(layer, L.outline);
}

QImage cartoonMouth(const Look& L, Mouth mouth, QSize size) {
    QImage layer = newLayer(size);
    QPainter p(&layer);
    p.setRenderHint(QPainter::Antialiasing);
    p.setTransform(gridToPixels(size));
    // The fill is painted before the clip, so it reaches past the window and under the ring.
    paintMuzzleFill(p, L);
    p.save();
    p.setClipPath(muzzleWindow(), Qt::IntersectClip);
    // After this translation the mouth shapes are drawn about the muzzle centre, as
    // paintMouthShape expects.
    p.translate(kMuzzle);
    paintMouthShape(p, L, mouth);
    p.restore();
    paintRing(p, L);
    p.end();
    return keyToMagenta(layer, L.outline);
}

void paintMouthInMuzzle(QPainter& p, const Look& look, Mouth mouth) {
    // Draws in the painter's current coordinates; callers must have moved the origin to the muzzle
    // centre and clipped to the window, as cartoonMouth does.
    paintMouthShape(p, look, mouth);
}

QImage previewPicture(const Look& look, QSize size) {
    Look L = look;
    // Forcing the Mask backdrop keeps the surroundings transparent, so they key to magenta, and
    // compose then fills them with white.
    L.backdrop = Look::Backdrop::Mask;
    // The mouth frame is the base and the face the overlay, so the face's hole shows the mouth
    // beneath it.
    return compose(cartoonMouth(L, Mouth::Rest, size), cartoonFace(L, Eyes::Open, size), Qt::white);
}

QImage sickPicture(QSize size) {
    Look L;
    L.skinColour = QColor(0xb8, 0xc8, 0x78);
    L.skinDark = QColor(0x94, 0xa8, 0x5c);
    L.lid = QColor(0xa2, 0xb2, 0x66);
    L.muzzle = QColor(0xe6, 0xea, 0xc4);
    L.earInner = QColor(0xc4, 0xb0, 0x8a);
    L.ball = QColor(0xc8, 0xbc, 0x78);

    // Unlike the frames, this picture has its own backdrop and is flattened, so it holds no mask.
    QImage layer = newLayer(size);
    QPainter p(&layer);
    p.setRenderHint(QPainter::Antialiasing);
    p.setTransform(gridToPixels(size));
    QLinearGradient bg(0, 0, 0, kGridH);
    bg.setColorAt(0, QColor(0xd8, 0xe2, 0xe8));
    bg.setColorAt(1, QColor(0xa8, 0xb8, 0xc4));
    p.fillRect(QRectF(0, 0, kGridW, kGridH), bg);

    // drooping antennae
    for (bool mirrored : {false, true}) {
        p.save();
        if (mirrored) p.setTransform(kMirror, true);
        QPainterPath stalk;
        stalk.moveTo(33.2, 10.2);
        stalk.cubicTo(30.0, 2.0, 21.0, 0.5, 16.8, 5.2);
        p.strokePath(stalk, pen(L.outline, L.line + 1.0));
        p.strokePath(stalk, pen(L.skinDark, 1.0));
        p.setPen(pen(L.outline, L.line * 0.8));
        p.setBrush(L.ball);
        p.drawEllipse(QPointF(16.2, 7.0), 2.4, 2.4);
        p.restore();
    }
    for (bool mirrored : {false, true}) {
        p.save();
        if (mirrored) p.setTransform(kMirror, true);
        // ears hang down
        QPainterPath ear;
        ear.moveTo(17.8, 24.0);
        ear.quadTo(9.0, 27.0, 4.0, 33.5);
        ear.quadTo(10.0, 35.0, 17.8, 36.2);
        ear.closeSubpath();
        p.setPen(pen(L.outline, L.line));
        p.setBrush(L.skinColour);
        p.drawPath(ear);
        p.restore();
    }
    const QPainterPath h = head();
    p.strokePath(h, pen(L.outline, L.line * 2));
    p.fillPath(h, L.skinColour);
    // a queasy green tinge over the lower face
    {
        QLinearGradient g(0, 26, 0, 52);
        g.setColorAt(0, QColor(0x8c, 0xc0, 0x5a, 0));
        g.setColorAt(1, QColor(0x7c, 0xb8, 0x48, 170));
        p.fillPath(h, g);
    }
    // heavy, half-closed eyes with dark rings under them
    for (auto [c, side] : {std::pair{kLeftEye, -1}, std::pair{kRightEye, 1}}) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x7e, 0x86, 0x5a, 200));
        p.drawEllipse(c + QPointF(0, 2.6), kEyeRx + 0.4, kEyeRy - 0.6);
        const QPainterPath eye = eyeShape(c);
        p.fillPath(eye, QColor(0xf4, 0xf0, 0xe4));
        p.save();
        p.setClipPath(eye, Qt::IntersectClip);
        p.setBrush(L.pupil);
        p.drawEllipse(c + QPointF(side * 0.8, 3.6), 3.0, 3.0);
        QPainterPath red;
        red.moveTo(c + QPointF(-5.0, 4.5));
        red.lineTo(c + QPointF(-3.5, 3.4));
        red.moveTo(c + QPointF(5.0, 4.5));
        red.lineTo(c + QPointF(3.6, 3.3));
        p.strokePath(red, pen(QColor(0xd8, 0x50, 0x48), 0.4));
        QPainterPath lid;
        // The lid rectangle is 9.0 tall on the left eye and 10.2 on the right, so the right lid
        // hangs 1.2 lower and the eyes look lopsided.
        lid.addRect(QRectF(c.x() - 8, c.y() - 9, 16, 9.6 + side * 0.6));
        p.fillPath(lid, L.lid);
        p.restore();
        QPainterPath edge;
        edge.moveTo(c + QPointF(-kEyeRx, 0.3 - side * 0.8));
        edge.lineTo(c + QPointF(kEyeRx, 0.3 + side * 0.8));
        p.strokePath(edge, pen(L.outline, L.line));
        p.strokePath(eye, pen(L.outline, L.line));
        // worried brow
        QPainterPath brow;
        brow.moveTo(c + QPointF(-side * 5.5, -9.6));
        brow.quadTo(c + QPointF(0, -11.5), c + QPointF(side * 4.5, -8.2));
        p.strokePath(brow, pen(L.outline, L.line * 0.9));
    }
    // muzzle with a wobbly mouth and a thermometer
    p.setPen(pen(L.outline, L.line * 0.9));
    p.setBrush(L.muzzle);
    p.drawPath(muzzleWindow());
    p.setBrush(L.outline);
    p.setPen(Qt::NoPen);
    p.drawEllipse(kMuzzle + QPointF(-1.9, -5.4), 0.7, 0.45);
    p.drawEllipse(kMuzzle + QPointF(1.9, -5.4), 0.7, 0.45);
    QPainterPath wobble;
    wobble.moveTo(kMuzzle + QPointF(-7.5, 2.6));
    for (int i = 0; i < 3; ++i) {
        const qreal x0 = -7.5 + i * 4.0;
        // Three humps, each 4 units wide, run from -7.5 to 4.5 with controls alternating at 0.4
        // and 4.6, so the mouth wavers up and down.
        wobble.quadTo(kMuzzle + QPointF(x0 + 2.0, i % 2 ? 4.6 : 0.4), kMuzzle + QPointF(x0 + 4.0, 2.4));
    }
    p.strokePath(wobble, pen(L.outline, L.line));
    {
        p.save();
        // The thermometer starts at the mouth's right end and tilts 20 degrees upward, with its
        // bulb at the origin.
        p.translate(kMuzzle + QPointF(4.6, 2.4));
        p.rotate(-20);
        QPainterPath tube;
        tube.addRoundedRect(QRectF(0, -1.2, 21.0, 2.4), 1.2, 1.2);
        p.setPen(pen(L.outline, 0.7));
        p.setBrush(QColor(0xf4, 0xf8, 0xfc));
        p.drawPath(tube);
        p.fillRect(QRectF(0.5, -0.4, 15.0, 0.8), QColor(0xd8, 0x2a, 0x2a));
        QPainterPath ticks;
        for (int i = 0; i < 6; ++i) {
            ticks.moveTo(6.0 + i * 2.4, -1.2);
            ticks.lineTo(6.0 + i * 2.4, -0.5);
        }
        p.strokePath(ticks, pen(L.outline, 0.3));
        p.setBrush(QColor(0xd8, 0x2a, 0x2a));
        p.drawEllipse(QPointF(0.0, 0.0), 1.8, 1.8);
        p.restore();
    }
    // a bead of sweat and a hot-water-bottle blue ice pack would be too much; one drop says it
    QPainterPath drop;
    drop.moveTo(56.0, 12.5);
    drop.cubicTo(58.8, 16.4, 58.6, 19.2, 56.0, 19.2);
    drop.cubicTo(53.4, 19.2, 53.2, 16.4, 56.0, 12.5);
    p.setPen(pen(QColor(0x2a, 0x5a, 0x90), 0.6));
    p.setBrush(QColor(0x9c, 0xd4, 0xf8));
    p.drawPath(drop);
    p.end();
    // The layer is flattened over the outline colour, so any pixel left partly transparent takes
    // that colour, and no magenta remains.
    return flatten(layer, L.outline);
}

QImage iconPicture(int px) {
    QImage img(px, px, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The icon is drawn on a 64-unit square; 24 pixels and below count as small, which drops the
    // ears, shading and eye outlines and enlarges the eyes and pupils.
    const qreal s = px / 64.0;
    p.scale(s, s);
    const bool small = px <= 24;
    // The line is 1.7 units or 1.15 pixels, whichever is wider. At 16 px (s = 0.25) that is 4.6
    // units, and at 256 px (s = 4) it is 1.7 units, or 6.8 pixels.
    const qreal line = std::max(1.7, 1.15 / s);
    Look L = bigLook();
    const QPointF hc(32, small ? 36 : 37);
    const QPainterPath h = headPath(hc, small ? 25 : 23.5, small ? 23 : 22, 2.2, 0.08);

    for (int side : {-1, 1}) {
        QPainterPath stalk;
        stalk.moveTo(32 + side * 6.5, 17);
        stalk.quadTo(32 + side * 10.5, 8.5, 32 + side * 15.5, 6.5);
        p.strokePath(stalk, pen(L.outline, line + 2.0));
        p.strokePath(stalk, pen(L.skinDark, 2.0));
        p.setPen(pen(L.outline, line * 0.8));
        p.setBrush(L.ball);
        p.drawEllipse(QPointF(32 + side * 16.5, 6.0), small ? 5.0 : 4.4, small ? 5.0 : 4.4);
        if (!small) {
            QPainterPath ear;
            ear.moveTo(32 + side * 22.0, 30.0);
            ear.quadTo(32 + side * 27.5, 27.0, 32 + side * 29.6, 23.5);
            ear.quadTo(32 + side * 28.8, 36.0, 32 + side * 22.0, 42.0);
            ear.closeSubpath();
            p.setPen(pen(L.outline, line));
            p.setBrush(L.skinColour);
            p.drawPath(ear);
            QPainterPath inner;
            inner.moveTo(32 + side * 23.0, 32.0);
            inner.quadTo(32 + side * 26.8, 30.0, 32 + side * 28.0, 27.8);
            inner.quadTo(32 + side * 27.4, 35.5, 32 + side * 23.0, 39.0);
            inner.closeSubpath();
            p.fillPath(inner, L.earInner);
        }
    }
    p.strokePath(h, pen(L.outline, line * 2));
    p.fillPath(h, L.skinColour);
    if (!small) {
        p.fillPath(h.subtracted(h.translated(-2.5, -3.0)), L.skinDark);
        p.save();
        p.translate(22, 22);
        p.rotate(-25);
        p.setPen(Qt::NoPen);
        p.setBrush(L.skinLight);
        p.drawEllipse(QPointF(0, 0), 6.5, 2.6);
        p.restore();
    }
    // At tray sizes the eyes are plain white with big pupils: outlines would swallow them.
    const qreal erx = small ? 8.2 : 7.0, ery = small ? 10.0 : 8.4;
    for (int side : {-1, 1}) {
        const QPointF c(32 + side * (small ? 10.0 : 9.0), small ? 31.0 : 33.0);
        p.setPen(small ? Qt::NoPen : pen(L.outline, line));
        p.setBrush(Qt::white);
        p.drawEllipse(c, erx, ery);
        p.setPen(Qt::NoPen);
        p.setBrush(L.pupil);
        const qreal pr = small ? 4.4 : 4.0;
        p.drawEllipse(c + QPointF(small ? 0.8 : 0.6, small ? 2.0 : 1.2), pr, pr);
        if (!small) {
            p.setBrush(Qt::white);
            p.drawEllipse(c + QPointF(-0.9, -0.6), pr * 0.38, pr * 0.38);
        }
    }
    QPainterPath smile;
    if (small) {
        smile.moveTo(24.5, 46.0);
        smile.quadTo(32, 54.0, 39.5, 46.0);
    } else {
        p.setPen(pen(L.outline, line * 0.9));
        p.setBrush(L.muzzle);
        p.drawEllipse(QPointF(32, 50.0), 11.0, 6.6);
        smile.moveTo(26.0, 49.0);
        smile.quadTo(32, 55.0, 38.0, 49.0);
    }
    p.strokePath(smile, pen(L.outline, line));
    p.end();
    // Icons keep real transparency in straight ARGB32 instead of being keyed to magenta.
    return img.convertToFormat(QImage::Format_ARGB32);
}

} // namespace quorp::art::gen
