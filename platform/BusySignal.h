#pragma once

namespace quorp::platform {

// One sign from the desktop that the user is busy, so that the character should not start talking by
// itself: a full-screen window in front, a microphone being recorded, the desktop's notifications held
// back, a screen reader running. An implementation follows the desktop's change reports and keeps the
// answer, so asking costs nothing.
class BusySignal {
public:
    virtual ~BusySignal() = default;
    // False when the desktop does not offer this sign (then it never holds).
    virtual bool isAvailable() const = 0;
    // True while the sign holds.
    virtual bool isBusy() const = 0;
};

} // namespace quorp::platform
