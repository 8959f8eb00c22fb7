/*
 * Stores the frames of one art style, gives them a common size, finds them by number or key and
 * composes a base frame with an overlay. LoadFrames clears the set, picks the style's row, and
 * fetches each picture through an ArtLoader that caches by name. It then adds the full face first,
 * the 21 mouths next and the eye overlays last, which fixes the entry numbers that ComposeFrame
 * and the mouth lookups rely on.
 */
#include "animation/FrameSet.h"

#include <algorithm>
#include <array>
#include <map>
#include <stdexcept>

namespace quorp::animation {

// shrink_to_fit releases memory, and the zeroed size lets the next first picture set the frame
// size anew. The background colour is kept.
void FrameSet::clear() {
    entries_.clear();
    entries_.shrink_to_fit();
    width_ = 0;
    height_ = 0;
}

// A null or empty picture stays null, and sets no size. The first real picture fixes the size; any
// other is cut or padded. For example, in a 100 x 80 set a 120 x 60 picture keeps 100 columns of
// its 60 rows, and rows 60 to 79 remain opaque mask.
std::shared_ptr<const Image> FrameSet::fitted(std::shared_ptr<const Image> picture) {
    if (!picture || picture->isNull()) return nullptr;
    if (width_ == 0) {
        width_ = picture->width;
        height_ = picture->height;
    }
    // A picture of the right size is shared as it is, not copied.
    if (picture->width == width_ && picture->height == height_) return picture;
    auto fit = std::make_shared<Image>(width_, height_, 0xFF000000u | MaskRgb);
    const int columns = std::min(width_, picture->width);
    const int rows = std::min(height_, picture->height);
    for (int y = 0; y < rows; ++y)
        std::copy_n(picture->pixels.begin() + static_cast<std::ptrdiff_t>(y) * picture->width, columns,
                    fit->pixels.begin() + static_cast<std::ptrdiff_t>(y) * width_);
    return fit;
}

int FrameSet::add(std::shared_ptr<const Image> picture, std::string key) {
    // Unkeyed entries skip the check. The throw happens before anything is added, so the set is
    // unchanged.
    if (!key.empty() && indexOf(key)) throw std::invalid_argument("frame key already in use: " + key);
    entries_.push_back(Entry{fitted(std::move(picture)), std::move(key)});
    // After the push, count is the new entry's 1-based number.
    return count();
}

int FrameSet::add(Image picture, std::string key) {
    return add(std::make_shared<const Image>(std::move(picture)), std::move(key));
}

const Image* FrameSet::frame(int index) const {
    // Index 0, negatives and numbers beyond the end give nullptr, and so does an entry whose
    // picture is null.
    if (index < 1 || index > count()) return nullptr;
    return entries_[static_cast<std::size_t>(index - 1)].picture.get();
}

const Image* FrameSet::frame(std::string_view key) const {
    const std::optional<int> index = indexOf(key);
    return index ? frame(*index) : nullptr;
}

std::optional<int> FrameSet::indexOf(std::string_view key) const {
    // An empty key never matches, so unkeyed entries are reachable only by number.
    if (key.empty()) return std::nullopt;
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].key == key) return static_cast<int>(i + 1);
    return std::nullopt;
}

std::string_view FrameSet::keyOf(int index) const {
    if (index < 1 || index > count()) return {};
    return entries_[static_cast<std::size_t>(index - 1)].key;
}

bool FrameSet::ComposeFrame(int baseIndex, std::string_view overlayKey, Image& out) const {
    const Image* base = frame(baseIndex);
    const Image* overlay = overlayKey.empty() ? nullptr : frame(overlayKey);
    // A named but missing overlay fails; only an empty key means base alone.
    if (base == nullptr || (overlay == nullptr && !overlayKey.empty())) return false;

    // Every stored picture has the frame size, so the overlay's pixel count equals the base's.
    const std::size_t size = base->pixels.size();
    if (out.width != width_ || out.height != height_ || out.pixels.size() != size) {
        out.width = width_;
        out.height = height_;
        out.pixels.resize(size);
    }
    // Every picture has the frame size, so one pass over the pixels does it: the base's mask pixels take
    // the background colour, then each overlay pixel that is not the mask colour covers the base.
    const std::uint32_t back = backArgb_;
    const std::uint32_t* under = base->pixels.data();
    std::uint32_t* target = out.pixels.data();
    if (overlay == nullptr) {
        for (std::size_t i = 0; i < size; ++i) {
            const std::uint32_t u = under[i];
            // Subtracting the bool from 0 gives 0xFFFFFFFF for a mask pixel and 0 otherwise. Mask
            // pixels therefore take back, and others keep u.
            const std::uint32_t underIsMask = 0u - static_cast<std::uint32_t>(isMask(u));
            target[i] = (u & ~underIsMask) | (back & underIsMask) | 0xFF000000u;
        }
        return true;
    }
    const std::uint32_t* over = overlay->pixels.data();
    // Selection by bit masks rather than branches: the mask pixels come in no predictable order.
    for (std::size_t i = 0; i < size; ++i) {
        const std::uint32_t u = under[i];
        const std::uint32_t o = over[i];
        const std::uint32_t underIsMask = 0u - static_cast<std::uint32_t>(isMask(u));
        const std::uint32_t overIsMask = 0u - static_cast<std::uint32_t>(isMask(o));
        const std::uint32_t b = (u & ~underIsMask) | (back & underIsMask);
        // An overlay mask pixel lets b (base or background) through; any other overlay pixel
        // replaces it. Alpha is forced opaque.
        target[i] = (o & ~overIsMask) | (b & overIsMask) | 0xFF000000u;
    }
    return true;
}

namespace {

// Mouth picture (1..6) of entries 2..22.
constexpr std::array<int, 21> MouthTable = {2, 3, 2, 3, 5, 3, 3, 3, 2, 2, 1, 3, 6, 5, 5, 6, 4, 5, 2, 4, 3};

// One row per style. LoadFrames tests only eyes[0] to tell whether the row has eye pictures.
struct StyleRow {
    const char* key; // nullptr: the NORMAL row, for every key not listed
    const char* full;
    std::array<const char*, 5> eyes; // closed, narrow, left, down, up; nullptr for ZANDO
};

// In the order the style key is tested.
constexpr std::array<StyleRow, 8> StyleRows = {{
    {"ZANDO", "imgzando1", {nullptr, nullptr, nullptr, nullptr, nullptr}},
    {"BIG", "bigquorpfull", {"bigeyesclosed", "bigeyesnarrow", "biglookleft", "biglookdown", "biglookup"}},
    {"NEWQUORP",
     "newquorpfull",
     {"newquorpeyesclosed", "newquorpeyesnarrow", "newquorplookleft", "newquorplookdown", "newquorplookup"}},
    {"PSYCHEDELIC",
     "psyquorpfull",
     {"psyeyesclosed", "psyeyesnarrow", "psylookleft", "psylookdown", "psylookup"}},
    {"GRADIENT",
     "gradientquorpfull",
     {"gradienteyesclosed", "gradienteyesnarrow", "gradientlookleft", "gradientlookdown", "gradientlookup"}},
    {"GIRL",
     "girlquorpfull",
     {"girleyesclosed", "girleyesnarrow", "girllookleft", "girllookdown", "girllookup"}},
    {"BW", "bwquorpfull", {"bweyesclosed", "bweyesnarrow", "bwlookleft", "bwlookdown", "bwlookup"}},
    {nullptr, "imgquorpfull", {"imgeyesclosed", "imgeyesnarrow", "imglookleft", "imglookdown", "imglookup"}},
}};

struct MouthRow {
    const char* key; // nullptr: NORMAL's mouths, for every key not listed
    const char* prefix;
};

// In the order the style key is tested for the mouths.
constexpr std::array<MouthRow, 6> MouthRows = {{
    {"BIG", "bigmouth"},
    {"ZANDO", "imgzando"},
    {"NEWQUORP", "newquorpmouth"},
    {"GIRL", "girlmouth"},
    {"BW", "bwmouth"},
    {nullptr, "imgmouth"},
}};

// Returns the first row whose key matches or is null. Both tables end with a null key, so
// lower-case "normal" falls to that last row.
template <typename Row, std::size_t N>
const Row& rowOf(const std::array<Row, N>& rows, const std::string& style) {
    for (const Row& row : rows)
        if (row.key == nullptr || style == row.key) return row;
    return rows.back();
}

// The order matches the eyes array in StyleRow, so eyes[i] gets EyeKeys[i].
constexpr std::array<std::string_view, 5> EyeKeys = {KeyEyeClosed, KeyEyeNarrow, KeyLookLeft, KeyLookDown,
                                                     KeyLookUp};

// Asks the catalogue for each picture once while a set is built.
class ArtLoader {
public:
    explicit ArtLoader(PictureSource& art) : art_(art) {}
    // try_emplace inserts an empty slot, and the picture is fetched only when the slot is new.
    // Repeated names return the same shared_ptr, so the 21 mouth entries load just six pictures.
    std::shared_ptr<const Image> operator()(const std::string& name) {
        auto [found, added] = pictures_.try_emplace(name);
        if (added) found->second = std::make_shared<const Image>(art_.picture(name));
        return found->second;
    }

private:
    PictureSource& art_;
    std::map<std::string, std::shared_ptr<const Image>> pictures_;
};

// The mouth entries carry no key. They land at 2..22 only when the set holds exactly one entry
// beforehand.
void addMouthFrames(FrameSet& frames, const std::string& style, ArtLoader& load) {
    const std::string prefix = rowOf(MouthRows, style).prefix;
    for (int mouth : MouthTable)
        frames.add(load(prefix + std::to_string(mouth)));
}

} // namespace

// The entry is offset by 2 into MouthTable. Entry 12, the silence entry, gives index 10, which is
// mouth 1.
int MouthPictureOfEntry(int entry) {
    if (entry < 2 || entry > 22) return 0;
    return MouthTable[static_cast<std::size_t>(entry - 2)];
}

// This uses its own ArtLoader and does not clear the set; it appends after whatever entries are
// already there.
void LoadMouthFrames(FrameSet& frames, const std::string& style, PictureSource& art) {
    ArtLoader load(art);
    addMouthFrames(frames, style, load);
}

void LoadFrames(FrameSet& frames, const std::string& style, PictureSource& art) {
    // Clearing first lets the full face added next set the frame size. The background colour
    // survives.
    frames.clear();
    const StyleRow& row = rowOf(StyleRows, style);
    ArtLoader load(art);
    frames.add(load(row.full), std::string(KeyFull));
    addMouthFrames(frames, style, load);
    // The row with null eyes stops at 22 entries; the others add the five keyed overlays as
    // entries 23..27.
    if (row.eyes[0] != nullptr)
        for (std::size_t i = 0; i < EyeKeys.size(); ++i)
            frames.add(load(row.eyes[i]), std::string(EyeKeys[i]));
}

} // namespace quorp::animation
