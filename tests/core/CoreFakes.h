#pragma once
// Fakes of the platform and the main window for the character core's unit tests.
#include "core/QuorpLife.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace quorp::testing {

// An empty folder of the running test's own, to stand for the program's folder.
inline std::filesystem::path freshFolderForThisTest(const std::string& prefix) {
    const auto folder = std::filesystem::temp_directory_path() /
                        (prefix + std::to_string(::getpid()) + "-" +
                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

// A speech engine that records what it is asked; each utterance ends at once unless `busy` is set.
struct FakeEngine : platform::SpeechEngine {
    explicit FakeEngine(std::vector<std::string>& history_) : history(history_) {}
    std::vector<std::string>& history; // every text spoken by every engine of the factory, kept after release
    std::vector<std::string> calls; // "speak:<flags>:<text>", "voice:<name>", "rate:<n>", "volume:<n>"
    std::vector<platform::VoiceToken> voices{{"us", "English (America)", "409", "English (America)"},
                                             {"de", "German", "407", "German"}};
    bool busy = false;
    bool busyAfterSpeak = false; // every utterance goes on until a test ends it or a purge cuts it off
    bool failSpeak = false;

    std::vector<platform::VoiceToken> getVoices(const std::string& required, const std::string&) override {
        std::vector<platform::VoiceToken> found;
        for (const auto& voice : voices)
            if (required.empty() || required == "Name=" + voice.name) found.push_back(voice);
        return found;
    }
    void setVoice(const platform::VoiceToken& voice) override { calls.push_back("voice:" + voice.name); }
    void setRate(int rate) override { calls.push_back("rate:" + std::to_string(rate)); }
    void setVolume(int volume) override { calls.push_back("volume:" + std::to_string(volume)); }
    void speak(const std::string& text, int flags) override {
        if (flags == platform::SpeakPurge) {
            busy = false;
            calls.push_back("purge");
            return;
        }
        if (failSpeak) throw platform::SpeechError(-2147200966, "Speech", "Markup is not valid");
        calls.push_back("speak:" + std::to_string(flags) + ":" + text);
        history.push_back(text);
        if (busyAfterSpeak) busy = true;
    }
    bool waitUntilDone(int) override { return !busy; }
    void setEventSink(platform::SpeechEvents*) override {}

    std::vector<std::string> spoken() const {
        std::vector<std::string> texts;
        for (const auto& call : calls)
            if (call.rfind("speak:", 0) == 0) texts.push_back(call.substr(call.find(':', 6) + 1));
        return texts;
    }
};

struct FakeEngineFactory : platform::SpeechEngineFactory {
    FakeEngine* last = nullptr;
    bool installed = true;
    bool busyAfterSpeak = false; // handed to every engine created
    std::vector<std::string> history;
    std::unique_ptr<platform::SpeechEngine> create() override {
        if (!installed) throw platform::SpeechError(429, "quorp", "No speech engine is installed");
        auto engine = std::make_unique<FakeEngine>(history);
        engine->busyAfterSpeak = busyAfterSpeak;
        last = engine.get();
        return engine;
    }
};

struct NoEvents : platform::SpeechEvents {
    void onStartStream() override {}
    void onWord(int, int) override {}
    void onPhoneme(int) override {}
    void onViseme(int) override {}
    void onEndStream() override {}
};

struct FakePump : platform::EventPump {
    int pumps = 0;
    std::function<void()> onPump;
    void pumpEvents() override {
        ++pumps;
        if (onPump) onPump();
    }
};

struct FakeClock : platform::Clock {
    platform::LocalTime now{2008, 6, 3, 3, 14, 5, 0};
    std::uint32_t ticks = 1000;
    platform::LocalTime localNow() const override { return now; }
    std::uint32_t tickCountMs() const override { return ticks; }
};

// Records what the core asks of the main window, in order.
struct FakeWindow : core::MainWindowPort {
    std::vector<std::string> log;
    void clearCaption() override { log.push_back("clearCaption"); }
    void showVoiceError() override { log.push_back("showVoiceError"); }
    void showAndRepaint() override { log.push_back("showAndRepaint"); }
    void focusSayItWindow() override { log.push_back("focusSayItWindow"); }
    void hideCharacter() override { log.push_back("hideCharacter"); }
    void moveToOrigin() override { log.push_back("moveToOrigin"); }
    void loadFrames() override { log.push_back("loadFrames"); }
    void bringToForeground() override { log.push_back("bringToForeground"); }
    void setSchedulerEnabled(bool enabled) override { log.push_back(enabled ? "schedulerOn" : "schedulerOff"); }
    void closeToolWindows() override { log.push_back("closeToolWindows"); }
    void closeSocket() override { log.push_back("closeSocket"); }
    void quit() override { log.push_back("quit"); }
};

struct FakeTray : platform::TrayIcon {
    std::vector<std::string> log;
    bool shown = false;
    void add(const std::string& tip) override {
        shown = true;
        log.push_back("add:" + tip);
    }
    void remove() override {
        shown = false;
        log.push_back("remove");
    }
    bool isShown() const override { return shown; }
    void showMenu() override { log.push_back("menu"); }
    void setClickHandler(std::function<void(platform::TrayButton, platform::KeyModifiers)>) override {}
};

struct FakeEffects : settings::SettingsEffects {
    std::vector<std::string> log;
    void setMayInterrupt(bool value) override { log.push_back(value ? "interrupt:on" : "interrupt:off"); }
    void setBackColor(std::uint32_t colour) override { log.push_back("back:" + std::to_string(colour)); }
    void clearOpacity() override { log.push_back("clearOpacity"); }
    void setOpacity(int alpha) override { log.push_back("opacity:" + std::to_string(alpha)); }
    void setMenuEntryEnabled(const std::string& entry, bool enabled) override {
        log.push_back(entry + (enabled ? ":on" : ":off"));
    }
};

struct FakeProgress : phrases::LoadProgress {
    int shows = 0;
    void show() override { ++shows; }
    void setCount(int) override {}
    void close() override {}
};

// The speaking pipeline over the fakes above, in a program folder of the running test's own.
struct PipelineParts : ::testing::Test {
    explicit PipelineParts(std::uint32_t seed) : random(seed) {}

    core::QuorpMod mod;
    FakeEngineFactory factory;
    FakePump pump;
    NoEvents events;
    FakeClock clock;
    FakeWindow window;
    core::Random random;
    speech::VoiceEngine voice{factory, pump, mod.Settings, events};
    core::SpeakingPipeline pipeline{mod, voice, window, clock, random};

    void SetUp() override { mod.ProgramFolder = freshFolderForThisTest("quorp-core-"); }
    void TearDown() override { std::filesystem::remove_all(mod.ProgramFolder); }
    std::string read(const char* name) const {
        std::ifstream in(mod.file(name), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }
    void write(const char* name, const std::string& content) const {
        std::ofstream(mod.file(name), std::ios::binary) << content;
    }
};

} // namespace quorp::testing
