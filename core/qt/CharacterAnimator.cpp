#include "core/qt/CharacterAnimator.h"

#include "core/qt/frmQuorpMain.h"

#include <QGuiApplication>
#include <QScreen>

namespace quorp::core {

CharacterAnimator::CharacterAnimator(frmQuorpMain& window, const speech::VoiceEngine& voice,
                                     const settings::Settings& settings, Random& random,
                                     animation::PictureSource& pictures)
    : window_(window), voice_(voice), settings_(settings), pictures_(pictures),
      placement_(settings, screen_, [&random] { return random.next(); }), keepOnTop_(window),
      view_(std::make_unique<animation::qt::LabelCharacterView>(
          *window.picture(), *window.caption(),
          [&window] { return window.geometryTwips().width / animation::TwipsPerPixel; })),
      lipSync_(settings, frames_, placement_.edges(),
               {cursor_, *view_, *this, [this] { PlaceCharacter(); },
                [&window] { window.hideCharacterAfterGrace(); }}) {}

// On a screen of more device pixels than pixels the frames drawn at twice their size are shown, pixel for
// pixel, rather than the small ones blown up; the sick picture likewise.
void CharacterAnimator::LoadFrames() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int scale = screen != nullptr && screen->devicePixelRatio() > 1 ? 2 : 1;
    animation::ScaledPictureSource art(pictures_, scale);
    animation::LoadFrames(frames_, settings_.Style, art);
    if (scale > 1 && frames_.frame(1) == nullptr) { // no fine pictures: the plain ones, scaled by the screen
        animation::LoadFrames(frames_, settings_.Style, pictures_);
        view_->setDevicePixelRatio(1);
        return;
    }
    view_->setDevicePixelRatio(scale);
    if (scale > 1) {
        const animation::Image sick = art.picture("imgvoiceerr");
        if (!sick.isNull()) {
            QImage picture = animation::qt::wrapImage(sick).copy();
            picture.setDevicePixelRatio(scale);
            window_.setSickPicture(picture);
        }
    }
}

void CharacterAnimator::PlaceCharacter() {
    const animation::Placement placed = placement_.PlaceCharacter(window_.geometryTwips());
    window_.setGeometryTwips(placed.window);
    animation::qt::applyLayout(*window_.picture(), *window_.caption(), placed);
    keepOnTop_.apply(placed.zOrder);
}

} // namespace quorp::core
