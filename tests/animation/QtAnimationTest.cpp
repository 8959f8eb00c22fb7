/*
 * Checks the Qt adapters. wrapImage shows an Image's own pixels as RGB32, toImage turns any QImage
 * into opaque pixels, and the picture source looks pictures up by Latin-1 name. The layout, label
 * view and KeepOnTop tests run on real widgets, and the screen metrics and cursor position are
 * read from the running application. Widget tests call app() first so that one QApplication
 * exists.
 */
#include "animation/qt/QtAnimation.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <memory>

namespace quorp::animation::qt {
namespace {

// Creates the process's single QApplication on first call and never deletes it. argc and argv are
// static because QApplication keeps referring to them for its whole lifetime.
QApplication& app() {
    static int argc = 1;
    static char name[] = "quorp_animation_qt_test";
    static char* argv[] = {name, nullptr};
    static auto* application = new QApplication(argc, argv);
    return *application;
}

TEST(QtImage, WrappingSharesThePixels) {
    Image image(3, 2, 0xFF102030);
    image.setPixel(2, 1, 0xFFFF00FF);
    const QImage wrapped = wrapImage(image);
    EXPECT_EQ(wrapped.format(), QImage::Format_RGB32);
    EXPECT_EQ(wrapped.size(), QSize(3, 2));
    // The address of the first pixel is the Image's own buffer, so the wrapped image is only valid
    // while that Image lives.
    EXPECT_EQ(wrapped.constBits(), reinterpret_cast<const uchar*>(image.pixels.data()));
    EXPECT_EQ(wrapped.pixel(0, 0), 0xFF102030u);
    EXPECT_EQ(wrapped.pixel(2, 1), 0xFFFF00FFu);
    image.setPixel(0, 0, 0xFF445566); // the next frame composed into the same buffer
    EXPECT_EQ(wrapped.pixel(0, 0), 0xFF445566u);
    EXPECT_TRUE(wrapImage(Image()).isNull());
}

// Alpha is dropped, so half-transparent magenta still matches the opaque mask colour 0xFFFF00FF.
TEST(QtImage, ConvertsAnyFormatToOpaquePixels) {
    QImage argb(2, 1, QImage::Format_ARGB32);
    argb.setPixel(0, 0, 0x80FF00FFu); // half transparent magenta is still the mask colour
    argb.setPixel(1, 0, 0xFF123456u);
    EXPECT_EQ(toImage(argb).pixels, (std::vector<std::uint32_t>{0xFFFF00FF, 0xFF123456}));

    QImage rgb888(2, 2, QImage::Format_RGB888);
    rgb888.fill(QColor(255, 0, 255));
    rgb888.setPixelColor(1, 1, QColor(1, 2, 3));
    const Image converted = toImage(rgb888);
    EXPECT_EQ(converted.width, 2);
    EXPECT_EQ(converted.height, 2);
    EXPECT_EQ(converted.pixels, (std::vector<std::uint32_t>{0xFFFF00FF, 0xFFFF00FF, 0xFFFF00FF, 0xFF010203}));
    EXPECT_TRUE(toImage(QImage()).isNull());
}

// The std::string bytes are read as Latin-1, so the byte \xE9 reaches the lookup as the single
// character e-acute.
TEST(QtPictureSource, LooksPicturesUpByLatin1Name) {
    QString asked;
    QImagePictureSource source([&](const QString& name) {
        asked = name;
        if (name != QStringLiteral("imgmouth\xE9")) return QImage();
        QImage image(4, 3, QImage::Format_RGB32);
        image.fill(0xFF00FF00u);
        return image;
    });
    const Image found = source.picture("imgmouth\xE9");
    EXPECT_EQ(asked, QStringLiteral("imgmouth\xE9"));
    EXPECT_EQ(found, Image(4, 3, 0xFF00FF00));
    EXPECT_TRUE(source.picture("imgmouth7").isNull());
}

TEST(QtCharacterWindow, LayoutViewAndZOrder) {
    app();
    QWidget window;
    auto* picture = new QLabel(&window);
    auto* caption = new QLabel(&window);
    picture->hide();

    // A hidden placement hides the picture label.
    Placement hidden;
    hidden.visible = false;
    applyLayout(*picture, *caption, hidden);
    EXPECT_TRUE(picture->isHidden());

    Placement placed;
    placed.visible = true;
    placed.pictureWidthPx = 315;
    placed.pictureHeightPx = 225;
    placed.caption = {0, 225, 315, CaptionHeightPx};
    // The picture fills the top 315 x 225 pixels, and the caption sits below it at its fixed
    // height of 17.
    applyLayout(*picture, *caption, placed);
    EXPECT_FALSE(picture->isHidden());
    EXPECT_EQ(picture->geometry(), QRect(0, 0, 315, 225));
    EXPECT_EQ(caption->geometry(), QRect(0, 225, 315, 17));

    // innerWidthPx reports whatever the supplied function returns.
    LabelCharacterView view(*picture, *caption, [] { return 316.0; });
    EXPECT_EQ(view.innerWidthPx(), 316.0);
    Image frame(2, 2, 0xFF0000FF);
    view.showFrame(frame);
    EXPECT_EQ(picture->pixmap().toImage().pixel(1, 1), 0xFF0000FFu);
    EXPECT_EQ(picture->pixmap().devicePixelRatio(), 1.0);
    view.setDevicePixelRatio(2); // a frame drawn at twice its size takes the place of one at its own size
    view.showFrame(frame);
    EXPECT_EQ(picture->pixmap().devicePixelRatio(), 2.0);
    // A 2 x 2 frame at ratio 2 covers a 1 x 1 area in device-independent units.
    EXPECT_EQ(picture->pixmap().deviceIndependentSize(), QSizeF(1, 1));
    // The caption text arrives as UTF-8 and is shown decoded.
    view.showCaption("h\xC3\xA9llo");
    EXPECT_EQ(caption->text(), QStringLiteral("h\xE9llo"));

    // Kept on top only while shown; the window's flags are left alone, so it is never re-created.
    const Qt::WindowFlags flags = window.windowFlags();
    // OnTop before the window is shown does nothing, Unchanged keeps the current state and
    // Ordinary ends it. Throughout, the window stays visible and its flags stay unchanged.
    KeepOnTop keepOnTop(window);
    keepOnTop.apply(ZOrder::OnTop);
    EXPECT_FALSE(keepOnTop.keeping());
    window.show();
    keepOnTop.apply(ZOrder::OnTop);
    EXPECT_TRUE(keepOnTop.keeping());
    keepOnTop.apply(ZOrder::Unchanged);
    EXPECT_TRUE(keepOnTop.keeping());
    keepOnTop.apply(ZOrder::Ordinary);
    EXPECT_FALSE(keepOnTop.keeping());
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.windowFlags(), flags);
}

TEST(QtScreen, MetricsOfThePrimaryScreen) {
    app();
    QtScreenMetrics screen;
    const ScreenMetrics metrics = screen.screenMetrics();
    EXPECT_GT(metrics.widthPx, 0);
    EXPECT_GT(metrics.heightPx, 0);
    QtCursorSource cursor;
    ScreenPoint pos{-99999, -99999};
    // The sentinel checks that the cursor query really wrote a position.
    EXPECT_TRUE(cursor.GetCursorPos(pos));
    EXPECT_NE(pos, (ScreenPoint{-99999, -99999}));
}

} // namespace
} // namespace quorp::animation::qt
