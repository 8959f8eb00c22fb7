#pragma once
#include "net/NetFetcher.h"
#include "settings/Settings.h"
#include "weather/WeatherConstants.h"
#include "weather/WeatherSource.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace quorp::weather {

// What the weather report needs of the rest of the character.
class WeatherActions {
public:
    virtual ~WeatherActions() = default;
    // Every utterance goes through the speaking pipeline.
    virtual void Speak(const std::string& text) = 0;
    // Random phrases are held off for a while: the scheduler's WeatherQuiet.
    virtual void StartWeatherQuiet() = 0;
};

// The ten apologies, spoken in rotation one per failure; `number` is 1 to 10.
std::string FailurePhrase(int number, std::string_view siteName);
// The weather report: fetches the source's page for a zip code over the shared socket, cuts the observation
// out of it, words it and speaks it; every failure ends in one spoken apology, the next of ten in rotation.
class WeatherReporter {
public:
    struct Parts {
        net::NetFetcher& net;
        const settings::Settings& settings; // read at each report
        WeatherActions& actions;
        std::string& LastPhrase;     // set to the report, so that Shift+click repeats it
        int& WeatherFailCount;       // number of the apology spoken last, 0 before the first
        const WeatherSource& source; // the site asked
    };
    explicit WeatherReporter(Parts parts);

    // The scheduler's report: no status window. Returns once the report or the apology has been handed to
    // Speak; events run while the page is fetched.
    void WeatherQuorp(const std::string& zipCode);
    // A report the user asked for ("Get Weather!", the control panel's "Test Settings"): the same, with the
    // status window showing "Connecting..." while the page is fetched.
    void WeatherQuorpWithProgress(const std::string& zipCode);

private:
    void report(const std::string& zipCode, bool showWindow);
    void fail(bool windowIsOurs);

    Parts p_;
};

} // namespace quorp::weather
