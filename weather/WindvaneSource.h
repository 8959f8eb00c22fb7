#pragma once
#include "weather/WeatherConstants.h"
#include "weather/WeatherSource.h"

#include <string>
#include <string_view>

namespace quorp::weather {

// The page for a zip code: the local page for a code of exactly six characters (counted before trimming),
// the travel page otherwise; then the trimmed code and "?".
std::string WeatherPath(std::string_view zipCode);
// The weather host to ask: WeatherHost, unless `testOverride` (the value of WeatherHostTestVariable, or
// null) holds something usable as a host name.
std::string WeatherHostFor(const char* testOverride);

// The Windvane site: an HTML page per zip code, cut by literal markers (WeatherExtraction.h).
class WindvaneSource final : public WeatherSource {
public:
    explicit WindvaneSource(std::string host = WeatherHost) : host_(std::move(host)) {}

    std::string displayName() const override { return WeatherSiteName; }
    std::string siteAddress() const override { return WeatherSiteUrl; }
    net::FetchRequest request(std::string_view zipCode) const override;
    std::optional<WeatherObservation> read(std::string_view reply) const override;

private:
    std::string host_;
};

} // namespace quorp::weather
