/*
 * Carries out the shared text edits declared in the header. ReplaceAll either compacts the string
 * in place or builds a new one, depending on whether the replacement can grow the text. The trims
 * never copy: they narrow a view from its ends using one of three character tests, and the
 * two-sided ones trim the start first and then the end of what is left.
 */
#include "text/TextEdits.h"

#include <cstring>
#include <utility>

namespace quorp::text {

std::string ReplaceAll(std::string text, std::string_view what, std::string_view with) {
    if (what.empty()) return text;
    std::size_t at = text.find(what);
    if (at == std::string::npos) return text;
    // Here the write position never passes the read position, so the bytes still to be searched
    // are untouched when find reaches them. Example: "aXXb", what "XX", with "Y": at=1, the "Y"
    // goes to 1, write=2, read=3; then the tail "b" moves to 2 and the size becomes 2+4-3=3,
    // giving "aYb".
    if (with.size() <= what.size()) {
        // Shrinking or as long: the text left of the reading place is written over as it is read.
        std::size_t write = at;
        std::size_t read = at;
        while (at != std::string::npos) {
            // memmove, not memcpy: source and destination may overlap once earlier occurrences
            // have shrunk the text.
            std::memmove(text.data() + write, text.data() + read, at - read);
            write += at - read;
            if (!with.empty()) std::memcpy(text.data() + write, with.data(), with.size());
            write += with.size();
            read = at + what.size();
            at = text.find(what, read);
        }
        std::memmove(text.data() + write, text.data() + read, text.size() - read);
        text.resize(write + text.size() - read);
        return text;
    }
    // A growing replacement cannot work in place, so a new string is built; the extra eighth
    // reserved is only a first guess and append grows the string further as needed.
    std::string result;
    result.reserve(text.size() + text.size() / 8);
    std::size_t from = 0;
    for (; at != std::string::npos; at = text.find(what, from)) {
        result.append(text, from, at - from);
        result.append(with);
        from = at + what.size();
    }
    result.append(text, from);
    return result;
}

namespace {

template <typename IsTrimmed> std::string_view trimmedStart(std::string_view text, IsTrimmed isTrimmed) {
    while (!text.empty() && isTrimmed(text.front()))
        text.remove_prefix(1);
    return text;
}

template <typename IsTrimmed> std::string_view trimmedEnd(std::string_view text, IsTrimmed isTrimmed) {
    while (!text.empty() && isTrimmed(text.back()))
        text.remove_suffix(1);
    return text;
}

bool isBlank(char c) {
    return c == ' ';
}

bool isBlankOrTab(char c) {
    return c == ' ' || c == '\t';
}

bool isWhitespace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

std::string_view TrimBlanks(std::string_view text) {
    return trimmedEnd(trimmedStart(text, isBlank), isBlank);
}

std::string_view TrimTrailingBlanks(std::string_view text) {
    return trimmedEnd(text, isBlank);
}

std::string_view TrimBlanksAndTabs(std::string_view text) {
    return trimmedEnd(trimmedStart(text, isBlankOrTab), isBlankOrTab);
}

std::string_view TrimTrailingBlanksAndTabs(std::string_view text) {
    return trimmedEnd(text, isBlankOrTab);
}

std::string_view TrimWhitespace(std::string_view text) {
    return trimmedEnd(trimmedStart(text, isWhitespace), isWhitespace);
}

std::string LowerAscii(std::string_view text) {
    std::string lowered(text);
    for (char& c : lowered)
        c = LowerAscii(c);
    return lowered;
}

} // namespace quorp::text
