#pragma once
#include <string>
#include <string_view>

// Comparisons without regard to case shared by the extraction and the report; case folding touches ASCII
// letters only, so byte positions stay those of the page. Replacing, trimming and lowering are in
// text/TextEdits.h.
namespace quorp::weather {

bool EqualsIgnoringCase(std::string_view a, std::string_view b);
// The first occurrence of `marker` in `text`, ignoring the case of ASCII letters; npos when absent.
std::size_t FindFolded(std::string_view text, std::string_view marker);

} // namespace quorp::weather
