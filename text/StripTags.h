#pragma once
#include <functional>
#include <string>

namespace quorp::text {

// Removes markup tags; stops as soon as no "<" or no ">" is left. `onStrayCloser` runs each time a ">" that
// stands before the first "<" is removed.
std::string StripTags(std::string text, const std::function<void()>& onStrayCloser = {});
// The same in one pass from left to right, for texts of many distinct tags; StripTags goes over to it once
// a few rounds as written have not finished the text.
std::string StripTagsInOnePass(std::string text, const std::function<void()>& onStrayCloser = {});

} // namespace quorp::text
