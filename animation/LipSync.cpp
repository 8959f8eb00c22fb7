#include "animation/LipSync.h"

#include "text/IncomingText.h"

namespace quorp::animation {

int VisemeEntry(int visemeId) {
    if (visemeId == 0) return 12;
    if (visemeId == 1) return 2;
    return visemeId;
}

std::optional<std::string_view> BlinkKey(int entry) {
    switch (entry % 6) {
    case 4:
        return KeyEyeNarrow;
    case 5:
        return KeyEyeClosed;
    default:
        return std::nullopt;
    }
}

std::optional<std::string_view> GazeKey(const std::string& followMouse, ScreenPoint mouse,
                                        const PixelEdges& edges, double sw) {
    const bool on = followMouse == "ON";
    const bool off = followMouse == "OFF";
    const double centre = static_cast<double>(edges.WinLeftPx) + sw / 2;
    const double x = mouse.x;
    const double y = mouse.y;
    if (on && x > centre && y > edges.WinBottomPx) return KeyLookDown;
    if (off || x < centre) return KeyLookLeft;
    if (on && y < edges.WinTopPx + sw / 4 && x > centre) return KeyLookUp;
    if (on) return KeyFull;
    return std::nullopt;
}

std::optional<std::string> CaptionOf(const std::string& spokenText, int position, int length) {
    if (position < 0 || length < 0) return std::nullopt;
    const auto start = static_cast<std::size_t>(position);
    if (start >= spokenText.size()) return std::string();
    return text::LowerLatin1Letters(
        std::string_view(spokenText).substr(start, static_cast<std::size_t>(length)));
}

LipSync::LipSync(const settings::Settings& settings, const FrameSet& frames, const PixelEdges& edges,
                 Ports ports)
    : settings_(settings), frames_(frames), edges_(edges), ports_(std::move(ports)) {}

void LipSync::StartStream() {
    streamStarted_ = false;
}

bool LipSync::show(int entry, std::string_view overlayKey) {
    if (!frames_.ComposeFrame(entry, overlayKey, frame_)) return false;
    ports_.view.showFrame(frame_);
    return true;
}

// One frame per viseme. The mouth is frame entry v; the overlay carries face and eyes. ZANDO has no eye
// frames, and its mouth pictures are whole portraits: laying its full face over them would hide every
// mouth, so the portrait of the mouth is shown by itself. Otherwise the eyes narrow or close on some sounds
// (the blink) and follow the pointer on the others. A step that cannot be done (a missing frame, a failed
// pointer query) is skipped and the picture keeps what it had. The first viseme of an utterance that is not
// silence then places the window, unless the engine is being purged: an utterance with nothing to say
// (an empty text raises silence only) never shows the character.
void LipSync::Viseme(int CurrentVisemeId) {
    const int v = VisemeEntry(CurrentVisemeId);
    if (settings_.Style == "ZANDO") {
        show(v, {});
    } else {
        ports_.cursor.GetCursorPos(mousePos_);
        const std::optional<std::string_view> gaze =
            GazeKey(settings_.FollowMouse, mousePos_, edges_, ports_.view.innerWidthPx());
        if (gaze) {
            const std::optional<std::string_view> blink = BlinkKey(v);
            if (!(blink && show(v, *blink))) show(v, *gaze);
        }
    }
    if (!streamStarted_ && CurrentVisemeId != 0) {
        streamStarted_ = true;
        if (!ports_.speech.Purging() && ports_.placeCharacter) ports_.placeCharacter();
    }
}

void LipSync::Word(int CharacterPosition, int Length) {
    if (!settings::Settings::isOn(settings_.CaptionOn)) return;
    if (std::optional<std::string> caption = CaptionOf(ports_.speech.SpokenText(), CharacterPosition, Length))
        ports_.view.showCaption(*caption);
}

void LipSync::EndStream() {
    if (ports_.hideCharacter) ports_.hideCharacter();
}

} // namespace quorp::animation
