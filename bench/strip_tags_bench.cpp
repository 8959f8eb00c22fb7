// Removing the tags from a long text, as the inbox may hand one over: 64 KiB made of distinct tags, and
// 64 KiB of one tag pair repeated, by StripTags, by its one-pass part alone and by the procedure taken
// literally (round after round over the whole text), side by side.

#include "core/SpeakingPipeline.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr std::size_t TextSize = 64 * 1024;

std::string distinctTags() {
    std::string text;
    for (int n = 0; text.size() < TextSize; ++n)
        text += "<b" + std::to_string(n) + ">word</b" + std::to_string(n) + "> ";
    return text;
}

std::string oneTagRepeated() {
    std::string text;
    while (text.size() < TextSize)
        text += "<b>word</b> ";
    return text;
}

// The procedure as written: each round finds the first "<" and ">" and removes that tag everywhere.
std::string literalStripTags(std::string text) {
    for (;;) {
        const std::size_t open = text.find('<');
        const std::size_t close = text.find('>');
        if (open == std::string::npos || close == std::string::npos) return text;
        if (close < open) {
            text.erase(close, 1);
            continue;
        }
        const std::string tag = text.substr(open, close - open + 1);
        std::string rest;
        std::size_t from = 0;
        for (std::size_t at; (at = text.find(tag, from)) != std::string::npos; from = at + tag.size())
            rest.append(text, from, at - from);
        rest.append(text, from);
        text = std::move(rest);
    }
}

template <std::string (*Make)()> void BM_StripTags(benchmark::State& state) {
    const std::string text = Make();
    for (auto _ : state)
        benchmark::DoNotOptimize(quorp::core::StripTags(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

template <std::string (*Make)()> void BM_StripTagsInOnePass(benchmark::State& state) {
    const std::string text = Make();
    for (auto _ : state)
        benchmark::DoNotOptimize(quorp::core::StripTagsInOnePass(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

template <std::string (*Make)()> void BM_LiteralStripTags(benchmark::State& state) {
    const std::string text = Make();
    for (auto _ : state)
        benchmark::DoNotOptimize(literalStripTags(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

BENCHMARK(BM_StripTags<distinctTags>)->Name("StripTags/64KiB_distinct_tags")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StripTagsInOnePass<distinctTags>)
    ->Name("StripTagsInOnePass/64KiB_distinct_tags")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LiteralStripTags<distinctTags>)
    ->Name("LiteralReference/64KiB_distinct_tags")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_StripTags<oneTagRepeated>)->Name("StripTags/64KiB_one_tag_pair")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StripTagsInOnePass<oneTagRepeated>)
    ->Name("StripTagsInOnePass/64KiB_one_tag_pair")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LiteralStripTags<oneTagRepeated>)
    ->Name("LiteralReference/64KiB_one_tag_pair")
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
