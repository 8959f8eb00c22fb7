#pragma once
#include <string>
#include <string_view>

// Small edits of UTF-8 text that every part of the program shares. "Blanks" are space characters (U+0020)
// only; case changes touch the ASCII letters only, so multi-byte characters and byte positions stay as they
// were whatever the locale.
namespace quorp::text {

// `text` with every occurrence of `what` replaced by `with`, from left to right: each search starts after
// the last occurrence in the text as it was, so nothing a replacement leaves is looked at again. An empty
// `what` leaves the text as it is. A shorter or equal `with` edits the text in place. When `text` is moved
// in, `what` and `with` must not look into it.
std::string ReplaceAll(std::string text, std::string_view what, std::string_view with);

// The trims return a view into `text`: keep what it looks into alive while the view is used.

// `text` without the blanks at both ends; line breaks, tabs and other characters at the ends stay.
[[nodiscard]] std::string_view TrimBlanks(std::string_view text);
// `text` without the blanks at its end.
[[nodiscard]] std::string_view TrimTrailingBlanks(std::string_view text);
// `text` without the blanks and tabs at both ends; line breaks stay.
[[nodiscard]] std::string_view TrimBlanksAndTabs(std::string_view text);
// `text` without the blanks and tabs at its end.
[[nodiscard]] std::string_view TrimTrailingBlanksAndTabs(std::string_view text);
// `text` without the white space of markup (blanks, tabs, carriage returns, line feeds) at both ends.
[[nodiscard]] std::string_view TrimWhitespace(std::string_view text);

// `c` in lower case when it is an ASCII capital, else `c` itself.
constexpr char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
// `text` with its ASCII capitals in lower case; every other byte stays.
std::string LowerAscii(std::string_view text);

} // namespace quorp::text
