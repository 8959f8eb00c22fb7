#pragma once
#include "animation/Image.h"
#include "animation/LipSync.h"
#include "animation/PictureSource.h"
#include "animation/Placement.h"

#include <QImage>
#include <QLabel>
#include <QString>
#include <QWidget>
#include <functional>

namespace quorp::animation::qt {

// A QImage (Format_RGB32) over the pixels of `image`, without copying them. It is valid as long as
// `image` lives and is not resized; painting it or QPixmap::fromImage reads the current pixels.
QImage wrapImage(const Image& image);

// A copy of `image` as an Image of opaque pixels; a null Image for a null QImage.
Image toImage(const QImage& image);

// Pictures by name from a QImage lookup, such as the program's art catalogue:
// QImagePictureSource art(&quorp::art::picture).
class QImagePictureSource final : public PictureSource {
public:
    explicit QImagePictureSource(std::function<QImage(const QString&)> lookup) : lookup_(std::move(lookup)) {}
    Image picture(const std::string& name) override;

private:
    std::function<QImage(const QString&)> lookup_;
};

// The pointer position from QCursor::pos().
class QtCursorSource final : public CursorSource {
public:
    bool GetCursorPos(ScreenPoint& pos) override;
};

// The primary screen's size in device-independent pixels.
class QtScreenMetrics final : public ScreenMetricsSource {
public:
    ScreenMetrics screenMetrics() override;
};

// A CharacterView over the window's picture box and caption label. `innerWidthPx` tells the window's
// inner width in pixels as the placement last set it (0 while hidden).
class LabelCharacterView final : public CharacterView {
public:
    LabelCharacterView(QLabel& picture, QLabel& caption, std::function<double()> innerWidthPx)
        : picture_(picture), caption_(caption), innerWidthPx_(std::move(innerWidthPx)) {}
    void showFrame(const Image& frame) override;
    double innerWidthPx() const override { return innerWidthPx_ ? innerWidthPx_() : 0.0; }
    void showCaption(const std::string& text) override;

private:
    QLabel& picture_;
    QLabel& caption_;
    std::function<double()> innerWidthPx_;
};

// Sizes the picture box and the caption label as `placement` says and shows the picture box; nothing
// when the placement hid the window. (The window's own geometry is set in twips by the window.)
void applyLayout(QLabel& picture, QLabel& caption, const Placement& placement);

// SetZOrder on the window: kept above other windows and raised, or no longer kept on top and lowered
// below the ordinary windows.
void applyZOrder(QWidget& window, ZOrder order);

} // namespace quorp::animation::qt
