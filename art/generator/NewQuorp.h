#pragma once
#include "art/generator/Cartoon.h"

// "New Quorp!": the character redrawn in a clean, modern manner for the large frames.
namespace quorp::art::gen {

QImage newQuorpFace(Eyes eyes, QSize size);
QImage newQuorpMouth(Mouth mouth, QSize size);

} // namespace quorp::art::gen
