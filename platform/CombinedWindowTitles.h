#pragma once
#include "platform/WindowTitles.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quorp::platform {

// The windows of two sources as one list: on a Wayland session the compositor's native windows and the X
// clients that an Xwayland server shows. Available while either source is; a source that is not available
// adds no titles. Its revision changes whenever either source's revision or availability does.
class CombinedWindowTitles final : public WindowTitles {
public:
    CombinedWindowTitles(WindowTitles& first, WindowTitles& second) : first_(first), second_(second) {}

    bool isAvailable() const override { return first_.isAvailable() || second_.isAvailable(); }

    const std::vector<std::string>& titles() override {
        const std::uint64_t now = revision();
        if (now == built_) return titles_;
        titles_.clear();
        for (WindowTitles* source : {&first_, &second_})
            if (source->isAvailable()) {
                const std::vector<std::string>& titles = source->titles();
                titles_.insert(titles_.end(), titles.begin(), titles.end());
            }
        built_ = now;
        return titles_;
    }

    std::uint64_t revision() const override {
        const Seen now{first_.revision(), second_.revision(), first_.isAvailable(), second_.isAvailable()};
        if (!(now == seen_)) {
            seen_ = now;
            ++revision_;
        }
        return revision_;
    }

private:
    struct Seen {
        std::uint64_t first = 0, second = 0;
        bool firstAvailable = false, secondAvailable = false;
        bool operator==(const Seen&) const = default;
    };
    WindowTitles& first_;
    WindowTitles& second_;
    std::vector<std::string> titles_;
    std::uint64_t built_ = 0; // the revision titles_ was built at
    mutable Seen seen_;
    mutable std::uint64_t revision_ = 1;
};

} // namespace quorp::platform
