#pragma once
// A header of its own without includes: the windows that override the flag (the about box, the Say it
// window) need nothing else of the core.

namespace quorp::core {

// Overrides the program-wide MayInterrupt flag (ProgramState::MayInterrupt) for a while: remembers the value
// it finds, and puts it back when it is destroyed, unless keep() has ended it first with the flag as it is.
class InterruptOverride {
public:
    explicit InterruptOverride(bool& mayInterrupt) : flag_(&mayInterrupt), found_(mayInterrupt) {}
    InterruptOverride(bool& mayInterrupt, bool value) : InterruptOverride(mayInterrupt) { set(value); }
    ~InterruptOverride() { restore(); }
    InterruptOverride(const InterruptOverride&) = delete;
    InterruptOverride& operator=(const InterruptOverride&) = delete;

    void set(bool value) {
        if (flag_ != nullptr) *flag_ = value;
    }
    // Puts back the value found at the start now; the override lasts on.
    void restore() { set(found_); }
    // Ends the override: the flag stays as it is, and the destructor leaves it alone.
    void keep() { flag_ = nullptr; }

private:
    bool* flag_;
    bool found_;
};

} // namespace quorp::core
