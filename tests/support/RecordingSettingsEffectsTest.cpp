#include "tests/support/RecordingSettingsEffects.h"

#include <gtest/gtest.h>

namespace quorp::testing {
namespace {

// The settings tests read the recorder's answers, not its log: they must see through the other calls.
TEST(RecordingSettingsEffectsTest, AnswersFollowTheLastCallThatNamedThem) {
    RecordingSettingsEffects effects;
    effects.setOpacity(200);
    effects.setSecuritySwitches({.exit = true, .phraseEdit = true, .panel = false, .games = false});
    effects.setBackColor(255);
    effects.clearOpacity();
    effects.setMayInterrupt(true);
    effects.setOpacity(5);
    effects.setSecuritySwitches({.exit = false, .phraseEdit = true, .panel = false, .games = true});

    EXPECT_EQ(effects.opacities(), (std::vector<int>{200, 5}));
    const struct {
        const char* part;
        std::optional<bool> state;
    } cases[] = {
        {"Games", true},          // the last of two calls
        {"Exit", false},          // changed by the last call
        {"Panel", false},         // the same in both
        {"Ga", std::nullopt},     // only the start of a name that was called
        {"Oracle", std::nullopt}, // never called
    };
    for (const auto& c : cases)
        EXPECT_EQ(effects.securitySwitch(c.part), c.state) << c.part;
}

} // namespace
} // namespace quorp::testing
