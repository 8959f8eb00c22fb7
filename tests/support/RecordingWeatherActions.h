#pragma once
#include "weather/WeatherReporter.h"

#include <string>
#include <vector>

namespace quorp::testing {

// Records what the weather report asks of the rest of the character: every utterance, in order, and how
// often the random phrases were held off.
struct RecordingWeatherActions : weather::WeatherActions {
    std::vector<std::string> spoken;
    int quietStarts = 0;
    void Speak(const std::string& text) override { spoken.push_back(text); }
    void StartWeatherQuiet() override { ++quietStarts; }
};

} // namespace quorp::testing
