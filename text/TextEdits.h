#pragma once
#include <string>
#include <string_view>

namespace quorp::text {

// `text` with every occurrence of `what` (not empty) replaced by `with`, from left to right.
std::string ReplaceAll(std::string_view text, std::string_view what, std::string_view with);

} // namespace quorp::text
