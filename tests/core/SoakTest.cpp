// A simulated day of the running character under a fake clock: the scheduler's 864,000 ticks, texts
// dropped into the real inbox file at random moments (often several at once), tray clicks, and settings
// changed, saved and read back. Nothing throws, every inbox text is spoken once and in order, every hour
// is announced once, and the files end whole.
#include "CoreFakes.h"
#include "core/Scheduler.h"
#include "platform/posix/AtomicFile.h"
#include "settings/SettingsFile.h"
#include "tests/support/FakeIdleSource.h"
#include "tests/support/FakeTray.h"
#include "tests/support/RecordingSettingsEffects.h"

#include <numeric>
#include <random>
#include <utility>

using namespace quorp;
using namespace quorp::testing;

namespace {

struct InboxWatch : platform::FileChangeHint {
    bool changed = false;
    bool mayHaveChanged() override { return std::exchange(changed, false); }
};

struct Actions : core::SchedulerActions {
    Actions(core::SpeakingPipeline& pipeline, speech::VoiceEngine& voice)
        : pipeline_(pipeline), voice_(voice) {}
    void Speak(const std::string& text) override { pipeline_.Speak(text); }
    void RandSay() override { pipeline_.RandSay(); }
    void CheckWindows() override {}
    void WeatherQuorp(const std::string&) override {}
    bool IsSpeaking() override { return voice_.hasEngine() && !voice_.IsIdle(); }
    bool SpeechBeingStopped() override { return voice_.Purging(); }
    core::SpeakingPipeline& pipeline_;
    speech::VoiceEngine& voice_;
};

struct SoakTest : PipelineParts {
    SoakTest() : PipelineParts(7) {}
};

TEST_F(SoakTest, ADayOfTicksTextsClicksAndSettingsChanges) {
    constexpr long long TicksPerDay = 24LL * 60 * 60 * 10;
    std::mt19937 rng(20261214);
    auto chance = [&](double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; };
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };

    FakeTray tray;
    RecordingSettingsEffects effects;
    FakeProgress progress;
    core::QuorpLife life{{mod, window, tray, voice, pipeline, random, clock, pump, effects, progress, {}}};
    clock.setTimeOfDay(((10 * 60) * 60 + 5) * 1000LL); // 10:00:05
    ASSERT_TRUE(life.Start());
    mod.Settings.SpeakWindows = "OFF";
    mod.Settings.IdleOn = "OFF";

    FakeIdleSource idle;
    InboxWatch watch;
    core::Inbox inbox(mod.file(core::InboxFileName));
    Actions actions(pipeline, voice);
    core::Scheduler scheduler({clock, idle, mod.Settings, mod.Time, actions, &inbox, &watch});

    const char* volumes[] = {"1", "5", "10"};
    const char* pitches[] = {"-5", "0", "1", "7"};
    const char* rates[] = {"SLOW", "NORMAL", "FAST"};
    const char* idleTimes[] = {"1 Minute", "5 Minutes", "30 Minutes"};
    int textsSent = 0, clicks = 0, settingsChanges = 0;
    for (long long tick = 0; tick < TicksPerDay; ++tick) {
        if (chance(1.0 / 300)) { // on average every 30 seconds, sometimes several texts at once
            for (int burst = chance(0.1) ? 1 + pick(5) : 1; burst > 0; --burst)
                ASSERT_EQ(core::AppendToInbox(inbox.path(), "Inbox text " + std::to_string(++textsSent)),
                          core::InboxAppendResult::Appended);
            watch.changed = true;
        }
        if (chance(1.0 / 6000)) { // a click every ten minutes or so
            // A plain click says a random phrase, one with Ctrl the date and time. (Shift repeats the last
            // phrase, which may be an inbox text, and would muddle the count below.)
            const platform::KeyModifiers modifiers[] = {{}, {.ctrl = true}};
            life.OnTrayClick(platform::TrayButton::Left, modifiers[pick(2)]);
            idle.lastInput = clock.tickCountMs();
            ++clicks;
        }
        if (chance(1.0 / 36000)) { // the settings about every hour: saved, then read back as the panel does
            settings::Settings changed = mod.Settings;
            changed.Volume = volumes[pick(3)];
            changed.Pitch = pitches[pick(4)];
            changed.QuorpRate = rates[pick(3)];
            changed.IdleTime = idleTimes[pick(3)];
            ASSERT_TRUE(settings::SaveSettings(mod.file("quorp.ini"), changed));
            settings::LoadSettings(mod.file("quorp.ini"), mod.Settings, effects);
            EXPECT_EQ(mod.Settings.Volume, changed.Volume);
            EXPECT_EQ(mod.Settings.Pitch, changed.Pitch);
            EXPECT_EQ(mod.Settings.IdleTime, changed.IdleTime);
            ++settingsChanges;
        }
        scheduler.Tick();
        clock.advance(100);
    }
    // The last texts still queued come out on the next ticks.
    for (int tick = 0; tick < 10 * core::InboxSafetyLookTicks; ++tick) {
        scheduler.Tick();
        clock.advance(100);
    }

    std::vector<int> inboxOrder;
    int hours = 0;
    for (const std::string& spoken : state.spoken) {
        if (const std::size_t at = spoken.find("Inbox text "); at != std::string::npos)
            inboxOrder.push_back(std::stoi(spoken.substr(at + 11)));
        if (spoken.find("It's ") != std::string::npos) ++hours;
    }
    std::vector<int> expected(static_cast<std::size_t>(textsSent));
    std::iota(expected.begin(), expected.end(), 1);
    EXPECT_EQ(inboxOrder, expected);
    EXPECT_GT(textsSent, 2000);
    EXPECT_GT(clicks, 100);
    EXPECT_GT(settingsChanges, 10);
    EXPECT_EQ(hours, 24);
    EXPECT_EQ(std::filesystem::file_size(inbox.path()), 0u);
    EXPECT_EQ(platform::removeStaleTemporaries(mod.ProgramFolder), 0);
}

} // namespace
