#include "tests/support/RecordingSettingsEffects.h"

#include <gtest/gtest.h>

namespace quorp::testing {
namespace {

// The settings tests read the recorder's answers, not its log: they must see through the other calls.
TEST(RecordingSettingsEffectsTest, AnswersFollowTheLastCallThatNamedThem) {
    RecordingSettingsEffects effects;
    effects.setOpacity(200);
    effects.setMenuEntryEnabled("mnuGames", false);
    effects.setBackColor(255);
    effects.clearOpacity();
    effects.setMayInterrupt(true);
    effects.setOpacity(5);
    effects.setMenuEntryEnabled("mnuGames", true);
    effects.setMenuEntryEnabled("mPopSysExit", false);

    EXPECT_EQ(effects.opacities(), (std::vector<int>{200, 5}));
    const struct {
        const char* entry;
        std::optional<bool> state;
    } cases[] = {
        {"mnuGames", true},          // the last of two calls
        {"mPopSysExit", false},      // one call
        {"mnu", std::nullopt},       // only the start of a name that was called
        {"mnuOracle", std::nullopt}, // never called
    };
    for (const auto& c : cases)
        EXPECT_EQ(effects.menuEntry(c.entry), c.state) << c.entry;
}

} // namespace
} // namespace quorp::testing
