#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace quorp::reader {

// The Say it window's text browser: from a typed address to the request, and from a fetched page to the
// plain text that is read aloud. The filtering is literal text work, not HTML parsing.

// A typed address, normalised and split for the request.
struct WebAddress {
    std::string address; // what the URL box holds afterwards: every "http://" removed, blanks trimmed
    std::string host;    // everything before the first "/" (the whole address when "/" is missing or first)
    std::string path;    // the rest; "/" appended when it holds no "." and does not end with "/" already
};
WebAddress NormaliseAddress(std::string_view typed);

// The entity replacements on the raw reply, in their order: "&nbsp;" becomes a line feed and a carriage
// return, "&quot;" goes, "&#" becomes "#", "&lt" and "&gt" (without their semicolon) become "<" and ">",
// "%20" goes, "&copy;" becomes the copyright sign, "&raquo;" goes, "&amp;" becomes "and".
std::string ReplaceEntities(std::string_view reply);

// Which parts of the markup the filters take out (the window's five check boxes).
struct FilterChoices {
    bool html = true;       // the remaining tags
    bool title = true;      // the title element
    bool css = true;        // style blocks
    bool forms = true;      // form blocks
    bool javascript = true; // script and noscript blocks
};

// The filters, in order: the status line and headers up to the blank line; the title; the script,
// noscript, style and form blocks (each block removed together with every identical copy, markers found
// without regard to case); the clean-up of bars, bullets, line ends, tabs and line-break tags; the tags;
// and the blanks at both ends. `onPieceRemoved` runs once per block removed and once per stray ">" that the
// tag removal drops (the progress bar counts them).
std::string FilterPage(std::string page, const FilterChoices& choices,
                       const std::function<void()>& onPieceRemoved = {});

// One kind of block, for the benchmark and the tests: removes the first block from `open` (matched as a
// prefix, without regard to case) to the first `close` after it, with its identical copies, and again,
// until either marker is missing or the closing one comes first. Both markers are given in lower case,
// start with "<" and hold no other "<". The work grows with the page's size, not with its square: a page
// built so that following the rounds exactly would take more than a few times its size in work has its
// remaining blocks removed where each is found first, its copies in their own turn (see WebText.cpp).
std::string RemoveBlocks(std::string text, std::string_view open, std::string_view close,
                         const std::function<void()>& onBlockRemoved = {});

// What the text box shows and the voice reads of a page, kept to what a text box lays out at once: at most
// MaxShownBytes of the text (cut between characters), every run without blanks longer than MaxRunBytes
// broken by a line feed (a text box lays a long unbroken run out very slowly), the first blank (space or tab)
// after MaxLineBytes of a line made a line feed (a text box lays out a whole line, blanks and all, as soon
// as any of it shows: 256 KiB on one line took a third of a second), and, when the text was longer, a last
// line saying how much of the `what` ("page", "pasted text") was left out.
inline constexpr std::size_t MaxShownBytes = 256 * 1024;
inline constexpr std::size_t MaxRunBytes = 200;
inline constexpr std::size_t MaxLineBytes = 2000;
std::string BoundedText(std::string_view text, std::string_view what = "page");
// The last line of a cut text, for `left` characters left out.
std::string CutNotice(std::size_t left, std::string_view what = "page");

// What the text box shows after a failed fetch.
inline constexpr std::string_view ConnectFailedText = "There was a problem connecting to the site!";

} // namespace quorp::reader
