#pragma once
// A start-up entry in memory, for unit tests: records what was asked and can refuse to write.
#include "platform/SessionAutostart.h"

#include <string>
#include <vector>

namespace quorp::testing {

class FakeSessionAutostart final : public platform::SessionAutostart {
public:
    bool isAvailable() const override { return available; }
    bool enable(const std::string& programPath) override {
        calls.push_back("enable " + programPath);
        if (failWrites) return false;
        entry = programPath;
        enabled = true;
        return true;
    }
    bool disable() override {
        calls.push_back("disable");
        enabled = false;
        entry.clear();
        return true;
    }
    bool isEnabled() const override { return enabled; }

    bool available = true;
    bool failWrites = false; // enable() then leaves the entry as it was
    bool enabled = false;
    std::string entry;
    std::vector<std::string> calls;
};

} // namespace quorp::testing
