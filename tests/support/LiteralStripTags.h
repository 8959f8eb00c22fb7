#pragma once
// Tag removal exactly as the procedure is written, one round at a time: the reference that the program's
// faster StripTags must equal (tests) and beat (benchmarks).
#include <cstddef>
#include <string>

namespace quorp::testing {

// Removes a ">" that stands before the first "<" (counted in `strayClosers`), else every copy of the
// first whole tag; stops as soon as no "<" or no ">" is left.
inline std::string LiteralStripTags(std::string text, int* strayClosers = nullptr) {
    std::string rest; // kept from round to round, so that its memory is reused
    for (;;) {
        const std::size_t open = text.find('<');
        const std::size_t close = text.find('>');
        if (open == std::string::npos || close == std::string::npos) return text;
        if (close < open) {
            text.erase(close, 1);
            if (strayClosers) ++*strayClosers;
            continue;
        }
        const std::string tag = text.substr(open, close - open + 1);
        rest.clear();
        std::size_t from = 0;
        for (std::size_t at; (at = text.find(tag, from)) != std::string::npos; from = at + tag.size())
            rest.append(text, from, at - from);
        rest.append(text, from);
        text.swap(rest);
    }
}

} // namespace quorp::testing
