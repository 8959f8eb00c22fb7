// Loading quorp.ini: a usual file, and files at and far beyond the read limit (the worst a start-up can
// meet), each beside the time of just reading the same bytes into memory.
#include "platform/posix/AtomicFile.h"
#include "settings/SettingsFile.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace quorp::settings;

// Every effect hook LoadSettings can call is empty, so the timings hold the reading and parsing
// plus only these empty calls.
class NoEffects : public SettingsEffects {
public:
    void setMayInterrupt(bool) override {}
    void setBackColor(std::uint32_t) override {}
    void clearOpacity() override {}
    void setOpacity(int) override {}
    void setSecuritySwitches(const SecuritySwitches&) override {}
};

// Writes the content in binary mode with no newline translation, truncating any file left from an
// earlier run at the same path.
fs::path benchFile(const std::string& name, const std::string& content) {
    const fs::path path = fs::temp_directory_path() / ("quorp-settings-bench-" + name + ".ini");
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

fs::path usualFile() {
    Settings settings;
    settings.QuorpVoice = "eSpeak English";
    const fs::path path = fs::temp_directory_path() / "quorp-settings-bench-usual.ini";
    // Removed first so SaveSettings writes onto no leftover file; the appended [Security] lines
    // then make the load read a second section.
    fs::remove(path);
    quorp::settings::SaveSettings(path, settings);
    std::ofstream(path, std::ios::app) << "[Security]\nDisableGames=ON\n";
    return path;
}

// Many short key lines in one section that holds none of the settings: every lookup walks them all.
fs::path linesFile(std::size_t bytes) {
    std::string content = "[Quorp Settings]\n";
    // Stops at the first size at or past the target, so the file overshoots by less than one key
    // line, about fifteen bytes here, which the 64-byte margin of kAtLimit keeps under the limit.
    for (std::size_t i = 0; content.size() < bytes; ++i)
        content += "Key" + std::to_string(i) + "=value\n";
    return benchFile("lines-" + std::to_string(bytes), content);
}

void BM_LoadSettings(benchmark::State& state, const fs::path& path) {
    NoEffects effects;
    for (auto _ : state) {
        Settings settings;
        LoadSettings(path, settings, effects);
        benchmark::DoNotOptimize(settings);
    }
    // Counts at most kMaxSettingsFileBytes per pass, so the 64 MiB case reports throughput on the
    // capped amount, not the whole file.
    state.SetBytesProcessed(
        std::int64_t(state.iterations()) *
        std::int64_t(std::min<std::uintmax_t>(fs::file_size(path), kMaxSettingsFileBytes)));
}

void BM_ReadBytes(benchmark::State& state, const fs::path& path) {
    for (auto _ : state) {
        // Asks for one byte more than the settings limit, the same bound for every file, so each
        // case reads at most that many bytes.
        auto bytes = quorp::platform::readFileBytes(path, kMaxSettingsFileBytes + 1);
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(
        std::int64_t(state.iterations()) *
        std::int64_t(std::min<std::uintmax_t>(fs::file_size(path), kMaxSettingsFileBytes)));
}

// These files are built during static initialisation, before main runs, so all three exist even
// when a filter selects only some benchmarks.
const fs::path kUsual = usualFile();
const fs::path kAtLimit = linesFile(kMaxSettingsFileBytes - 64);
const fs::path kFarBeyond = linesFile(64 * 1024 * 1024);

BENCHMARK_CAPTURE(BM_ReadBytes, usual, kUsual);
BENCHMARK_CAPTURE(BM_LoadSettings, usual, kUsual);
BENCHMARK_CAPTURE(BM_ReadBytes, at_limit_1MiB, kAtLimit)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadSettings, at_limit_1MiB, kAtLimit)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadBytes, far_beyond_64MiB, kFarBeyond)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadSettings, far_beyond_64MiB, kFarBeyond)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Deletes the files made before main once every benchmark has run.
    for (const fs::path& path : {kUsual, kAtLimit, kFarBeyond})
        fs::remove(path);
    return 0;
}
