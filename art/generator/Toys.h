#pragma once
#include <QImage>

// The toys' pictures: the racing birds, the placing badges and the race track, and the oracle's backdrop.
// Every function draws at `scale` times the picture's own size.
namespace quorp::art::gen {

// Nine frames of a bird flapping its wings, side by side, each 110 x 54, on a transparent background;
// facing right (towards the turning point) or mirrored (flying back).
QImage birdSheet(bool facingRight, int scale = 1);
// A placing rosette (1, 2 or 3), 45 x 45, on a transparent background.
QImage placeBadge(int place, int scale = 1);
// The race track behind the birds, 630 x 392: five lanes of sky, the start and finish line, the turning
// posts. Opaque.
QImage raceTrack(int scale = 1);
// The oracle's window backdrop, 480 x 400: a night sky and a glowing crystal ball. Opaque.
QImage psychicBackdrop(int scale = 1);

} // namespace quorp::art::gen
