#include "weather/WeatherExtraction.h"

#include "text/TextEdits.h"
#include "weather/WeatherText.h"

namespace quorp::weather {

namespace {

constexpr auto npos = std::string_view::npos;

enum class Search { Exact, Folded };

std::size_t find(std::string_view text, std::string_view marker, Search search) {
    return search == Search::Folded ? FindFolded(text, marker) : text.find(marker);
}

// The working copy of the reply, cut shorter step by step. A failed step leaves `failed` set and every
// later step does nothing.
class WeatherPage {
public:
    explicit WeatherPage(std::string_view reply) : page_(reply) {}

    bool failed() const { return failed_; }

    // The page becomes its own text from the marker's first character on.
    void cutAt(std::string_view marker, Search search) {
        if (failed_) return;
        const std::size_t at = find(page_, marker, search);
        if (at == npos) {
            failed_ = true;
            return;
        }
        page_.remove_prefix(at);
    }

    // The page becomes its own text from one character after the marker's first character on; without the
    // marker it stays as it is.
    void skipPastStartOf(std::string_view marker, Search search) {
        if (failed_) return;
        const std::size_t at = find(page_, marker, search);
        if (at != npos) page_.remove_prefix(at + 1);
    }

    // The text after the first ">" (from the start without one) up to the end marker.
    std::string_view valueUpTo(std::string_view endMarker, Search search) {
        if (failed_) return {};
        const std::size_t closer = page_.find('>');
        const std::size_t start = closer == npos ? 0 : closer + 1;
        const std::size_t end = find(page_, endMarker, search);
        if (end == npos || end + 1 > MaxEndMarkerPosition || end < start) {
            failed_ = true;
            return {};
        }
        return page_.substr(start, end - start);
    }

private:
    std::string_view page_;
    bool failed_ = false;
};

// The location: from after "<title>" (from the seventh character without one) up to the first "weather"
// anywhere in the reply, headers included, both searched ignoring case.
std::optional<std::string> location(std::string_view reply) {
    const std::size_t title = FindFolded(reply, "<title>");
    const std::size_t start = (title == npos ? 0 : title + 1) + 7; // 1-based
    const std::size_t word = FindFolded(reply, "weather");
    if (word == npos) return std::nullopt;
    const std::size_t end = word + 1;
    if (end > MaxEndMarkerPosition || end < start) return std::nullopt;
    return std::string(reply.substr(start - 1, end - start));
}

// A section found ignoring case: its label, then its value in the next "div class=" up to `endMarker`.
std::string_view section(WeatherPage& page, std::string_view label, std::string_view endMarker) {
    page.cutAt(label, Search::Folded);
    page.cutAt("div class=", Search::Folded);
    return page.valueUpTo(endMarker, Search::Folded);
}

} // namespace

std::optional<WeatherObservation> ExtractWeather(std::string_view reply) {
    WeatherObservation found;
    auto place = location(reply);
    if (!place) return std::nullopt;
    found.Location = std::move(*place);

    WeatherPage page(reply);
    page.cutAt("<div class=\"currentCon\">", Search::Exact);
    page.skipPastStartOf("<strong class", Search::Exact);
    found.Conditions = std::string(page.valueUpTo("</strong>", Search::Exact));

    page.cutAt("obstemptext", Search::Folded);
    found.TemperatureText = text::TrimBlanks(text::ReplaceAll(
        text::LowerAscii(std::string(page.valueUpTo("</strong>", Search::Folded))), "&deg;f", ""));
    found.WindText = text::TrimBlanks(section(page, "wind:", "</div>"));
    found.HumidityText = text::TrimBlanks(section(page, "humidity:", "</div>"));
    found.PressureText = text::ReplaceAll(
        text::ReplaceAll(std::string(section(page, "pressure:", "<img")), "&nbsp;in.", ""), " ", "");
    found.DewPointText = text::TrimBlanks(text::ReplaceAll(
        text::ReplaceAll(std::string(section(page, "dew point:", "</div>")), "Dew Point:  ", ""), "&deg;F",
        ""));
    found.VisibilityText = text::ReplaceAll(std::string(section(page, "visibility:", "</div>")), ".0", "");

    if (page.failed()) return std::nullopt;
    return found;
}

} // namespace quorp::weather
