// Loading a phrase file of 1,000,000 phrases, side by side with reading the same file into a vector of
// lines, and the ratio of the two (target: loading takes at most 1.5 times as long). Three files: plain
// ASCII, accented words in UTF-8, and the same words in Windows-1252 (decoded after the scan).

#include "phrases/PhraseFile.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using quorp::phrases::PhraseBook;

constexpr int PhraseCount = 1'000'000;

// The files by benchmark argument: plain ASCII, accented UTF-8, accented Windows-1252.
enum FileKind { Ascii, AccentedUtf8, AccentedCp1252, FileKinds };
constexpr const char* FileKindNames[FileKinds] = {"ascii", "utf8", "cp1252"};
fs::path benchFiles[FileKinds];

// Phrases of 20 to 80 characters, most of them random phrases, as a long-used phrase book would hold.
void writePhraseFile(const fs::path& path, FileKind kind) {
    static const std::string plainWords[] = {"the",      "more",  "you",     "run",  "over", "a",
                                             "dead",     "cat",   "flatter", "it",   "gets", "Hello!",
                                             "Goodbye.", "never", "mind",    "quorp"};
    static const std::string accentedWords[] = {
        "the", "caf\xC3\xA9", "you",    "run",      "over",         "a",    "cr\xC3\xA8me", "cat", "flatter",
        "it",  "gets",        "Hello!", "Goodbye.", "na\xC3\xAFve", "mind", "quorp"};
    const auto& words = kind == Ascii ? plainWords : accentedWords;
    PhraseBook book;
    unsigned seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7fff; };
    for (int i = 0; i < PhraseCount; ++i) {
        std::string text = "Phrase " + std::to_string(i) + ":";
        const std::size_t length = 20 + next() % 61;
        while (text.size() < length)
            text += " " + words[next() % std::size(words)];
        text.resize(length);
        while (text.back() & 0x80) // no character cut in two
            text.pop_back();
        if (kind == AccentedCp1252) {
            std::string single;
            for (std::size_t k = 0; k < text.size(); ++k) {
                const auto byte = static_cast<unsigned char>(text[k]);
                single +=
                    byte == 0xC3 ? static_cast<char>(static_cast<unsigned char>(text[++k]) + 0x40) : text[k];
            }
            text = single;
        }
        if (i % 50 == 0)
            book.greetings.texts.push_back(std::move(text));
        else if (i % 50 == 1)
            book.goodbyes.texts.push_back(std::move(text));
        else
            book.randomPhrases.texts.push_back(std::move(text));
    }
    if (!quorp::phrases::SavePhrases(path, book)) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(1);
    }
}

void BM_LoadPhrases(benchmark::State& state) {
    quorp::phrases::SilentProgress progress;
    for (auto _ : state) {
        PhraseBook book;
        quorp::phrases::LoadPhrases(benchFiles[state.range(0)], book, progress);
        benchmark::DoNotOptimize(book.randomPhrases.texts.data());
        if (book.randomPhrases.count() + book.greetings.count() + book.goodbyes.count() != PhraseCount)
            state.SkipWithError("wrong number of phrases loaded");
    }
}

// Reference 1: the usual way, getline over a file stream.
void BM_ReadLinesGetline(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<std::string> lines;
        std::ifstream in(benchFiles[state.range(0)], std::ios::binary);
        for (std::string line; std::getline(in, line);)
            lines.push_back(std::move(line));
        benchmark::DoNotOptimize(lines.data());
    }
}

// Reference 2: the whole file read at once into a string of its size, then cut at every line feed.
void BM_ReadLinesWhole(benchmark::State& state) {
    for (auto _ : state) {
        std::ifstream in(benchFiles[state.range(0)], std::ios::binary | std::ios::ate);
        std::string text(static_cast<std::size_t>(in.tellg()), '\0');
        in.seekg(0);
        in.read(text.data(), static_cast<std::streamsize>(text.size()));
        std::vector<std::string> lines;
        std::size_t start = 0;
        for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
            lines.emplace_back(text, start, end - start);
        benchmark::DoNotOptimize(lines.data());
    }
}

BENCHMARK(BM_LoadPhrases)
    ->DenseRange(0, FileKinds - 1)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ReadLinesGetline)
    ->DenseRange(0, FileKinds - 1)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ReadLinesWhole)
    ->DenseRange(0, FileKinds - 1)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Prints the runs as usual and keeps the median wall time of each benchmark for the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians[run.run_name.function_name + "/" + run.run_name.args] = {run.GetAdjustedRealTime(),
                                                                                 run.GetAdjustedCPUTime()};
    }
    struct Times {
        double wall;
        double cpu;
    };
    std::map<std::string, Times> medians;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    std::string folder = (fs::temp_directory_path() / "quorp-phrase-bench-XXXXXX").string();
    if (::mkdtemp(folder.data()) == nullptr) return 1;
    for (int kind = 0; kind < FileKinds; ++kind) {
        benchFiles[kind] = fs::path(folder) / (std::string(FileKindNames[kind]) + ".phraseFile");
        writePhraseFile(benchFiles[kind], FileKind(kind));
        std::printf("phrase file (%s): %d phrases, %ju bytes\n", FileKindNames[kind], PhraseCount,
                    static_cast<std::uintmax_t>(fs::file_size(benchFiles[kind])));
    }

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    fs::remove_all(folder);

    const auto& m = reporter.medians;
    for (int kind = 0; kind < FileKinds; ++kind) {
        const std::string arg = "/" + std::to_string(kind);
        if (m.count("BM_LoadPhrases" + arg) == 0) continue;
        const RatioReporter::Times load = m.at("BM_LoadPhrases" + arg);
        for (const char* reference : {"BM_ReadLinesGetline", "BM_ReadLinesWhole"})
            if (m.count(reference + arg) != 0)
                std::printf("%s: LoadPhrases / %s = %.2fx wall, %.2fx CPU (medians; target <= 1.5x)\n",
                            FileKindNames[kind], reference, load.wall / m.at(reference + arg).wall,
                            load.cpu / m.at(reference + arg).cpu);
    }
    return 0;
}
