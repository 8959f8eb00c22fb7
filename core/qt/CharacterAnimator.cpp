#include "core/qt/CharacterAnimator.h"

#include "core/qt/frmQuorpMain.h"

namespace quorp::core {

CharacterAnimator::CharacterAnimator(frmQuorpMain& window, const speech::VoiceEngine& voice,
                                     const settings::Settings& settings, Random& random,
                                     animation::PictureSource& pictures)
    : window_(window), voice_(voice), settings_(settings), pictures_(pictures),
      placement_(settings, screen_, [&random] { return random.next(); }), keepOnTop_(window),
      view_(std::make_unique<animation::qt::LabelCharacterView>(
          *window.picture(), *window.caption(),
          [&window] { return window.geometryTwips().width / animation::TwipsPerPixel; })),
      lipSync_(
          settings, frames_, placement_.edges(),
          {cursor_, *view_, *this, [this] { PlaceCharacter(); }, [&window] { window.hideCharacterAfterGrace(); }}) {}

void CharacterAnimator::LoadFrames() {
    animation::LoadFrames(frames_, settings_.Style, pictures_);
}

void CharacterAnimator::PlaceCharacter() {
    const animation::Placement placed = placement_.PlaceCharacter(window_.geometryTwips());
    window_.setGeometryTwips(placed.window);
    animation::qt::applyLayout(*window_.picture(), *window_.caption(), placed);
    keepOnTop_.apply(placed.zOrder);
}

} // namespace quorp::core
