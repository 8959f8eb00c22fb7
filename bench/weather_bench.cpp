// What cutting and wording a weather report costs.
//
// BM_ExtractSmallPage: the fixture page of the tests (about 700 bytes).
// BM_ExtractHeavyPage: a page as large as the fetch accepts (2 MiB), the sections after 1.9 MB of script.
// BM_ExtractNearMisses: 2 MiB made of near misses of every marker ("obstemptex", "humidity", "div clas"),
//   the worst case of the case-folding search, ending without a match.
// BM_ComposeReport: wording one observation, CHATTY with every item on.
#include "weather/WeatherConstants.h"
#include "weather/WeatherExtraction.h"
#include "weather/WeatherReport.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace quorp::weather;

const std::string Sections =
    "<div class=\"currentCon\">\n<strong class=\"obsText\">Partly Cloudy</strong>\n"
    "<div class=\"obsTemp\"><strong class=\"obsTempText\">72&deg;F</strong></div>\n"
    "<div class=\"obsLabel\">Wind:</div><div class=\"obsValue\">From NW at 10 mph</div>\n"
    "<div class=\"obsLabel\">Humidity:</div><div class=\"obsValue\">45%</div>\n"
    "<div class=\"obsLabel\">Pressure:</div><div class=\"obsValue\">30.12&nbsp;in. <img "
    "src=\"r.gif\"></div>\n"
    "<div class=\"obsLabel\">Dew Point:</div><div class=\"obsValue\">50&deg;F</div>\n"
    "<div class=\"obsLabel\">Visibility:</div><div class=\"obsValue\">10.0 miles</div>\n</div>";
const std::string Head = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n"
                         "<html><head><title>Springfield, IL Weather Forecast</title></head><body>";

void extract(benchmark::State& state, const std::string& reply, bool expectFound) {
    for (auto _ : state) {
        auto found = ExtractWeather(reply);
        if (found.has_value() != expectFound) state.SkipWithError("unexpected result");
        benchmark::DoNotOptimize(found);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * reply.size()));
}

void BM_ExtractSmallPage(benchmark::State& state) {
    extract(state, Head + Sections + "</body></html>", true);
}

void BM_ExtractHeavyPage(benchmark::State& state) {
    std::string reply = Head + "<script>";
    reply.append(WeatherReplyMaxBytes - 4096 - reply.size(), 'x');
    reply += "</script>" + Sections + "</body></html>";
    extract(state, reply, true);
}

void BM_ExtractNearMisses(benchmark::State& state) {
    std::string reply = Head + Sections.substr(0, Sections.find("Wind:"));
    const std::string misses = "OBSTEMPTEX humidit wind div clas ";
    while (reply.size() + misses.size() < WeatherReplyMaxBytes)
        reply += misses;
    extract(state, reply, false);
}

void BM_ComposeReport(benchmark::State& state) {
    const WeatherObservation observation{
        "Springfield, IL ", "Partly Cloudy", "72", "From NW at 10 mph", "45%", "30.12", "50", "10 miles"};
    const WeatherSettings settings;
    for (auto _ : state)
        benchmark::DoNotOptimize(ComposeWeatherReport(observation, settings, WeatherSiteName));
}

} // namespace

BENCHMARK(BM_ExtractSmallPage);
BENCHMARK(BM_ExtractHeavyPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExtractNearMisses)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComposeReport);
BENCHMARK_MAIN();
