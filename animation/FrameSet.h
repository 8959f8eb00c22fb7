#pragma once
#include "animation/Image.h"
#include "animation/PictureSource.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorp::animation {

// Keys of the frame set's keyed entries.
inline constexpr std::string_view KeyFull = "QUORPFULL";
inline constexpr std::string_view KeyEyeClosed = "QUORPEYECLOSED";
inline constexpr std::string_view KeyEyeNarrow = "QUORPEYENARROW";
inline constexpr std::string_view KeyLookLeft = "QUORPLOOKLEFT";
inline constexpr std::string_view KeyLookDown = "QUORPLOOKDOWN";
inline constexpr std::string_view KeyLookUp = "QUORPLOOKUP";

// The current art style's frames: pictures numbered from 1 in the order they were added, some with a
// unique text key. Entry 1 is the full face ("QUORPFULL"), entries 2..22 the mouths by viseme number,
// entries 23..27 the eye and gaze overlays. All entries share one size: the first picture added sets it,
// and a later picture of another size is cut to it or padded with the mask colour.
//
// The set holds its own pictures (entries that show the same picture share one copy), so the art
// catalogue can be let go once the set is built. Between rebuilds it is read-only.
class FrameSet {
public:
    // Empties the set and frees its pictures. The background colour stays.
    void clear();

    // Adds the next entry and returns its number. A null picture still takes its number, but lookups of
    // that entry find nothing. Throws std::invalid_argument for a key that is already taken.
    int add(std::shared_ptr<const Image> picture, std::string key = {});
    int add(Image picture, std::string key = {});

    int count() const { return static_cast<int>(entries_.size()); }
    bool empty() const { return entries_.empty(); }
    // The picture of entry `index` (1-based), or nullptr when there is none.
    const Image* frame(int index) const;
    // The picture of the entry with this key (exact comparison), or nullptr when there is none.
    const Image* frame(std::string_view key) const;
    std::optional<int> indexOf(std::string_view key) const;
    // The key of entry `index`, empty for an unkeyed or missing entry.
    std::string_view keyOf(int index) const;

    int frameWidth() const { return width_; }
    int frameHeight() const { return height_; }

    // The mask colour, magenta, the same for every style.
    static constexpr std::uint32_t maskColour() { return MaskRgb; }
    // BackColorValue: the colour number (red + 256 x green + 65536 x blue) that fills the base frame's
    // mask-coloured pixels.
    void setBackColor(std::uint32_t colourValue) { backArgb_ = argbOfColourValue(colourValue); }
    std::uint32_t backColorArgb() const { return backArgb_; }

    // Draws entry `baseIndex` with its mask pixels filled with the background colour and over it the
    // entry keyed `overlayKey`, whose mask pixels are transparent, into `out` (frame size, every pixel
    // opaque). `out` is resized only when its size differs, so a reused buffer costs no allocation.
    // An empty `overlayKey` draws the base alone. Returns false, leaving `out` untouched, when either
    // entry is missing.
    bool ComposeFrame(int baseIndex, std::string_view overlayKey, Image& out) const;

private:
    struct Entry {
        std::shared_ptr<const Image> picture;
        std::string key;
    };
    std::shared_ptr<const Image> fitted(std::shared_ptr<const Image> picture);

    std::vector<Entry> entries_;
    int width_ = 0;
    int height_ = 0;
    std::uint32_t backArgb_ = 0xFFFFFFFF;
};

// LoadFrames: rebuilds `frames` for the art style `style` (the Style setting) from `art`. The style's row
// is chosen by exact comparison with ZANDO, BIG, NEWQUORP, PSYCHEDELIC, GRADIENT, GIRL, BW in this order;
// any other key (lower-case "normal" too) gets the NORMAL art. 27 entries, 22 for ZANDO (no eye frames).
// Each picture is asked of `art` once.
void LoadFrames(FrameSet& frames, const std::string& style, PictureSource& art);

// LoadMouthFrames: appends entries 2..22, the mouth frames by viseme number, for `style`. The mouth
// pictures are chosen by comparison with BIG, ZANDO, NEWQUORP, GIRL, BW in this order, NORMAL's
// otherwise (so PSYCHEDELIC and GRADIENT share them). Called by LoadFrames.
void LoadMouthFrames(FrameSet& frames, const std::string& style, PictureSource& art);

// The mouth picture (1..6) that entry `entry` (2..22) shows; 0 for any other entry.
int MouthPictureOfEntry(int entry);

} // namespace quorp::animation
