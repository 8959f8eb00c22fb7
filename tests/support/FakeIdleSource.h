#pragma once
#include "platform/IdleSource.h"

#include <cstdint>
#include <optional>

namespace quorp::testing {

// The user's last input, as a test sets it; `available = false` is a desktop that cannot tell.
struct FakeIdleSource : platform::IdleSource {
    bool available = true;
    std::uint32_t lastInput = 0;
    bool isAvailable() const override { return available; }
    std::optional<std::uint32_t> lastInputTick() const override {
        if (!available) return std::nullopt;
        return lastInput;
    }
};

} // namespace quorp::testing
