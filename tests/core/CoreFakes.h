#pragma once
// Fakes of the main window and the loading window for the character core's unit tests, and the speaking
// pipeline over them. The shared ones (clock, event pump, speech engine, folder) are in tests/support/.
#include "core/QuorpLife.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FakePump.h"
#include "tests/support/FakeSpeechEngine.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace quorp::testing {

struct NoEvents : platform::SpeechEvents {
    void onStartStream() override {}
    void onWord(int, int) override {}
    void onPhoneme(int) override {}
    void onViseme(int) override {}
    void onEndStream() override {}
};

// Records what the core asks of the main window, in order.
struct FakeWindow : core::MainWindowPort {
    std::vector<std::string> log;
    void clearCaption() override { log.push_back("clearCaption"); }
    void showVoiceError() override { log.push_back("showVoiceError"); }
    void showAndRepaint() override { log.push_back("showAndRepaint"); }
    void hideCharacter() override { log.push_back("hideCharacter"); }
    void moveToOrigin() override { log.push_back("moveToOrigin"); }
    void loadFrames() override { log.push_back("loadFrames"); }
    void bringToForeground() override { log.push_back("bringToForeground"); }
    void setSchedulerEnabled(bool enabled) override {
        log.push_back(enabled ? "schedulerOn" : "schedulerOff");
    }
    void closeToolWindows() override { log.push_back("closeToolWindows"); }
    void quit() override { log.push_back("quit"); }
};

struct FakeProgress : phrases::LoadProgress {
    int shows = 0;
    void show() override { ++shows; }
    void setCount(int) override {}
    void close() override {}
};

// The voices the core's tests know: one that takes no markup, and another to switch to.
inline std::vector<platform::VoiceToken> coreVoices() {
    return {{"us", "English (America)", "409", "English (America)"}, {"de", "German", "407", "German"}};
}

// The speaking pipeline over the fakes above and the fake engine with coreVoices(), in a program folder of
// the running test's own.
struct PipelineParts : ::testing::Test {
    explicit PipelineParts(std::uint32_t seed) : random(seed) { state.voices = coreVoices(); }

    TempFolder folder;
    core::ProgramState mod;
    FakeSpeechEngineFactory factory;
    FakeSpeechState& state = factory.state();
    FakePump pump;
    NoEvents events;
    FakeClock clock;
    FakeWindow window;
    core::Random random;
    speech::VoiceEngine voice{factory, pump, mod.Settings, events};
    core::SpeakingPipeline pipeline{mod, voice, window, clock, random};

    void SetUp() override { mod.ProgramFolder = folder.path(); }
    std::string read(const char* name) const {
        std::ifstream in(mod.file(name), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }
    void write(const char* name, const std::string& content) const {
        std::ofstream(mod.file(name), std::ios::binary) << content;
    }
};

} // namespace quorp::testing
