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

} // namespace quorp::animation
