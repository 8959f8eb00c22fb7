/*
 * Declares the animator that turns the speech engine's events into the character's pictures and
 * window movement, passing stream, word and viseme events to the lip sync. The window, voice
 * engine, settings and picture source are held by reference and must outlive it.
 */
#pragma once
#include "animation/FrameSet.h"
#include "animation/LipSync.h"
#include "animation/Placement.h"
#include "animation/qt/QtAnimation.h"
#include "core/random/Random.h"
#include "platform/SpeechEngine.h"
#include "speech/VoiceEngine.h"

#include <memory>

namespace quorp::core {

class frmQuorpMain;

// The character on screen: the current style's frames, the lip sync and eyes driven by the engine's
// events, and the window's placement for each utterance.
class CharacterAnimator final : public platform::SpeechEvents, private animation::SpeechStatus {
public:
    CharacterAnimator(frmQuorpMain& window, const speech::VoiceEngine& voice,
                      const settings::Settings& settings, Random& random, animation::PictureSource& pictures);

    void LoadFrames();
    void setBackColor(std::uint32_t colour) { frames_.setBackColor(colour); }
    const animation::FrameSet& frames() const { return frames_; }
    // PlaceCharacter applied to the window.
    void PlaceCharacter();

    void onStartStream() override { lipSync_.StartStream(); }
    void onWord(int characterPosition, int length) override { lipSync_.Word(characterPosition, length); }
    // Phonemes play no part in the animation.
    void onPhoneme(int) override {}
    void onViseme(int visemeId) override { lipSync_.Viseme(visemeId); }
    void onEndStream() override { lipSync_.EndStream(); }

private:
    // These answer the lip sync's questions from the voice engine; the base is private, so only
    // the lip sync, handed *this, reaches them.
    bool Purging() const override { return voice_.Purging(); }
    const std::string& SpokenText() const override { return voice_.SpokenText(); }

    frmQuorpMain& window_;
    const speech::VoiceEngine& voice_;
    const settings::Settings& settings_;
    animation::PictureSource& pictures_;
    animation::FrameSet frames_;
    animation::qt::QtCursorSource cursor_;
    animation::qt::QtScreenMetrics screen_;
    animation::CharacterPlacement placement_;
    animation::qt::KeepOnTop keepOnTop_;
    std::unique_ptr<animation::qt::LabelCharacterView> view_;
    // This is built last because its constructor is given frames_, placement_'s edges, cursor_ and
    // *view_, and members are initialized in declaration order, so those must stay declared above
    // it.
    animation::LipSync lipSync_;
};

} // namespace quorp::core
