/*
 * One Mersenne Twister seeded from seed makes every choice, so the same size and seed give the
 * same page. The lambdas word, sentence and script draw from it, and script shares a block counter
 * with the main loop. A fixed reply header, head and navigation bar come first, then random blocks
 * until the size is reached, then a fixed footer.
 */
#pragma once
// Web pages made up for the text browser's tests and benchmarks: a reply with its status line and headers,
// then a page of the usual kind (head with title, styles and scripts, navigation, paragraphs with inline
// markup and entities, a form, more scripts, a footer), each block different from the others, as on a
// real page, except for the few a real page repeats (an empty script tag for a library, a tracking pixel's
// noscript).
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>

namespace quorp::testing {

inline std::string GeneratedWebPage(std::size_t size, std::uint32_t seed = 1) {
    std::mt19937 random(seed);
    const char* const words[] = {"quorp", "speaks",  "the",   "weather", "today",   "window",
                                 "news",  "garden",  "river", "market",  "Station", "evening",
                                 "of",    "and",     "a",     "little",  "report",  "story",
                                 "city",  "Council", "music", "train",   "open",    "late"};
    // Divides by the array's element count, 24 here, so each call yields one listed word.
    auto word = [&] { return std::string(words[random() % (sizeof words / sizeof *words)]); };
    auto sentence = [&] {
        std::string text = word();
        // Six to nineteen more words follow the first, since random() % 14 gives 0 to 13.
        const auto count = 6 + random() % 14;
        for (std::size_t i = 0; i < count; ++i) {
            text += ' ';
            // Outcomes 6 to 15, ten of sixteen, give a plain word; cases 0 to 5 add bold, a link
            // or entities for the filters to handle.
            switch (random() % 16) {
            case 0:
                text += "<b>" + word() + "</b>";
                break;
            case 1:
                text +=
                    "<a href=\"/story/" + std::to_string(random() % 100000) + ".html\">" + word() + "</a>";
                break;
            case 2:
                text += word() + "&nbsp;" + word();
                break;
            case 3:
                text += "&quot;" + word() + "&quot;";
                break;
            case 4:
                text += word() + " &amp; " + word();
                break;
            case 5:
                text += "it&#8217;s";
                break;
            default:
                text += word();
            }
        }
        return text + ".";
    };

    std::string body;
    // Shared by script, style and form blocks, so each gets its own number and no two of them are
    // the same text.
    std::size_t block = 0;
    auto script = [&] {
        const std::string slot = "slot" + std::to_string(++block);
        const std::string id = std::to_string(random());
        // The script body holds a bare < and >, which the tag stripper would take for a tag unless
        // the script block goes first.
        return "<script type=\"text/javascript\">\nvar " + slot + " = {id: " + id +
               ", size: [300, 250]};\nif (a < b && c > d) { show(" + slot + "); }\n</script>\n";
    };
    // Header lines end in CR LF and an empty line ends the header, so a LF CR pair stands right
    // before the body.
    std::string page = "HTTP/1.0 200 OK\r\nDate: Mon, 14 Dec 2026 01:00:00 GMT\r\nServer: test\r\n"
                       "Content-Type: text/html; charset=utf-8\r\nConnection: close\r\n\r\n";
    page += "<!DOCTYPE html>\n<html>\n<head>\n<title>The Daily Quorp &raquo; News</title>\n";
    page += "<style type=\"text/css\">\nbody { font: 12px sans-serif; }\n.nav a { color: #333; }\n</style>\n";
    page += "<script src=\"/js/library.js\"></script>\n" + script() + "</head>\n<body>\n";
    page += "<div class=\"nav\"><a href=\"/\">Home</a> | <a href=\"/news/\">News</a> | "
            "<a href=\"/weather/\">Weather</a></div>\n";
    // Whole blocks are added until the size is reached, so the page overshoots by up to one block
    // plus the footer; a size below the fixed opening gives no body blocks.
    while (page.size() < size) {
        // Cases 0 to 7 each have odds of 1 in 24; the other 16 outcomes give a story paragraph.
        switch (random() % 24) {
        case 0:
            page += script();
            break;
        case 1:
            page += "<noscript><img src=\"/pixel.gif\" alt=\"\"></noscript>\n";
            break;
        case 2:
            page += "<style>\n.box" + std::to_string(++block) +
                    " { margin: " + std::to_string(random() % 20) + "px; }\n</style>\n";
            break;
        case 3:
            page += "<form action=\"/search\" method=\"get\"><input type=\"text\" name=\"q" +
                    std::to_string(++block) + "\"><input type=\"submit\" value=\"Go\"></form>\n";
            break;
        case 4:
            page += "<script src=\"/js/library.js\"></script>\n";
            break;
        case 5:
            page += "<h2>" + word() + " " + word() + "</h2>\n";
            break;
        case 6:
            page += "<ul>\n<li>&#149; " + sentence() + "</li>\n<li>" + sentence() + "</li>\n</ul>\n";
            break;
        case 7:
            page += sentence() + "<br>\n" + sentence() + "<BR>\n";
            break;
        default:
            page += "<p class=\"story\">" + sentence() + " " + sentence() + "</p>\n\t";
        }
    }
    page += "<div class=\"footer\">&copy; 2026 The Daily Quorp | <a href=\"/about.html\">About</a></div>\n";
    page += "</body>\n</html>\n";
    return page;
}

} // namespace quorp::testing
