#pragma once
#include "core/ErrorLog.h"
#include "core/QuorpMod.h"
#include "core/Random.h"
#include "platform/Clock.h"
#include "speech/VoiceEngine.h"

#include <array>
#include <functional>
#include <string>

namespace quorp::core {

// What the speaking pipeline needs of the character's window.
class CharacterWindow {
public:
    virtual ~CharacterWindow() = default;
    virtual void clearCaption() = 0;
    // Shows the window at the top-left corner in the small size, focused, with the sick picture.
    virtual void showVoiceError() = 0;
    virtual void showAndRepaint() = 0;
    virtual void focusSayItWindow() = 0;
};

// A text shaped for the configured voice, with the flags it is spoken with.
struct ShapedText {
    std::string text;
    int flags = 0;
};

enum class PitchForm {
    Bare,              // "1", "-3": what Speak writes
    LeadingBlankWhenNonNegative // " 1", "-3": the greeting, the goodbye, the Say it and psychic paths
};
std::string PitchText(int pitch, PitchForm form);

// Replaces every "..." by ". ", then every "#" by "number ".
std::string RewriteForSpeech(std::string text);

// Removes markup tags; stops as soon as no "<" or no ">" is left. `onStrayCloser` runs each time a ">" that
// stands before the first "<" is removed.
std::string StripTags(std::string text, const std::function<void()>& onStrayCloser = {});

// Every utterance goes through here: rewriting, voice selection, cutting in, shaping, the error log.
class SpeakingPipeline {
public:
    SpeakingPipeline(QuorpMod& mod, speech::VoiceEngine& voice, CharacterWindow& window,
                     const platform::Clock& clock, Random& random);

    void Speak(const std::string& text);
    void SAYIT(const std::string& text);
    void RandSay();

    // Shaped for the voice as the greeting, the goodbye and the Say it path do it (pitch with its blank).
    ShapedText ShapeWithBlankPitch(const std::string& text, bool stripTagsForOtherVoices) const;

    // Called with a ">" removed by StripTags (the network progress bar counts it).
    std::function<void()> onStrayCloser;

    // The error that the next error branch logs when nothing failed inside Speak itself (start-up leaves
    // its failure here before it calls Speak with the empty text).
    PendingError pendingError;

    std::array<std::string, 100> RecentPhrases; // positions 1..100 are [0..99]
    int RecentIndex = 1;

private:
    ShapedText shape(const std::string& text, PitchForm form, bool stripTagsForOtherVoices) const;
    void errorBranch(const PendingError& error);

    QuorpMod& mod_;
    speech::VoiceEngine& voice_;
    CharacterWindow& window_;
    const platform::Clock& clock_;
    Random& random_;
};

} // namespace quorp::core
