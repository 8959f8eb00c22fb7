#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace quorp::animation {

// A picture in memory: width x height pixels, row by row from the top-left corner, each pixel 0xAARRGGBB.
// The character's pictures are opaque (alpha 0xFF). An image of no pixels is the "null" image.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    Image() = default;
    Image(int width_, int height_, std::uint32_t fill = 0xFF000000)
        : width(width_ > 0 && height_ > 0 ? width_ : 0), height(width_ > 0 && height_ > 0 ? height_ : 0),
          pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill) {}

    bool isNull() const { return pixels.empty(); }
    std::uint32_t pixel(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    void setPixel(int x, int y, std::uint32_t argb) {
        pixels[static_cast<std::size_t>(y) * width + x] = argb;
    }

    bool operator==(const Image&) const = default;
};

// The mask colour: pure magenta. Where a frame has it, another frame shows through.
inline constexpr std::uint32_t MaskRgb = 0xFF00FF;

// True for a pixel of the mask colour, whatever its alpha byte.
constexpr bool isMask(std::uint32_t argb) {
    return (argb & 0x00FFFFFFu) == MaskRgb;
}

// The opaque pixel of a colour number as the settings keep it (red + 256 x green + 65536 x blue).
constexpr std::uint32_t argbOfColourValue(std::uint32_t colourValue) {
    const std::uint32_t red = colourValue & 0xFFu;
    const std::uint32_t green = (colourValue >> 8) & 0xFFu;
    const std::uint32_t blue = (colourValue >> 16) & 0xFFu;
    return 0xFF000000u | (red << 16) | (green << 8) | blue;
}

} // namespace quorp::animation
