#pragma once
#include "art/generator/Cartoon.h"

// The hidden portrait style: the character painted as a bust portrait, one complete picture per mouth.
namespace quorp::art::gen {

QImage portrait(Mouth mouth, QSize size);

} // namespace quorp::art::gen
