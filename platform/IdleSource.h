#pragma once
#include <cstdint>
#include <optional>

namespace quorp::platform {

// When the user last touched keyboard or mouse anywhere on the desktop.
class IdleSource {
public:
    virtual ~IdleSource() = default;
    virtual bool isAvailable() const = 0;
    // Tick count (same clock as Clock::tickCountMs) of the last input event, when known.
    virtual std::optional<std::uint32_t> lastInputTick() const = 0;
};

} // namespace quorp::platform
