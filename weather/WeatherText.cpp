/*
 * Compares and searches text without regard to ASCII letter case; both functions share one
 * predicate that lowers each byte before comparing it.
 */
#include "weather/WeatherText.h"

#include "text/TextEdits.h"

#include <algorithm>

namespace quorp::weather {

namespace {
bool sameFolded(char x, char y) {
    return text::LowerAscii(x) == text::LowerAscii(y);
}
} // namespace

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    // The size check comes first, so std::equal never reads past the end of b.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), sameFolded);
}

std::size_t FindFolded(std::string_view text, std::string_view marker) {
    const auto found = std::search(text.begin(), text.end(), marker.begin(), marker.end(), sameFolded);
    // An empty marker matches at the start, so it yields 0, even in empty text, and never npos.
    if (found == text.end() && !marker.empty()) return std::string_view::npos;
    return static_cast<std::size_t>(found - text.begin());
}

} // namespace quorp::weather
