#include "weather/WeatherText.h"

#include <algorithm>

namespace quorp::weather {

namespace {
char lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
} // namespace

std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
    if (from.empty()) return text;
    std::string result;
    result.reserve(text.size());
    std::size_t start = 0;
    for (std::size_t found; (found = text.find(from, start)) != std::string::npos;
         start = found + from.size())
        result.append(text, start, found - start).append(to);
    result.append(text, start);
    return result;
}

std::string TrimBlanks(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

std::string LowerAscii(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), lowerAscii);
    return text;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return lowerAscii(x) == lowerAscii(y); });
}

std::size_t FindFolded(std::string_view text, std::string_view marker) {
    const auto found = std::search(text.begin(), text.end(), marker.begin(), marker.end(),
                                   [](char x, char y) { return lowerAscii(x) == lowerAscii(y); });
    if (found == text.end() && !marker.empty()) return std::string_view::npos;
    return static_cast<std::size_t>(found - text.begin());
}

} // namespace quorp::weather
