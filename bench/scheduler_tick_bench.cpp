// The cost of one scheduler tick (SpeakWindows off), which runs ten times a second for the whole life of
// the program: without an inbox, with the inbox file missing or empty (what nearly every tick finds), with
// IdleOn asking a fake idle source, and the one X round trip that IdleOn costs on a real display.

#include "core/Scheduler.h"
#include "platform/x11/X11IdleSource.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

using namespace quorp;

// Local time and tick count move 100 ms a tick.
struct BenchClock : platform::Clock {
    long long ms = 10LL * 3600 * 1000 + 60 * 1000;
    platform::LocalTime localNow() const override {
        platform::LocalTime now;
        now.hour = static_cast<int>(ms / 3600000 % 24);
        now.minute = static_cast<int>(ms / 60000 % 60);
        now.second = static_cast<int>(ms / 1000 % 60);
        return now;
    }
    std::uint32_t tickCountMs() const override { return static_cast<std::uint32_t>(ms); }
};

struct BenchIdle : platform::IdleSource {
    std::uint32_t last = 0;
    bool isAvailable() const override { return true; }
    std::optional<std::uint32_t> lastInputTick() const override { return last; }
};

struct QuietActions : core::SchedulerActions {
    long long calls = 0;
    void Speak(const std::string&) override { ++calls; }
    void RandSay() override { ++calls; }
    void CheckWindows() override { ++calls; }
    void WeatherQuorp(const std::string&) override { ++calls; }
};

enum class InboxKind { None, Missing, Empty };

std::filesystem::path benchFolder() {
    auto folder = std::filesystem::temp_directory_path() / ("quorp-tick-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    return folder;
}

void runTicks(benchmark::State& state, InboxKind kind, bool idleOn) {
    settings::Settings settings;
    settings.SpeakWindows = "OFF";
    settings.IdleOn = idleOn ? "ON" : "OFF";
    BenchClock clock;
    BenchIdle idle;
    core::TimeResults time;
    QuietActions actions;

    const auto folder = benchFolder();
    const auto file = folder / core::InboxFileName;
    std::filesystem::remove(file);
    if (kind == InboxKind::Empty) std::ofstream{file};
    core::Inbox inbox(file);

    core::Scheduler scheduler(
        {clock, idle, settings, time, actions, kind == InboxKind::None ? nullptr : &inbox});
    for (auto _ : state) {
        scheduler.Tick();
        clock.ms += 100;
    }
    benchmark::DoNotOptimize(actions.calls);
    std::filesystem::remove_all(folder);
}

void BM_Tick_NoInbox(benchmark::State& state) {
    runTicks(state, InboxKind::None, false);
}
void BM_Tick_InboxMissing(benchmark::State& state) {
    runTicks(state, InboxKind::Missing, false);
}
void BM_Tick_InboxEmpty(benchmark::State& state) {
    runTicks(state, InboxKind::Empty, false);
}
void BM_Tick_InboxEmpty_IdleOn(benchmark::State& state) {
    runTicks(state, InboxKind::Empty, true);
}

BENCHMARK(BM_Tick_NoInbox);
BENCHMARK(BM_Tick_InboxMissing);
BENCHMARK(BM_Tick_InboxEmpty);
BENCHMARK(BM_Tick_InboxEmpty_IdleOn);

// One query of the X screen-saver extension, as every tick makes with IdleOn on. Run it on a desktop, or on
// an Xvfb started with -noreset: a bare server resets whenever its last client leaves and then refuses the
// next connections for a moment.
void BM_X11IdleQuery(benchmark::State& state) {
    BenchClock clock;
    platform::X11IdleSource source(clock);
    if (!source.isAvailable()) {
        state.SkipWithError("no X display with the screen-saver extension");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(source.lastInputTick());
}
BENCHMARK(BM_X11IdleQuery);

} // namespace

BENCHMARK_MAIN();
