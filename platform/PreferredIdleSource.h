#pragma once
#include "platform/IdleSource.h"

namespace quorp::platform {

// The idle time from the first source while it is available, else from the second: on a Wayland session the
// compositor's own report, which sees all input, before an X server's (Xwayland's sees only what reaches X
// clients, when it has the extension at all).
class PreferredIdleSource final : public IdleSource {
public:
    PreferredIdleSource(const IdleSource& preferred, const IdleSource& fallback)
        : preferred_(preferred), fallback_(fallback) {}

    bool isAvailable() const override { return preferred_.isAvailable() || fallback_.isAvailable(); }
    std::optional<std::uint32_t> lastInputTick() const override {
        return preferred_.isAvailable() ? preferred_.lastInputTick() : fallback_.lastInputTick();
    }

private:
    const IdleSource& preferred_;
    const IdleSource& fallback_;
};

} // namespace quorp::platform
