#pragma once
#include "settings/SettingsFile.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorp::testing {

// Records what loading the settings does to the rest of the program, in order: "MayInterrupt on",
// "BackColor 255", "ClearOpacity", "SetOpacity 200", "<menu entry> off".
class RecordingSettingsEffects : public settings::SettingsEffects {
public:
    std::vector<std::string> calls;
    void setMayInterrupt(bool mayInterrupt) override { calls.push_back("MayInterrupt " + on(mayInterrupt)); }
    void setBackColor(std::uint32_t colour) override {
        calls.push_back("BackColor " + std::to_string(colour));
    }
    void clearOpacity() override { calls.push_back("ClearOpacity"); }
    void setOpacity(int alpha) override { calls.push_back("SetOpacity " + std::to_string(alpha)); }
    void setMenuEntryEnabled(const std::string& entry, bool enabled) override {
        calls.push_back(entry + " " + on(enabled));
    }

    // The state the calls left a menu entry in, if any call named it.
    std::optional<bool> menuEntry(const std::string& entry) const {
        std::optional<bool> state;
        for (const std::string& call : calls) {
            if (call == entry + " on") state = true;
            if (call == entry + " off") state = false;
        }
        return state;
    }
    // The opacities set, in order.
    std::vector<int> opacities() const {
        static const std::string prefix = "SetOpacity ";
        std::vector<int> alphas;
        for (const std::string& call : calls)
            if (call.rfind(prefix, 0) == 0) alphas.push_back(std::stoi(call.substr(prefix.size())));
        return alphas;
    }

private:
    static std::string on(bool value) { return value ? "on" : "off"; }
};

} // namespace quorp::testing
