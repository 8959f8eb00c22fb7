/*
 * Turns anti-aliased ARGB drawings into the opaque RGB32 frames that the program masks with pure
 * magenta, and adds small colour and geometry helpers. keyToMagenta and flatten both blend in
 * straight alpha through over() and then pass the result through keepAwayFromMagenta, so exact
 * magenta survives only as mask. compose and fillMask later replace that mask with a background
 * colour, or let a lower frame show through it.
 */
#include "art/generator/Canvas.h"

#include <algorithm>
#include <cmath>

namespace quorp::art::gen {

QImage newLayer(QSize size) {
    QImage layer(size, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    return layer;
}

namespace {

QRgb over(QRgb straight, QColor under) {
    const int a = qAlpha(straight);
    // A rounded blend of a straight-alpha pixel over an opaque colour: at alpha 128, red 255 over
    // red 0 gives (255*128 + 127) / 255 = 128.
    auto blend = [a](int top, int bottom) { return (top * a + bottom * (255 - a) + 127) / 255; };
    return qRgb(blend(qRed(straight), under.red()), blend(qGreen(straight), under.green()),
                blend(qBlue(straight), under.blue()));
}

} // namespace

QImage keyToMagenta(const QImage& layer, QColor edge, int alphaThreshold) {
    // Non-premultiplied ARGB32 lets over() use the channel values as they are, without dividing
    // the alpha back out.
    const QImage straight = layer.convertToFormat(QImage::Format_ARGB32);
    QImage out(straight.size(), QImage::Format_RGB32);
    for (int y = 0; y < straight.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(straight.constScanLine(y));
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < straight.width(); ++x)
            line[x] = qAlpha(in[x]) < alphaThreshold ? kMagenta : over(in[x], edge);
    }
    keepAwayFromMagenta(out);
    return out;
}

QImage flatten(const QImage& layer, QColor under) {
    const QImage straight = layer.convertToFormat(QImage::Format_ARGB32);
    QImage out(straight.size(), QImage::Format_RGB32);
    for (int y = 0; y < straight.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(straight.constScanLine(y));
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < straight.width(); ++x)
            line[x] = over(in[x], under);
    }
    keepAwayFromMagenta(out);
    return out;
}

bool nearMagenta(QRgb rgb) {
    // The largest departure of any channel from FF00FF: F0 20 E8 departs by 15, 32 and 23, so d =
    // 32 and the colour counts as near.
    const int d = std::max({255 - qRed(rgb), qGreen(rgb), 255 - qBlue(rgb)});
    return d <= 48;
}

void keepAwayFromMagenta(QImage& rgb32) {
    for (int y = 0; y < rgb32.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(rgb32.scanLine(y));
        for (int x = 0; x < rgb32.width(); ++x) {
            // Forcing the alpha byte makes the test ignore whatever alpha the RGB32 pixel carries,
            // so exact mask pixels are recognised and left alone.
            const QRgb c = line[x] | 0xFF000000u;
            // Clamping red to 205, green to at least 60 and blue to 190 always gives d of at least
            // 50: 250,10,240 becomes 205,60,190, with d = max(50, 60, 65) = 65, above 48.
            if (c == kMagenta || !nearMagenta(c)) continue;
            // Pull the colour towards a dusty rose, well outside the mask's neighbourhood.
            line[x] = qRgb(std::min(qRed(c), 205), std::max(qGreen(c), 60), std::min(qBlue(c), 190));
        }
    }
}

QImage compose(const QImage& base, const QImage& overlay, QColor background) {
    // The base's mask is filled with the background first. Overlay pixels that are exactly magenta
    // are then skipped, so the base shows through them, and both loops stop at the smaller of the
    // two sizes.
    QImage out = fillMask(base, background);
    const QImage top = overlay.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < out.height() && y < top.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(top.constScanLine(y));
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width() && x < top.width(); ++x)
            if ((in[x] | 0xFF000000u) != kMagenta) line[x] = in[x];
    }
    return out;
}

QImage fillMask(const QImage& frame, QColor background) {
    QImage out = frame.convertToFormat(QImage::Format_RGB32);
    const QRgb fill = background.rgb();
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            if ((line[x] | 0xFF000000u) == kMagenta) line[x] = fill;
    }
    return out;
}

QPainterPath ellipsePath(QPointF centre, qreal rx, qreal ry) {
    QPainterPath path;
    path.addEllipse(centre, rx, ry);
    return path;
}

QColor mix(QColor a, QColor b, qreal t) {
    // Each channel is rounded to the nearest integer, so t = 0.5 between 0 and 255 gives
    // lround(127.5) = 128. No alpha is carried, so the result is opaque.
    auto lerp = [t](int x, int y) { return int(std::lround(x + (y - x) * t)); };
    return QColor(lerp(a.red(), b.red()), lerp(a.green(), b.green()), lerp(a.blue(), b.blue()));
}

} // namespace quorp::art::gen
