// The web text browser's page filters on generated pages of 1, 4 and 10 MB (entity replacements, headers,
// title, script, noscript, style and form blocks, clean-up, tags), on pages of 1 and 16 MB made of
// thousands of different blocks that are each repeated (the block removal's hard case), and the text dumps of
// three text-mode browsers on the same pages, with the ratios printed at the end. A browser that is not
// installed is left out of the table.

#include "reader/WebText.h"
#include "tests/support/GeneratedPages.h"
#include "text/StripTags.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr std::size_t MB = 1024 * 1024;

const std::string& page(std::size_t megabytes) {
    static std::map<std::size_t, std::string> pages;
    std::string& made = pages[megabytes];
    if (made.empty()) made = quorp::testing::GeneratedWebPage(megabytes * MB, 2026);
    return made;
}

// The page without its status line and headers, as a file for the browsers to read.
std::string pageFile(std::size_t megabytes) {
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("quorp-reader-bench-" + std::to_string(megabytes) + ".html"))
                                 .string();
    if (!std::filesystem::exists(path)) {
        const std::string& text = page(megabytes);
        std::ofstream(path, std::ios::binary) << text.substr(text.find("\r\n\r\n") + 4);
    }
    return path;
}

void BM_FilterChain(benchmark::State& state) {
    const std::string& reply = page(static_cast<std::size_t>(state.range(0)));
    std::size_t textSize = 0;
    for (auto _ : state) {
        std::string text = quorp::reader::FilterPage(quorp::reader::ReplaceEntities(reply), {});
        textSize = text.size();
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * reply.size()));
    state.counters["text_bytes"] = static_cast<double>(textSize);
}
BENCHMARK(BM_FilterChain)->Name("FilterChain")->Arg(1)->Arg(4)->Arg(10)->Unit(benchmark::kMillisecond);

const std::string& repeatedBlocksPage(std::size_t megabytes) {
    static std::map<std::size_t, std::string> pages;
    std::string& made = pages[megabytes];
    if (made.empty()) made = quorp::testing::RepeatedBlocksPage(megabytes * MB, 2026);
    return made;
}

void BM_RepeatedBlocks(benchmark::State& state) {
    const std::string& reply = repeatedBlocksPage(static_cast<std::size_t>(state.range(0)));
    std::size_t textSize = 0;
    for (auto _ : state) {
        std::string text = quorp::reader::FilterPage(quorp::reader::ReplaceEntities(reply), {});
        textSize = text.size();
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * reply.size()));
    state.counters["text_bytes"] = static_cast<double>(textSize);
}
BENCHMARK(BM_RepeatedBlocks)
    ->Name("FilterChain/repeated_blocks")
    ->Arg(1)
    ->Arg(16)
    ->Unit(benchmark::kMillisecond);

// The chain's three costly stages on the 1 MB page, each from what the stage before it leaves.
void BM_Stage(benchmark::State& state, int stage) {
    const std::string entities = quorp::reader::ReplaceEntities(page(1));
    const std::string cleaned = quorp::reader::FilterPage(entities, {false, true, true, true, true});
    for (auto _ : state) {
        switch (stage) {
        case 0:
            benchmark::DoNotOptimize(quorp::reader::ReplaceEntities(page(1)));
            break;
        case 1:
            benchmark::DoNotOptimize(quorp::reader::FilterPage(entities, {false, true, true, true, true}));
            break;
        default:
            benchmark::DoNotOptimize(quorp::text::StripTags(cleaned));
        }
    }
}
BENCHMARK_CAPTURE(BM_Stage, entities, 0)->Name("Stage/1MB/entities")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Stage, blocks, 1)
    ->Name("Stage/1MB/headers_title_blocks_cleanup")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Stage, tags, 2)->Name("Stage/1MB/tags")->Unit(benchmark::kMillisecond);

// Runs `argv` with its output thrown away; false when it could not be started or failed.
bool run(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int started = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::vector<std::string> commandFor(const std::string& browser, const std::string& file) {
    if (browser == "html2text") return {"html2text", file};
    return {browser, "-dump", file};
}

void BM_Browser(benchmark::State& state, const std::string& browser) {
    const std::string file = pageFile(static_cast<std::size_t>(state.range(0)));
    if (!run(commandFor(browser, file))) {
        state.SkipWithError((browser + " is not installed").c_str());
        return;
    }
    for (auto _ : state)
        run(commandFor(browser, file));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page(state.range(0)).size()));
}
BENCHMARK_CAPTURE(BM_Browser, lynx, std::string("lynx"))
    ->Name("lynx -dump")
    ->Arg(1)
    ->Arg(10)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_Browser, w3m, std::string("w3m"))
    ->Name("w3m -dump")
    ->Arg(1)
    ->Arg(10)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_Browser, html2text, std::string("html2text"))
    ->Name("html2text")
    ->Arg(1)
    ->Arg(10)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// Keeps every run's time per iteration (ms) for the ratios.
class RatioReporter final : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (!run.error_occurred) times[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    std::map<std::string, double> times;
};

} // namespace

// A run's time by its name, or the median of its repetitions when it was repeated.
const double* timeOf(const std::map<std::string, double>& times, const std::string& name) {
    for (const std::string& key : {name + "_median", name}) {
        const auto found = times.find(key);
        if (found != times.end()) return &found->second;
    }
    return nullptr;
}

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* size : {"1", "10"}) {
        const double* ours = timeOf(reporter.times, std::string("FilterChain/") + size);
        if (!ours) continue;
        std::printf("\n%s MB page: filters %.1f ms\n", size, *ours);
        for (const char* browser : {"lynx -dump", "w3m -dump", "html2text"}) {
            const double* theirs =
                timeOf(reporter.times, std::string(browser) + "/" + size + "/iterations:3/real_time");
            if (!theirs) continue;
            std::printf("  %-11s %8.1f ms  (%.1f times the filters' time)\n", browser, *theirs,
                        *theirs / *ours);
        }
    }
    benchmark::Shutdown();
    return 0;
}
