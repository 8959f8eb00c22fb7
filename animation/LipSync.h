#pragma once
#include "animation/FrameSet.h"
#include "animation/Image.h"
#include "animation/Placement.h"
#include "settings/Settings.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quorp::animation {

struct ScreenPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool operator==(const ScreenPoint&) const = default;
};

// The mouse pointer's position in screen pixels.
class CursorSource {
public:
    virtual ~CursorSource() = default;
    // False when the position cannot be had; `pos` is then left as it was.
    virtual bool GetCursorPos(ScreenPoint& pos) = 0;
};

// The character window as the lip sync drives it.
class CharacterView {
public:
    virtual ~CharacterView() = default;
    // Puts `frame` into the picture box at its top-left corner, unscaled. The frame's pixels stay valid
    // (and unchanged) until the next call.
    virtual void showFrame(const Image& frame) = 0;
    // The window's inner width in pixels, as it is now (0 while the window is hidden).
    virtual double innerWidthPx() const = 0;
    // The caption label's text.
    virtual void showCaption(const std::string& text) = 0;
};

// What the lip sync reads of the voice engine.
class SpeechStatus {
public:
    virtual ~SpeechStatus() = default;
    virtual bool Purging() const = 0;
    // The text being spoken, markup included, as it was handed to the engine.
    virtual const std::string& SpokenText() const = 0;
};

// The frame entry a viseme shows: silence (0) shows entry 12, viseme 1 entry 2, any other its own number.
int VisemeEntry(int visemeId);

// The eye overlay that overrides the gaze for entry `entry`: "QUORPEYENARROW" when entry mod 6 is 4,
// "QUORPEYECLOSED" when it is 5, nothing otherwise.
std::optional<std::string_view> BlinkKey(int entry);

// The gaze overlay for the pointer at `mouse`, the window's pixel edges and its inner width `sw`
// (centre = WinLeftPx + sw / 2); nothing when no rule holds (FollowMouse neither "ON" nor "OFF" and the
// pointer not left of the centre), in which case the picture stays as it is.
std::optional<std::string_view> GazeKey(const std::string& followMouse, ScreenPoint mouse,
                                        const PixelEdges& edges, double sw);

// The caption for a word: `length` bytes of the UTF-8 `spokenText` from the 0-based byte `position` (as the
// engine's word events give them), with the letters of ASCII and Latin-1 in lower case. What lies beyond
// the text's end is not there; a negative position or length gives nothing.
std::optional<std::string> CaptionOf(const std::string& spokenText, int position, int length);

// The four speech event handlers that animate the character: the mouth follows the visemes, the eyes
// blink on some of them and glance at the pointer, the first viseme of an utterance that is not silence
// places the window (so silence alone shows nothing),
// the end of the stream hides it, and words fill the caption. Frames are composed into one buffer that is
// allocated with the first frame, so speaking costs no allocation.
class LipSync {
public:
    struct Ports {
        CursorSource& cursor;
        CharacterView& view;
        const SpeechStatus& speech;
        std::function<void()> placeCharacter; // PlaceCharacter, applied to the window
        std::function<void()> hideCharacter;  // HideCharacter
    };

    // `edges` are the window's pixel edges kept by the placement (CharacterPlacement::edges()).
    LipSync(const settings::Settings& settings, const FrameSet& frames, const PixelEdges& edges, Ports ports);

    void StartStream();
    void Viseme(int CurrentVisemeId);
    void Word(int CharacterPosition, int Length);
    void EndStream();

    bool StreamStarted() const { return streamStarted_; }
    ScreenPoint MousePos() const { return mousePos_; }
    // The frame last composed.
    const Image& frame() const { return frame_; }

private:
    bool show(int entry, std::string_view overlayKey);

    const settings::Settings& settings_;
    const FrameSet& frames_;
    const PixelEdges& edges_;
    Ports ports_;
    bool streamStarted_ = false;
    ScreenPoint mousePos_;
    Image frame_;
};

} // namespace quorp::animation
