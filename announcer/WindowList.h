#pragma once
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorp::announcer {

// The list of window titles to announce, a text file in the program's folder.
inline constexpr const char* WindowListFileName = "QuorpWin.CfgFile";
// Titles watched at most; what follows the last of them in the file is ignored.
inline constexpr std::size_t WindowSlotCount = 256;
// The watched titles must lie within this many bytes from the start of the file: a field that runs past
// it is no title, and the file is not in the form of a title list.
inline constexpr std::size_t WindowListMaxBytes = 1024 * 1024;

// The titles written when the file is missing or cannot be read, in this order.
extern const std::array<const char*, 35> DefaultWindowTitles;

// The default list as written: each title in double quotes on a line of its own, ended by CR LF.
std::string DefaultWindowListText();

// Reads the fields of a title list, at most WindowSlotCount of them. A field in double quotes is the text
// between the quotes (commas and blanks included; what stands after the closing quote up to the next
// comma or line end is dropped); an unquoted field runs to the next comma or line end without its leading
// and trailing blanks. Commas and line ends (CR LF, CR or LF) separate fields; an empty line is an empty
// field. The titles are UTF-8 when all of them are valid UTF-8 (a byte order mark at the start is dropped),
// else they are all read as Windows-1252.
//
// Nothing when the bytes are not a title list: a NUL byte among the fields read, a quote that is never
// closed, or a field still running at the end of `bytes` while `truncated` says the file goes on.
std::optional<std::vector<std::string>> ReadWindowList(std::string_view bytes, bool truncated = false);

// A UTF-8 text with its letters in lower case, for comparing titles without regard to case: ASCII, the
// Latin-1 and Latin Extended-A letters, Greek and Cyrillic. Other characters stay as they are.
std::string FoldCase(std::string_view utf8);

} // namespace quorp::announcer
