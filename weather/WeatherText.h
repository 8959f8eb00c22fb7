#pragma once
#include <string>
#include <string_view>

// Small text rules shared by the extraction and the report. Blanks are space characters only; case
// folding touches ASCII letters only, so byte positions stay those of the page.
namespace quorp::weather {

// Replaces every occurrence of `from` (not empty) by `to`, left to right, case-sensitive.
std::string ReplaceAll(std::string text, std::string_view from, std::string_view to);
std::string TrimBlanks(std::string_view text);
std::string LowerAscii(std::string text);
bool EqualsIgnoringCase(std::string_view a, std::string_view b);
// The first occurrence of `marker` in `text`, ignoring the case of ASCII letters; npos when absent.
std::size_t FindFolded(std::string_view text, std::string_view marker);

} // namespace quorp::weather
