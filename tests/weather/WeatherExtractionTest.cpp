// Cutting the observation out of a weather page.
#include "weather/WeatherExtraction.h"

#include "WeatherPages.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace quorp::weather {
namespace {

using test::fixturePage;
using test::httpReply;
using test::replaceFirst;

// The observation expected from the fixture page; the location keeps its trailing blank, so the
// title's text is cut before the word weather without trimming.
const WeatherObservation Springfield{
    "Springfield, IL ", "Partly Cloudy", "72", "From NW at 10 mph", "45%", "30.12", "50", "10 miles"};

// ExtractWeather takes the whole HTTP reply, headers included, which is why each page goes through
// httpReply.
TEST(WeatherExtraction, ThePageOfTheWorkedExample) {
    const std::string page = fixturePage();
    ASSERT_FALSE(page.empty());
    EXPECT_EQ(ExtractWeather(httpReply(page)), Springfield);
}

TEST(WeatherExtraction, ValuesKeepOrLoseWhatTheRulesSay) {
    // The edits show the rules: section markers match in any case, the temperature is lower-cased
    // before its unit goes and is then trimmed, conditions and visibility keep their blanks, the
    // pressure loses every blank, and each ".0" leaves the visibility.
    struct Case {
        const char* what;
        std::string from, to;
        std::function<void(WeatherObservation&)> expect;
    } cases[] = {
        {"markers of the later sections in any case",
         "<div class=\"obsLabel\">Wind:</div><div class=\"obsValue\">",
         "<DIV CLASS=\"obsLabel\">WIND:</DIV><DIV CLASS=\"obsValue\">", [](WeatherObservation&) {}},
        {"temperature lower-cased before its unit is removed, then trimmed", ">72&deg;F</strong>",
         "> 72&DEG;F </STRONG>", [](WeatherObservation&) {}},
        {"conditions untrimmed", ">Partly Cloudy</strong>", "> Partly Cloudy </strong>",
         [](WeatherObservation& o) { o.Conditions = " Partly Cloudy "; }},
        {"pressure without blanks", "30.12&nbsp;in. <img", " 30 .12&nbsp;in. <img",
         [](WeatherObservation&) {}},
        {"dew point with its own label", ">50&deg;F</div>", ">Dew Point:  -3&deg;F </div>",
         [](WeatherObservation& o) { o.DewPointText = "-3"; }},
        {"visibility untrimmed, every .0 removed", ">10.0 miles</div>", "> 10.0 miles.0 </div>",
         [](WeatherObservation& o) { o.VisibilityText = " 10 miles "; }},
        {"no \"<strong class\": the conditions from the marker's own \">\"",
         "\n<strong class=\"obsText\">Partly Cloudy</strong>\n<div class=\"obsTemp\"><strong "
         "class=\"obsTempText\">",
         "Sunny</strong>\n<div class=\"obsTemp\"><span class=\"obsTempText\">",
         [](WeatherObservation& o) { o.Conditions = "Sunny"; }},
        {"an empty title", "<title>Springfield, IL Weather", "<title>Weather",
         [](WeatherObservation& o) { o.Location = ""; }},
    };
    for (const Case& c : cases) {
        const std::string page = fixturePage();
        // ASSERT that the fixture still holds the text to be replaced, so a changed fixture fails
        // loudly instead of quietly testing the unchanged page.
        ASSERT_NE(page.find(c.from), std::string::npos) << c.what;
        WeatherObservation expected = Springfield;
        c.expect(expected);
        // Each case changes only the first occurrence and edits only the fields it names in the
        // expected copy, so every other field must still equal Springfield's.
        EXPECT_EQ(ExtractWeather(httpReply(replaceFirst(page, c.from, c.to))), expected) << c.what;
    }
}

// One page for each way a page can be of the wrong shape; each must give no observation.
TEST(WeatherExtraction, PagesOfTheWrongShapeGiveNothing) {
    // Each reply differs from the good page in one way; the random bytes come from a fixed seed,
    // so the binary cases are the same on every run.
    const std::string page = fixturePage();
    const std::string windLine =
        "<div class=\"obsLabel\">Wind:</div><div class=\"obsValue\">From NW at 10 mph</div>\n";
    std::mt19937 bytes(11);
    std::string binary(20000, '\0');
    for (char& b : binary)
        b = static_cast<char>(bytes());
    struct Case {
        const char* what;
        std::string reply;
    } cases[] = {
        {"\"weather\" in a header before the title", httpReply(page, "Set-Cookie: site=weather; path=/\r\n")},
        {"no \"weather\" at all", httpReply(replaceFirst(page, "Weather Forecast", "Forecast"))},
        {"title after the first \"weather\"",
         httpReply(replaceFirst(replaceFirst(page, "<title>Springfield, IL Weather Forecast</title>", ""),
                                "<body>", "<body>weather<title>x</title>"))},
        {"no conditions section", httpReply(replaceFirst(page, "currentCon", "currentcon"))},
        {"the conditions' end before their start",
         httpReply(replaceFirst(page, "<strong class=\"obsText\">", "<strong class=\"obs</strong>Text\">"))},
        {"no temperature", httpReply(replaceFirst(page, "obsTempText", "obsTemp"))},
        {"wind after humidity", httpReply(replaceFirst(page, windLine, "") + windLine)},
        {"no image after the pressure", httpReply(replaceFirst(page, "<img", "<span"))},
        {"no dew point", httpReply(replaceFirst(page, "Dew Point:", "Dew:"))},
        {"no visibility", httpReply(replaceFirst(page, "Visibility:", "Sight:"))},
        {"truncated before the visibility's end", httpReply(page.substr(0, page.find("10.0 miles")))},
        {"truncated in the headers", httpReply(page).substr(0, 30)},
        {"empty", ""},
        {"binary", binary},
        {"binary around the markers", binary + httpReply(page).substr(0, 600) + binary},
    };
    // The header case shows the title must come before the first "weather" counted from the
    // reply's very start, headers included.
    for (const Case& c : cases)
        EXPECT_EQ(ExtractWeather(c.reply), std::nullopt) << c.what;
}

// Positions are held as 16-bit signed numbers: an end marker at character 32,767 of the text searched is
// found, one at 32,768 is not.
TEST(WeatherExtraction, EndMarkersBeyondTheSixteenBitLimitFail) {
    const std::string page = fixturePage();
    const std::string windValue = "<div class=\"obsValue\">From NW at 10 mph";
    for (const std::size_t endAt : {std::size_t{32767}, std::size_t{32768}}) {
        // The wind's text searched starts at "div class=": its "</div>" lands at `endAt`.
        const std::size_t padding = endAt - 1 - (windValue.size() - 1);
        const std::string padded = replaceFirst(page, windValue, windValue + std::string(padding, ' '));
        const auto found = ExtractWeather(httpReply(padded));
        // Only the try at or below MaxEndMarkerPosition may give an observation, and where it does
        // the padding must not reach the wind's text.
        EXPECT_EQ(found.has_value(), endAt <= MaxEndMarkerPosition) << endAt;
        if (found) {
            EXPECT_EQ(found->WindText, "From NW at 10 mph");
        }
    }
    // The same for the title's "weather", counted from the start of the reply.
    for (const std::size_t padding : {std::size_t{32000}, std::size_t{33000}}) {
        // A header of 32,000 x's still leaves the title's weather within the limit; 33,000 push it
        // past, so only the first reply gives an observation.
        const std::string reply = httpReply(page, "X-Padding: " + std::string(padding, 'x') + "\r\n");
        EXPECT_EQ(ExtractWeather(reply).has_value(), padding == 32000) << padding;
    }
}

// A heavy page is read as long as each value lies within the limit of the section before it.
TEST(WeatherExtraction, AHeavyPageWithTheSectionsFarApart) {
    std::string page = fixturePage();
    // 1.5 million characters before the conditions section and 200,000 blanks before the humidity
    // label still give Springfield's full observation.
    page = replaceFirst(page, "<div class=\"currentCon\">",
                        "<script>" + std::string(1'500'000, 'x') + "</script><div class=\"currentCon\">");
    page = replaceFirst(page, "<div class=\"obsLabel\">Humidity:",
                        std::string(200'000, ' ') + "<div class=\"obsLabel\">Humidity:");
    EXPECT_EQ(ExtractWeather(httpReply(page)), Springfield);
}

} // namespace
} // namespace quorp::weather
