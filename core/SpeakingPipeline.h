#pragma once
#include "core/ErrorLog.h"
#include "core/ProgramState.h"
#include "core/random/Random.h"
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
    virtual void hideCharacter() = 0;
    // Shows the window at the top-left corner in the small size, focused, with the sick picture.
    virtual void showVoiceError() = 0;
    virtual void showAndRepaint() = 0;
};

// A text shaped for the configured voice, with the flags it is spoken with.
struct ShapedText {
    std::string text;
    int flags = 0;
};

enum class PitchForm {
    Bare,                       // "1", "-3": what Speak writes
    LeadingBlankWhenNonNegative // " 1", "-3": the greeting, the goodbye, the Say it and psychic paths
};
std::string PitchText(int pitch, PitchForm form);

// Replaces every "..." by ". ", then every "#" by "number ".
std::string RewriteForSpeech(std::string text);

// What becomes of markup in a text for a voice that is not trusted with it.
enum class OtherVoiceTags { Strip, Keep };

// Every utterance goes through here: rewriting, voice selection, cutting in, shaping, the error log.
class SpeakingPipeline {
public:
    SpeakingPipeline(ProgramState& mod, speech::VoiceEngine& voice, CharacterWindow& window,
                     const platform::Clock& clock, Random& random);

    // The general entry: rewrites, selects and configures the voice, cuts in (or drops the text when it
    // may not), shapes and starts the text, and returns at once. Markup in the text that the engine cannot
    // follow is read as text or dropped, never an error. When the engine fails, the error is logged and the
    // sick picture shown; the next text is tried all the same, and one that is taken takes the picture down.
    void Speak(const std::string& text);
    // Speak for the markup editor's texts: markup the engine cannot follow is an error, logged with the
    // sick picture like any other.
    void SpeakMarkup(const std::string& text);
    // The Say it window's entry: cuts in, says the rewritten text as it is and returns when it has been
    // said; reports nothing. Then gives the focus back to the Say it window (focusSayIt), failure or not.
    void SpeakForSayIt(const std::string& text, const std::function<void()>& focusSayIt);
    // A random phrase not said lately.
    void RandSay();

    // Cuts into whatever is being said and starts the text shaped as the greeting, the goodbye, the Say it
    // and psychic paths shape it (the pitch written with its blank), with the engine's voice, rate and
    // volume as they are. Raises the engine's error.
    void SpeakShaped(const std::string& text, OtherVoiceTags tags);
    // SpeakShaped, then shows the window and waits, letting events run, until the text has been said.
    void SayAndWait(const std::string& text, OtherVoiceTags tags);
    // Speech has failed outside Speak (start-up's greeting): log the error and show the sick picture; every
    // Speak then keeps showing it until RetryVoice succeeds.
    void ReportFailure(const PendingError& error);
    // The click on the character: leaves the failed state and tries the voice again with an empty text. When
    // the engine takes it, the sick picture goes, whether or not the voice raises a stream to end.
    void RetryVoice();
    // Start-up: the next random phrase is remembered at the first position (those said before stay).
    void RestartRecentPhrases() { RecentIndex = 1; }

    // Shaped for the voice as the greeting, the goodbye and the Say it path do it (pitch with its blank).
    ShapedText ShapeWithBlankPitch(const std::string& text, bool stripTagsForOtherVoices) const;

    // Called with a ">" removed by StripTags (the network progress bar counts it).
    std::function<void()> onStrayCloser;

private:
    ShapedText shape(const std::string& text, PitchForm form, bool stripTagsForOtherVoices) const;
    void speak(const std::string& text, int markupFlags);
    void errorBranch(const PendingError& error);

    std::array<std::string, 100> RecentPhrases; // positions 1..100 are [0..99]
    int RecentIndex = 1;

    ProgramState& mod_;
    speech::VoiceEngine& voice_;
    CharacterWindow& window_;
    const platform::Clock& clock_;
    Random& random_;
};

} // namespace quorp::core
