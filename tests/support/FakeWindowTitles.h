#pragma once
#include "platform/WindowTitles.h"

#include <algorithm>
#include <string>
#include <vector>

namespace quorp::testing {

// A desktop whose windows a test opens and closes by title.
class FakeWindowTitles final : public platform::WindowTitles {
public:
    bool available = true;

    void open(const std::string& title) {
        titles_.push_back(title);
        ++revision_;
    }
    // Closes one window with this title.
    void close(const std::string& title) {
        const auto found = std::find(titles_.begin(), titles_.end(), title);
        if (found != titles_.end()) titles_.erase(found);
        ++revision_;
    }
    void closeAll() {
        titles_.clear();
        ++revision_;
    }

    bool isAvailable() const override { return available; }
    const std::vector<std::string>& titles() override { return titles_; }
    std::uint64_t revision() const override { return revision_; }

private:
    std::vector<std::string> titles_;
    std::uint64_t revision_ = 1;
};

} // namespace quorp::testing
