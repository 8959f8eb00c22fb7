#pragma once
#include "net/NetFetcher.h"
#include "weather/WeatherObservation.h"

#include <optional>
#include <string>
#include <string_view>

namespace quorp::weather {

// One weather site: how to ask it about a place and how to read its answer. The report itself (fetching,
// wording, apologies) is the same for every site; a new site is one new implementation of this.
class WeatherSource {
public:
    virtual ~WeatherSource() = default;
    // The site's name, spoken in the report's opening and in two of the apologies.
    virtual std::string displayName() const = 0;
    // The site's address, for opening it in the user's browser.
    virtual std::string siteAddress() const = 0;
    // What to fetch for a zip code (never blank): host, path, request version and the size cap. The
    // reporter adds how the progress is shown.
    virtual net::FetchRequest request(std::string_view zipCode) const = 0;
    // The observation in a whole reply (status line and headers included), its texts in UTF-8 and in the
    // forms WeatherObservation describes; empty when the page does not have the site's shape.
    virtual std::optional<WeatherObservation> read(std::string_view reply) const = 0;
};

} // namespace quorp::weather
