#pragma once
#include "animation/Image.h"

#include <string>

namespace quorp::animation {

// The art catalogue as the frame set sees it: the pictures of every style by their names ("imgquorpfull",
// "bigmouth3", ...). It is asked only while a frame set is built.
class PictureSource {
public:
    virtual ~PictureSource() = default;
    // The picture with this name, or a null image when there is none.
    virtual Image picture(const std::string& name) = 0;
};

// The same catalogue's pictures drawn at `scale` times their size, for screens with that many device
// pixels to a pixel: the picture named "<name>@<scale>x"; a scale of 1 asks for the names as they are.
class ScaledPictureSource final : public PictureSource {
public:
    ScaledPictureSource(PictureSource& art, int scale) : art_(art), scale_(scale) {}
    Image picture(const std::string& name) override {
        return art_.picture(scale_ == 1 ? name : name + "@" + std::to_string(scale_) + "x");
    }
    int scale() const { return scale_; }

private:
    PictureSource& art_;
    int scale_;
};

} // namespace quorp::animation
