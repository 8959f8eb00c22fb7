#include "animation/qt/QtAnimation.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

namespace quorp::animation::qt {

QImage wrapImage(const Image& image) {
    if (image.isNull()) return {};
    return QImage(reinterpret_cast<const uchar*>(image.pixels.data()), image.width, image.height,
                  static_cast<qsizetype>(image.width) * 4, QImage::Format_RGB32);
}

Image toImage(const QImage& image) {
    if (image.isNull()) return {};
    const QImage rgb =
        image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
    Image result(rgb.width(), rgb.height());
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const std::uint32_t*>(rgb.constScanLine(y));
        std::uint32_t* target = result.pixels.data() + static_cast<std::size_t>(y) * result.width;
        for (int x = 0; x < rgb.width(); ++x)
            target[x] = line[x] | 0xFF000000u;
    }
    return result;
}

Image QImagePictureSource::picture(const std::string& name) {
    return lookup_ ? toImage(lookup_(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()))))
                   : Image{};
}

bool QtCursorSource::GetCursorPos(ScreenPoint& pos) {
    if (QGuiApplication::primaryScreen() == nullptr) return false;
    const QPoint point = QCursor::pos();
    pos = ScreenPoint{point.x(), point.y()};
    return true;
}

ScreenMetrics QtScreenMetrics::screenMetrics() {
    ScreenMetrics metrics;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return metrics;
    const QRect geometry = screen->geometry();
    metrics.widthPx = geometry.width();
    metrics.heightPx = geometry.height();
    if (screen->logicalDotsPerInchX() > 0) metrics.twipsPerPixelX = 1440.0 / screen->logicalDotsPerInchX();
    if (screen->logicalDotsPerInchY() > 0) metrics.twipsPerPixelY = 1440.0 / screen->logicalDotsPerInchY();
    return metrics;
}

void LabelCharacterView::showFrame(const Image& frame) {
    picture_.setPixmap(QPixmap::fromImage(wrapImage(frame)));
}

void LabelCharacterView::showCaption(const std::string& text) {
    caption_.setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

void applyLayout(QLabel& picture, QLabel& caption, const Placement& placement) {
    if (!placement.visible) return;
    picture.setGeometry(0, 0, placement.pictureWidthPx, placement.pictureHeightPx);
    picture.show();
    caption.setGeometry(placement.caption.left, placement.caption.top, placement.caption.width,
                        placement.caption.height);
}

void applyZOrder(QWidget& window, ZOrder order) {
    if (order == ZOrder::Unchanged) return;
    const bool onTop = order == ZOrder::OnTop;
    if (window.windowFlags().testFlag(Qt::WindowStaysOnTopHint) != onTop) {
        const bool wasVisible = window.isVisible();
        window.setWindowFlag(Qt::WindowStaysOnTopHint, onTop); // hides a visible window
        if (wasVisible) window.show();
    }
    if (onTop)
        window.raise();
    else
        window.lower();
}

} // namespace quorp::animation::qt
