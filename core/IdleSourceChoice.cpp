/*
 * Orders the known idle sources for the session and wraps that list in an IdleSource that forwards
 * to the first source available at the moment of each call. Null entries are dropped both when
 * ordering and in the constructor, so the loops never test for null.
 */
#include "core/IdleSourceChoice.h"

#include <algorithm>
#include <utility>

namespace quorp::core {

std::vector<const platform::IdleSource*> IdleSourceOrder(bool waylandSession, const IdleSources& sources) {
    std::vector<const platform::IdleSource*> order =
        waylandSession ? std::vector{sources.wayland, sources.mutter, sources.screenSaver, sources.x11}
                       : std::vector{sources.x11, sources.mutter, sources.screenSaver};
    std::erase(order, nullptr);
    return order;
}

FirstAvailableIdleSource::FirstAvailableIdleSource(std::vector<const platform::IdleSource*> sources)
    : sources_(std::move(sources)) {
    std::erase(sources_, nullptr);
}

bool FirstAvailableIdleSource::isAvailable() const {
    return chosen() != nullptr;
}

// Unlike chosen(), a source that is available but has no tick lets a later available source
// answer.
std::optional<std::uint32_t> FirstAvailableIdleSource::lastInputTick() const {
    for (const platform::IdleSource* source : sources_) {
        if (!source->isAvailable()) continue;
        if (const auto tick = source->lastInputTick()) return tick;
    }
    return std::nullopt;
}

const platform::IdleSource* FirstAvailableIdleSource::chosen() const {
    const auto found = std::find_if(sources_.begin(), sources_.end(),
                                    [](const auto* source) { return source->isAvailable(); });
    return found == sources_.end() ? nullptr : *found;
}

} // namespace quorp::core
