#pragma once
#include <cstddef>

namespace quorp::weather {

// The weather site: its pages are fetched from WeatherHost over plain HTTP on port 80, and its display name
// is spoken in the report's opening and in two of the apologies.
inline constexpr const char* WeatherHost = "www.windvane.example";
inline constexpr const char* WeatherSiteName = "Windvane";
// The site's address, for opening it in the user's browser.
inline constexpr const char* WeatherSiteUrl = "http://www.windvane.example";

// The page for a zip code: LocalPathPrefix when the zip code, untrimmed, is six characters long (a postal
// code such as K1A0B1), TravelPathPrefix otherwise; then the trimmed code and "?".
inline constexpr const char* LocalPathPrefix = "/weather/local/";
inline constexpr const char* TravelPathPrefix = "/outlook/travel/businesstraveler/local/";

// A weather page is read only up to this size: the fetch drops a reply that grows past it and the report
// ends in an apology. Every value is cut within 32,767 characters of the section before it, but sections
// may lie far apart on a page; two megabytes leave room for the heaviest page while bounding the memory
// a hostile or broken server can take.
inline constexpr std::size_t WeatherReplyMaxBytes = 2u * 1024u * 1024u;

// The progress window's status text while the page arrives.
inline constexpr const char* WeatherReceiveStatus = "Retrieving Weather Information...";

// For tests of the whole program only: when this environment variable holds a host name, the weather
// report asks that host instead of WeatherHost (still on port 80). WeatherHostFor() is the one reader.
inline constexpr const char* WeatherHostTestVariable = "QUORP_TEST_WEATHER_HOST";

} // namespace quorp::weather
