#pragma once
#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QSize>

// Pixel-level helpers shared by every drawing of the art generator.
//
// Every picture is drawn anti-aliased on a transparent layer and then made opaque. A frame keeps the
// mask colour (pure magenta) only where the layer stayed (mostly) transparent, so no pixel is ever a blend
// with magenta; a picture without a mask is composited over a solid colour instead.
namespace quorp::art::gen {

inline constexpr QRgb kMagenta = 0xFFFF00FFu;

// A transparent ARGB layer of the given pixel size.
QImage newLayer(QSize size);

// Turns an anti-aliased layer into an opaque RGB32 frame: pixels whose alpha is below `alphaThreshold`
// become pure magenta, all others are composited over `edge` (the colour that suits the shapes' rims,
// usually the outline colour).
QImage keyToMagenta(const QImage& layer, QColor edge, int alphaThreshold = 128);

// Makes a layer opaque over `under`; the result holds no magenta.
QImage flatten(const QImage& layer, QColor under);

// True when an opaque colour lies so near the mask colour that a person could not tell them apart.
bool nearMagenta(QRgb rgb);

// Moves every non-mask pixel that lies near magenta out of that neighbourhood, so that only the mask
// itself reads as magenta.
void keepAwayFromMagenta(QImage& rgb32);

// The picture the program shows: `base` with its magenta replaced by `background`, and `overlay` drawn
// over it with its magenta transparent. Both frames must have the same size.
QImage compose(const QImage& base, const QImage& overlay, QColor background);

// A magenta-free copy of a frame: its mask pixels filled with `background`.
QImage fillMask(const QImage& frame, QColor background);

// Small geometry helpers.
QPainterPath ellipsePath(QPointF centre, qreal rx, qreal ry);

// A mixed colour: t = 0 gives a, t = 1 gives b.
QColor mix(QColor a, QColor b, qreal t);

} // namespace quorp::art::gen
