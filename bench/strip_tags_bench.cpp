// Removing the tags from a long text, as the inbox may hand one over: 64 KiB made of distinct tags, and
// 64 KiB of one tag pair repeated, by StripTags, by its one-pass part alone and by the procedure taken
// literally (round after round over the whole text), side by side.

#include "tests/support/LiteralStripTags.h"
#include "text/StripTags.h"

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

template <std::string (*Make)()> void BM_StripTags(benchmark::State& state) {
    const std::string text = Make();
    for (auto _ : state)
        benchmark::DoNotOptimize(quorp::text::StripTags(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

template <std::string (*Make)()> void BM_StripTagsInOnePass(benchmark::State& state) {
    const std::string text = Make();
    for (auto _ : state)
        benchmark::DoNotOptimize(quorp::text::StripTagsInOnePass(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

template <std::string (*Make)()> void BM_LiteralStripTags(benchmark::State& state) {
    const std::string text = Make();
    for (auto _ : state)
        benchmark::DoNotOptimize(quorp::testing::LiteralStripTags(text));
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
