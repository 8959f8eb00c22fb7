/*
 * LiteralReplace is the primitive the rest are built on. LiteralRemoveBlocks and LiteralFilterPage
 * find positions again on the whole text after every change. LiteralEntities rewrites entities;
 * LiteralFilterPage then drops the reply header, title and chosen block kinds, turns separators
 * into spaces and <br> into CR LF, strips tags and trims.
 */
#pragma once
// The web text browser's filters exactly as the procedure is written, one step and one round at a time,
// each search made afresh on the whole text: the reference that the program's faster filters must equal
// (tests) and beat (benchmarks).
#include "tests/support/LiteralStripTags.h"

#include <cstddef>
#include <string>

namespace quorp::testing {

inline std::string LiteralReplace(const std::string& text, const std::string& what, const std::string& with) {
    std::string result;
    std::size_t from = 0;
    // Searching resumes after each match, so matches never overlap: replacing "aa" in "aaa"
    // removes one copy and keeps the last a.
    for (std::size_t at; (at = text.find(what, from)) != std::string::npos; from = at + what.size()) {
        result.append(text, from, at - from);
        result.append(with);
    }
    result.append(text, from);
    return result;
}

inline std::string LiteralLowerCase(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

inline std::string LiteralTrim(const std::string& text) {
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && text[first] == ' ')
        ++first;
    while (last > first && text[last - 1] == ' ')
        --last;
    return text.substr(first, last - first);
}

// One kind of block: repeat while both markers are found and the opening one comes first.
inline std::string LiteralRemoveBlocks(std::string text, const std::string& open, const std::string& close,
                                       int* removed = nullptr) {
    for (;;) {
        // Lower-casing keeps every length, so positions found in lower apply to text; the markers
        // match only when written in lower case.
        const std::string lower = LiteralLowerCase(text);
        const std::size_t start = lower.find(open);
        const std::size_t end = lower.find(close);
        // A closer before the first opener ends the work, even if a later pair would match.
        if (start == std::string::npos || end == std::string::npos || end < start) return text;
        const std::string block = LiteralTrim(text.substr(start, end + close.size() - start));
        // Every copy goes at once; the block is non-empty and taken from text, so each round
        // shortens text and the loop ends.
        text = LiteralReplace(text, block, "");
        if (removed) ++*removed;
    }
}

struct LiteralChoices {
    bool html = true, title = true, css = true, forms = true, javascript = true;
};

inline std::string LiteralEntities(std::string text) {
    // The LF CR left here later becomes two spaces through the CR and LF replacements.
    text = LiteralReplace(text, "&nbsp;", "\n\r");
    text = LiteralReplace(text, "&quot;", "");
    text = LiteralReplace(text, "&#", "#");
    text = LiteralReplace(text, "&lt", "<");
    text = LiteralReplace(text, "&gt", ">");
    text = LiteralReplace(text, "%20", "");
    text = LiteralReplace(text, "&copy;", "\u00A9");
    text = LiteralReplace(text, "&raquo;", "");
    // Runs last, so &amp;quot; becomes andquot; rather than being removed.
    text = LiteralReplace(text, "&amp;", "and");
    return text;
}

// The filters after the entity pass; `removed` counts the blocks and stray ">" removed.
inline std::string LiteralFilterPage(std::string text, const LiteralChoices& choices,
                                     int* removed = nullptr) {
    {
        const std::size_t start = text.find("HTTP");
        const std::size_t lineFeed = text.find("\n\r");
        // In a reply like GeneratedWebPage's, the first LF CR is the middle of the CR LF CR LF
        // that ends the header; the cut runs from HTTP through that pair and leaves the header's
        // last LF.
        if (start != std::string::npos && lineFeed != std::string::npos && lineFeed + 1 > start)
            text = LiteralReplace(text, text.substr(start, lineFeed + 2 - start), "");
    }
    if (choices.title) {
        const std::size_t start = text.find("<title>");
        const std::size_t close = text.find("</title>");
        if (start != std::string::npos && close != std::string::npos && close + 7 > start)
            text = LiteralReplace(text, text.substr(start, close + 8 - start), "");
    }
    if (choices.javascript) {
        text = LiteralRemoveBlocks(text, "<script", "</script>", removed);
        text = LiteralRemoveBlocks(text, "<noscript", "</noscript>", removed);
    }
    if (choices.css) text = LiteralRemoveBlocks(text, "<style", "</style>", removed);
    if (choices.forms) text = LiteralRemoveBlocks(text, "<form", "</form>", removed);
    text = LiteralReplace(text, "|", "  ");
    text = LiteralReplace(text, "#149;", "");
    // Line breaks become spaces before <br> turns into CR LF, so the only breaks left come from
    // <br> tags.
    text = LiteralReplace(text, "\r", " ");
    text = LiteralReplace(text, "\n", " ");
    text = LiteralReplace(text, "\t", "");
    text = LiteralReplace(text, "<BR>", "\r\n");
    text = LiteralReplace(text, "<br>", "\r\n");
    // Stray > characters the stripper drops add to the same removed count as the blocks.
    if (choices.html) text = LiteralStripTags(text, removed);
    return LiteralTrim(text);
}

} // namespace quorp::testing
