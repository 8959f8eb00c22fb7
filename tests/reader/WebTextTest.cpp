#include "reader/WebText.h"
#include "tests/support/GeneratedPages.h"
#include "tests/support/LiteralWebText.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace quorp::reader {
namespace {

TEST(WebAddressTest, TypedAddressesBecomeHostAndRequestPath) {
    struct Case {
        std::string typed, address, host, path;
    };
    const std::vector<Case> cases = {
        {"www.example.com", "www.example.com", "www.example.com", "/"},
        {"http://www.example.com/news", "www.example.com/news", "www.example.com", "/news/"},
        {"  example.com/index.html  ", "example.com/index.html", "example.com", "/index.html"},
        {"example.com/a?b.c", "example.com/a?b.c", "example.com", "/a?b.c"},
        {"example.com/a?b=c", "example.com/a?b=c", "example.com", "/a?b=c/"},
        // A path that already ends with "/" is asked for as it is.
        {"http://example.com/", "example.com/", "example.com", "/"},
        {"example.com/news/", "example.com/news/", "example.com", "/news/"},
        // Every "http://" goes, in lower case only; other schemes and ports get no special treatment.
        {"http://http://example.com", "example.com", "example.com", "/"},
        {"HTTP://example.com", "HTTP://example.com", "HTTP:", "//example.com"},
        {"https://example.com/x", "https://example.com/x", "https:", "//example.com/x"},
        {"127.0.0.1:8080/x", "127.0.0.1:8080/x", "127.0.0.1:8080", "/x/"},
        // A "/" first: the whole address is taken as the host.
        {"/news", "/news", "/news", "/"},
        {"", "", "", "/"},
    };
    for (const Case& c : cases) {
        const WebAddress address = NormaliseAddress(c.typed);
        EXPECT_EQ(address.address, c.address) << c.typed;
        EXPECT_EQ(address.host, c.host) << c.typed;
        EXPECT_EQ(address.path, c.path) << c.typed;
    }
}

TEST(EntityTest, EntitiesAreReplacedInTheirOrder) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"a&nbsp;b", "a\n\rb"},
        {"&quot;hi&quot;", "hi"},
        {"it&#8217;s", "it#8217;s"},
        {"&lt;b&gt;", "<;b>;"},
        {"a%20b", "ab"},
        {"&copy; 2008", "\u00A9 2008"},
        {"&raquo;x", "x"},
        {"R&amp;D", "RandD"},
        {"&amp;nbsp;", "andnbsp;"}, // "&amp;" comes last: what it leaves is not looked at again
        {"&&#35;", "&#35;"},
    };
    for (const auto& [page, text] : cases)
        EXPECT_EQ(ReplaceEntities(page), text) << page;
}

constexpr const char* Headers = "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n";

// What the text box holds for a reply.
std::string PageText(const std::string& reply, const FilterChoices& choices = {}, int* pieces = nullptr) {
    return FilterPage(ReplaceEntities(reply), choices, [pieces] {
        if (pieces) ++*pieces;
    });
}

TEST(FilterTest, PagesBecomeTheTextThatIsRead) {
    const FilterChoices all;
    const FilterChoices none{false, false, false, false, false};
    FilterChoices noHtml;
    noHtml.html = false;
    struct Case {
        std::string body;
        FilterChoices choices;
        std::string text;
        int pieces;
    };
    const std::vector<Case> cases = {
        {"a&nbsp;b", all, "a  b", 0},
        {"R&amp;D", all, "RandD", 0},
        {"it&#8217;s", all, "it#8217;s", 0},
        {"<title>Page</title>text", all, "text", 0},
        // Two identical scripts go in one round; a closing marker first stops the script filter.
        {"a<script>x()</script>b<script>x()</script>c", all, "abc", 1},
        {"a</script>b<script>x</script>c", all, "abxc", 0},
        {"a<SCRIPT>x</Script>b<noscript>n</NOSCRIPT>c", all, "abc", 2},
        // The markers are prefixes.
        {"a<styles>b</style>c", all, "ac", 1},
        {"a<formula>b</form>c", all, "ac", 1},
        // A block gone may join what was around it into another marker.
        {"<scr<script>a</script>ipt>b</script>c", all, "c", 2},
        {"a</scr<script>2</script>ipt>b<script>3</script>c", all, "ab3c", 1},
        // Every box unticked: only the headers, entities and clean-up apply.
        {"<title>T</title><b>bold</b>\n<script>s</script>", none,
         "<title>T</title><b>bold</b> <script>s</script>", 0},
        {"a<Br>b<br>c<BR>d", all, "ab\r\nc\r\nd", 0},
        {"a<Br>b<br>c<BR>d", noHtml, "a<Br>b\r\nc\r\nd", 0},
        {"a&#149;b|c\td", all, "ab  cd", 0},
        {"&lt;b&gt;bold&lt;/b&gt;", all, ";bold;", 0},
        {"a > b <i>c</i>", all, "a  b c", 1}, // a stray ">" counts as a piece removed
        {"  <p>  text  </p>  ", all, "text", 0},
    };
    for (const Case& c : cases) {
        int pieces = 0;
        EXPECT_EQ(PageText(Headers + c.body, c.choices, &pieces), c.text) << c.body;
        EXPECT_EQ(pieces, c.pieces) << c.body;
    }
}

TEST(FilterTest, HeadersStayWithoutABlankLineAfterThem) {
    EXPECT_EQ(PageText("HTTP/1.0 200 OK\r\nX: y\r\nbody"), "HTTP/1.0 200 OK  X: y  body");
    EXPECT_EQ(PageText("no status line\r\n\r\nbody"), "no status line    body");
}

// Pages made of the pieces the filters look for, in random order: the fast filters must give what the
// procedure taken literally gives, piece count included.
std::string RandomPage(std::mt19937& random) {
    static const std::vector<std::string> pieces = {
        "<script",     "</script>", "<SCRIPT>", "<Script ", "</scr",    "ipt>",  "<scr",   "<noscript>",
        "</noscript>", "<style",    "</style>", "<STYLE>",  "</form>",  "<form", "<FORM>", "<",
        ">",           "a",         "b",        " ",        "  ",       "\n",    "\r",     "\r\n",
        "\n\r",        "\t",        "<br>",     "<Br>",     "<BR>",     "|",     "#149;",  "&amp;",
        "&nbsp;",      "&lt;",      "&gt;",     "<title>",  "</title>", "HTTP",  "<b>",    "</b>",
        "x()",         "&#149;",    "%20"};
    std::string page;
    std::vector<std::string> made;
    const auto count = random() % 60;
    for (std::size_t i = 0; i < count; ++i) {
        if (!made.empty() && random() % 8 == 0) {
            page += made[random() % made.size()]; // repeat something said before, for identical blocks
            continue;
        }
        std::string piece = pieces[random() % pieces.size()];
        if (random() % 5 == 0) piece += pieces[random() % pieces.size()] + pieces[random() % pieces.size()];
        made.push_back(piece);
        page += piece;
    }
    return page;
}

TEST(FilterTest, FastFiltersEqualTheLiteralOnesOnRandomPages) {
    std::mt19937 random(12);
    for (int round = 0; round < 20000; ++round) {
        const std::string page = RandomPage(random);
        const auto bits = random();
        const FilterChoices choices{(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0, (bits & 8) != 0,
                                    (bits & 16) == 0};
        int pieces = 0;
        int literalPieces = 0;
        const std::string literal = testing::LiteralFilterPage(
            testing::LiteralEntities(page),
            {choices.html, choices.title, choices.css, choices.forms, choices.javascript}, &literalPieces);
        ASSERT_EQ(PageText(page, choices, &pieces), literal) << "page: " << page;
        ASSERT_EQ(pieces, literalPieces) << "page: " << page;
    }
}

TEST(FilterTest, FastBlockRemovalEqualsTheLiteralOneOnRandomMarkers) {
    // Few pieces, so that markers, their copies and joins come often.
    std::mt19937 random(34);
    const std::vector<std::string> pieces = {"<script", "</script>", "<SCRIPT", "</Script>", "<scr",
                                             "ipt",     "</scr",     "ipt>",    "x",         "y",
                                             "<",       ">",         "/"};
    for (int round = 0; round < 30000; ++round) {
        std::string text;
        std::vector<std::string> made;
        const auto count = random() % 40;
        for (std::size_t i = 0; i < count; ++i) {
            std::string piece = made.size() > 2 && random() % 4 == 0
                                    ? made[random() % made.size()] + made[random() % made.size()]
                                    : pieces[random() % pieces.size()];
            made.push_back(piece);
            text += piece;
        }
        int blocks = 0;
        int literalBlocks = 0;
        ASSERT_EQ(RemoveBlocks(text, "<script", "</script>", [&] { ++blocks; }),
                  testing::LiteralRemoveBlocks(text, "<script", "</script>", &literalBlocks))
            << "text: " << text;
        ASSERT_EQ(blocks, literalBlocks) << "text: " << text;
    }
}

// Each kind of block on texts of its own markers, pieces of them and blocks that come back again and again,
// often inside pieces that a removal joins into new markers: copies cut out next to each other, opening
// markers left without their closing one, markers made across several cuts.
TEST(FilterTest, FastBlockRemovalEqualsTheLiteralOneOnRepeatedBlocks) {
    struct Kind {
        std::string open, close, openParts[2], closeParts[2];
    };
    const Kind kinds[] = {{"<script", "</script>", {"<scr", "ipt"}, {"</scr", "ipt>"}},
                          {"<noscript", "</noscript>", {"<nos", "cript"}, {"</nosc", "ript>"}},
                          {"<style", "</style>", {"<St", "yle"}, {"</sty", "LE>"}},
                          {"<form", "</form>", {"<f", "orm"}, {"</FO", "rm>"}}};
    std::mt19937 random(78);
    for (const Kind& kind : kinds) {
        const std::vector<std::string> pieces = {kind.open,
                                                 kind.close,
                                                 kind.open + ">",
                                                 kind.openParts[0],
                                                 kind.openParts[1],
                                                 "x",
                                                 kind.closeParts[0],
                                                 kind.closeParts[1],
                                                 "<",
                                                 " "};
        for (int round = 0; round < 8000; ++round) {
            // A few different blocks, each used many times, between pieces.
            std::vector<std::string> blocks;
            for (int i = 0; i < 3; ++i)
                blocks.push_back(kind.open + std::string(1 + random() % 2, static_cast<char>('a' + i)) +
                                 (random() % 3 == 0 ? kind.open : "") + kind.close);
            std::string text;
            const auto count = random() % 50;
            for (std::size_t i = 0; i < count; ++i)
                text +=
                    random() % 2 == 0 ? blocks[random() % blocks.size()] : pieces[random() % pieces.size()];
            int removed = 0;
            int literalRemoved = 0;
            ASSERT_EQ(RemoveBlocks(text, kind.open, kind.close, [&] { ++removed; }),
                      testing::LiteralRemoveBlocks(text, kind.open, kind.close, &literalRemoved))
                << "text: " << text;
            ASSERT_EQ(removed, literalRemoved) << "text: " << text;
        }
    }
}

TEST(FilterTest, FastFiltersEqualTheLiteralOnesOnPagesOfRepeatedBlocks) {
    for (std::uint32_t seed = 1; seed <= 6; ++seed) {
        const std::string page = testing::RepeatedBlocksPage(6 * 1024 * seed, seed);
        for (const FilterChoices& choices :
             {FilterChoices{}, FilterChoices{false, true, true, false, true}}) {
            int pieces = 0;
            int literalPieces = 0;
            EXPECT_EQ(PageText(page, choices, &pieces),
                      testing::LiteralFilterPage(
                          testing::LiteralEntities(page),
                          {choices.html, choices.title, choices.css, choices.forms, choices.javascript},
                          &literalPieces))
                << "seed " << seed;
            EXPECT_EQ(pieces, literalPieces) << "seed " << seed;
        }
    }
}

// A text that makes every round update the same long run of opening markers: many different blocks, then
// thousands of opening markers without a closing one, then the same blocks again, each copy taking the
// markers before it on to the next block. The removal still ends, with no block left: either marker is
// missing, or the closing one comes first.
TEST(FilterTest, BlockRemovalEndsWhenEveryRoundMovesManyMarkers) {
    std::string text;
    std::string blocks;
    for (int i = 0; i < 8000; ++i)
        blocks += "<script>" + std::to_string(i) + "</script>";
    text = blocks;
    for (int i = 0; i < 8000; ++i)
        text += "<script ";
    text += blocks + " end";
    const std::string left = RemoveBlocks(text, "<script", "</script>");
    const std::size_t open = left.find("<script");
    const std::size_t close = left.find("</script>");
    EXPECT_TRUE(open == std::string::npos || close == std::string::npos || close < open)
        << left.substr(0, 200);
    EXPECT_NE(left.find(" end"), std::string::npos);
}

TEST(FilterTest, FastFiltersEqualTheLiteralOnesOnRealLookingPages) {
    for (std::uint32_t seed = 1; seed <= 4; ++seed) {
        const std::string page = testing::GeneratedWebPage(40 * 1024, seed);
        int pieces = 0;
        int literalPieces = 0;
        const std::string text = PageText(page, {}, &pieces);
        EXPECT_EQ(text, testing::LiteralFilterPage(testing::LiteralEntities(page), {}, &literalPieces));
        EXPECT_EQ(pieces, literalPieces);
        EXPECT_EQ(text.find("<"), std::string::npos);
        EXPECT_EQ(text.find("slot"), std::string::npos); // no script is read
        EXPECT_NE(text.find("The Daily Quorp"), std::string::npos);
    }
}

// Pages that are not web pages at all end in some text, in time: bytes at random, a script that never
// ends, a page of nothing but blocks, and one of 16 MB.
std::vector<std::string> BadPages(std::size_t size) {
    std::mt19937 random(56);
    std::string binary(size, '\0');
    for (char& c : binary)
        c = static_cast<char>(random());
    std::string unterminated = std::string(Headers) + "before<script>";
    while (unterminated.size() < size)
        unterminated += "var x = a < b; <script> ";
    std::string blocks = std::string(Headers);
    while (blocks.size() < size)
        blocks += "<script>" + std::to_string(blocks.size()) + "</script><style></style><form>";
    return {binary, unterminated, blocks};
}

TEST(FilterTest, BadPagesGiveWhatTheLiteralFiltersGive) {
    for (const std::string& page : BadPages(16 * 1024))
        EXPECT_EQ(PageText(page), testing::LiteralFilterPage(testing::LiteralEntities(page), {}));
}

TEST(FilterTest, LargeBadPagesEndInText) {
    const std::vector<std::string> pages = BadPages(1u << 20);
    EXPECT_LT(PageText(pages[0]).size(), pages[0].size());
    EXPECT_EQ(PageText(pages[1]).substr(0, 6), "before");
    EXPECT_EQ(PageText(pages[2]), "");

    const std::string huge = testing::GeneratedWebPage(16u << 20, 7);
    const std::string text = PageText(huge);
    EXPECT_GT(text.size(), huge.size() / 3);
    EXPECT_EQ(text.find('<'), std::string::npos);
}

// What is shown and read of a page: long runs without blanks broken, long texts cut between characters with a
// line saying how much was left out.
TEST(BoundedTextTest, LongRunsAreBrokenAndLongTextsCut) {
    const std::string run(MaxRunBytes, 'a');
    const std::string e = "\xC3\xA9"; // two bytes
    std::string accents;
    for (std::size_t i = 0; i < MaxRunBytes / 2 + 1; ++i)
        accents += e;
    std::string accentsBroken;
    for (std::size_t i = 0; i < MaxRunBytes / 2; ++i)
        accentsBroken += e;
    accentsBroken += "\n" + e;
    std::string words = std::string(MaxShownBytes - 1, ' '); // short lines of blanks
    for (std::size_t i = 99; i < words.size(); i += 100)
        words[i] = '\n';
    std::string longLine; // "ab ab ab ...", a little over the longest line
    while (longLine.size() < MaxLineBytes + 50)
        longLine += "ab ";
    std::string longLineBroken = longLine;
    longLineBroken[longLine.find(' ', MaxLineBytes)] =
        '\n'; // the first blank after the longest line's length
    struct Case {
        const char* what;
        std::string text, expected;
    } cases[] = {
        {"a short text", "Hello there,\r\nworld.", "Hello there,\r\nworld."},
        {"a run of exactly the longest", run + " " + run, run + " " + run},
        {"a run twice and a half the longest", run + run + "abc", run + "\n" + run + "\nabc"},
        {"a run of two-byte characters", accents, accentsBroken},
        {"one byte too long", words + "xy", words + "x" + CutNotice(1)},
        {"cut before a character", words + e + "z", words + CutNotice(2)},
        {"a run longer than the whole", std::string(MaxShownBytes + 5, '<'), ""},
        {"lines of exactly the longest",
         std::string(MaxLineBytes, ' ') + "\r\n" + std::string(MaxLineBytes, ' '),
         std::string(MaxLineBytes, ' ') + "\r\n" + std::string(MaxLineBytes, ' ')},
        {"a long line of words", longLine, longLineBroken},
        {"a long line of blanks", std::string(MaxLineBytes + 3, ' '),
         std::string(MaxLineBytes, ' ') + "\n  "},
        {"a long line of tabs", std::string(MaxLineBytes + 1, '\t'), std::string(MaxLineBytes, '\t') + "\n"},
        {"blanks after a broken run", std::string(MaxRunBytes + 1, 'r') + std::string(MaxLineBytes, ' '),
         std::string(MaxRunBytes, 'r') + "\nr" + std::string(MaxLineBytes - 1, ' ') + "\n"},
        {"a line of blanks longer than the whole", std::string(MaxShownBytes + 5, ' '), ""},
    };
    for (const Case& c : cases) {
        const std::string shown = BoundedText(c.text);
        if (!c.expected.empty()) {
            EXPECT_EQ(shown, c.expected) << c.what;
        }
        EXPECT_LE(shown.size(), MaxShownBytes + MaxShownBytes / MaxRunBytes + 100) << c.what;
        std::size_t length = 0, longest = 0, line = 0, longestLine = 0;
        for (const char ch : shown) {
            length = (ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r') ? 0 : length + 1;
            longest = std::max(longest, length);
            line = (ch == '\n' || ch == '\r') ? 0 : line + 1;
            longestLine = std::max(longestLine, line);
        }
        EXPECT_LE(longest, MaxRunBytes) << c.what;
        EXPECT_LE(longestLine, MaxLineBytes + MaxRunBytes) << c.what;
    }
    EXPECT_TRUE(BoundedText(std::string(MaxShownBytes + 5, '<')).ends_with(CutNotice(5)));
}

} // namespace
} // namespace quorp::reader
