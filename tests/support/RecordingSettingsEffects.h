#pragma once
#include "settings/SettingsFile.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorp::testing {

// Records what loading the settings does to the rest of the program, in order: "MayInterrupt on",
// "BackColor 255", "ClearOpacity", "SetOpacity 200", then the Security switches as "Exit on",
// "PhraseEdit on", "Panel off", "Games on".
class RecordingSettingsEffects : public settings::SettingsEffects {
public:
    std::vector<std::string> calls;
    void setMayInterrupt(bool mayInterrupt) override { calls.push_back("MayInterrupt " + on(mayInterrupt)); }
    void setBackColor(std::uint32_t colour) override {
        calls.push_back("BackColor " + std::to_string(colour));
    }
    void clearOpacity() override { calls.push_back("ClearOpacity"); }
    void setOpacity(int alpha) override { calls.push_back("SetOpacity " + std::to_string(alpha)); }
    void setSecuritySwitches(const settings::SecuritySwitches& switches) override {
        calls.push_back("Exit " + on(switches.exit));
        calls.push_back("PhraseEdit " + on(switches.phraseEdit));
        calls.push_back("Panel " + on(switches.panel));
        calls.push_back("Games " + on(switches.games));
    }

    // The state the calls left a Security switch in ("Exit", "PhraseEdit", "Panel", "Games"), if any call
    // named it.
    std::optional<bool> securitySwitch(const std::string& part) const {
        std::optional<bool> state;
        for (const std::string& call : calls) {
            if (call == part + " on") state = true;
            if (call == part + " off") state = false;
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
