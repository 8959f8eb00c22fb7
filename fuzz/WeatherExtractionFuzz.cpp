// The weather page as the site's server sends it: the observation cut out of it by its markers.
#include "weather/WeatherExtraction.h"
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)quorp::weather::ExtractWeather(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
