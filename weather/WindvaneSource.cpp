#include "weather/WindvaneSource.h"

#include "net/NetState.h"
#include "text/IncomingText.h"
#include "text/TextEdits.h"
#include "weather/WeatherExtraction.h"

namespace quorp::weather {

namespace {

// Characters, not bytes: a zip code typed with an accented letter still counts its letters.
std::size_t characterCount(std::string_view text) {
    std::size_t count = 0;
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
    return count;
}

} // namespace

std::string WeatherPath(std::string_view zipCode) {
    std::string path = characterCount(zipCode) == 6 ? LocalPathPrefix : TravelPathPrefix;
    return path.append(text::TrimBlanks(zipCode)).append("?");
}

std::string WeatherHostFor(const char* testOverride) {
    if (testOverride != nullptr && net::CanStartFetch(testOverride, "/")) return testOverride;
    return WeatherHost;
}

net::FetchRequest WindvaneSource::request(std::string_view zipCode) const {
    net::FetchRequest request;
    request.host = host_;
    request.path = WeatherPath(zipCode);
    request.version = net::HttpVersion::Http11;
    request.maxReplyBytes = WeatherReplyMaxBytes;
    return request;
}

std::optional<WeatherObservation> WindvaneSource::read(std::string_view reply) const {
    // The page is cut as the bytes the site sent (the markers are plain ASCII, so positions are the same
    // in any single-byte reading); the texts cut out are then read as UTF-8 when the whole page is valid
    // UTF-8, else as Windows-1252.
    std::optional<WeatherObservation> observation = ExtractWeather(reply);
    if (!observation || text::IsValidUtf8(reply)) return observation;
    for (std::string* field :
         {&observation->Location, &observation->Conditions, &observation->TemperatureText,
          &observation->WindText, &observation->HumidityText, &observation->PressureText,
          &observation->DewPointText, &observation->VisibilityText})
        *field = text::Windows1252ToUtf8(*field);
    return observation;
}

} // namespace quorp::weather
