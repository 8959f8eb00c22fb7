#pragma once
// What the tool windows are opened with in the window tests: fresh state for each test, nothing remembered
// between them, and loading the settings changes nothing else.
#include "birdrace/BirdRaceGame.h"
#include "core/ProgramState.h"
#include "core/random/Random.h"
#include "phrases/PhraseBook.h"
#include "phrases/PhraseEditing.h"
#include "settings/SettingsFile.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FakeSessionAutostart.h"
#include "tests/support/TempFolder.h"

#include <cstdint>
#include <string>

namespace quorp::testing {

class NoSettingsEffects final : public settings::SettingsEffects {
public:
    void setMayInterrupt(bool) override {}
    void setBackColor(std::uint32_t) override {}
    void clearOpacity() override {}
    void setOpacity(int) override {}
    void setSecuritySwitches(const settings::SecuritySwitches&) override {}
};

struct WindowsState {
    TempFolder folder;
    core::ProgramState mod;
    core::Random random{7};
    NoSettingsEffects effects;
    FakeSessionAutostart autostart;
    phrases::PhraseBook book;
    phrases::PhraseEditorState phraseState;
    std::string quorpOn = "ON";
    bool phonemeCapture = false;
    FakeClock clock;
    birdrace::GameMemory memory;
};

} // namespace quorp::testing
