#pragma once
#include "animation/Image.h"
#include "animation/LipSync.h"
#include "animation/PictureSource.h"
#include "animation/Placement.h"

#include <QAbstractNativeEventFilter>
#include <QImage>
#include <QLabel>
#include <QString>
#include <QWidget>
#include <cstdint>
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
    // Frames drawn at `ratio` times their size (device pixels to a pixel) are shown at their own size,
    // pixel for pixel on such a screen.
    void setDevicePixelRatio(double ratio) { ratio_ = ratio; }

private:
    QLabel& picture_;
    QLabel& caption_;
    std::function<double()> innerWidthPx_;
    double ratio_ = 1.0;
};

// Sizes the picture box and the caption label as `placement` says and shows the picture box; nothing
// when the placement hid the window. (The window's own geometry is set in twips by the window.)
void applyLayout(QLabel& picture, QLabel& caption, const Placement& placement);

// SetZOrder on the character window. On top: the window is raised, and raised again whenever another
// window comes over it, until it is hidden. X reports every change among the top-level windows (structure
// events of the root window, selected only while the window is kept on top, so an idle program is not
// woken by other windows); the window is raised again when a window of another program is mapped, or is
// restacked right above it. Ordinary: no longer kept on top, and lowered to the bottom of the ordinary
// windows, yet above the desktop's own windows (those of type _NET_WM_WINDOW_TYPE_DESKTOP, such as the one
// that shows the desktop icons), where it would never be seen. Without an X11 display the window is only
// raised or lowered.
class KeepOnTop final : public QAbstractNativeEventFilter {
public:
    explicit KeepOnTop(QWidget& window) : window_(window) {}
    ~KeepOnTop() override;
    KeepOnTop(const KeepOnTop&) = delete;
    KeepOnTop& operator=(const KeepOnTop&) = delete;

    void apply(ZOrder order);
    // True while the window is kept on top (from an OnTop placement until the window is hidden).
    bool keeping() const { return keeping_; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    void watch(bool on);
    bool ownWindow(std::uint32_t window) const;
    void lowerAboveTheDesktop();

    QWidget& window_;
    bool keeping_ = false;
    bool watching_ = false;        // the root window's structure events are selected
    bool filterInstalled_ = false; // this filter sees the program's X events
    std::uint32_t root_ = 0;
    std::uint32_t rootMask_ = 0; // our own event mask on the root window before we watched it
    bool rootWatchedBefore_ = false;
};

} // namespace quorp::animation::qt
