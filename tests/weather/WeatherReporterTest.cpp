// The weather report's course: zip code, fetch, progress window, extraction, speech and the apologies.
#include "weather/WeatherReporter.h"
#include "weather/WindvaneSource.h"

#include "WeatherPages.h"
#include "tests/support/FakeNetFetcher.h"
#include "tests/support/RecordingWeatherActions.h"
#include "weather/WeatherReport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace quorp::weather {
namespace {

// A reply of binary bytes that still contains a title tag. It serves as the "binary" failure case
// below.
std::string binaryReply() {
    static constexpr char bytes[] = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR<title>weather";
    // Passing the length keeps the embedded NUL bytes, which a plain char-pointer constructor
    // would stop at. The minus one drops the array's terminating NUL.
    return std::string(bytes, sizeof bytes - 1);
}

// A fake fetcher and recorded speech stand around one reporter, with the fail count and last
// phrase held as members so the tests can read them back.
class WeatherReporterTest : public ::testing::Test {
protected:
    // Every test starts with the fixture page served as a complete 200 reply.
    void SetUp() override { net.server.reply = test::httpReply(test::fixturePage()); }

    // The report expected from the fixture page: the same values the report tests use, worded with
    // whatever settings the test has set.
    std::string report() const {
        return ComposeWeatherReport({"Springfield, IL ", "Partly Cloudy", "72", "From NW at 10 mph", "45%",
                                     "30.12", "50", "10 miles"},
                                    WeatherSettings::From(settings), WeatherSiteName);
    }
    // Returns the calls from the first fetch onward. If no call starts with "fetch ", find_if
    // returns end and the result is empty.
    std::vector<std::string> callsAfterFetch() const {
        const auto fetch = std::find_if(net.calls.begin(), net.calls.end(),
                                        [](const std::string& call) { return call.rfind("fetch ", 0) == 0; });
        return {fetch, net.calls.end()};
    }

    // Records every call made to it, in order.
    net::FakeNetFetcher net;
    settings::Settings settings;
    testing::RecordingWeatherActions actions;
    // Starts with a marker, so the tests can tell whether a failure left the last phrase
    // untouched.
    std::string lastPhrase = "the last random phrase";
    // Counts failed reports; it picks which of the ten failure phrases is spoken next.
    int failCount = 0;
    WindvaneSource source{"weather.test"};
    // The reporter works on the members above, and the tests read failCount and lastPhrase back
    // after a report. It is therefore declared after them, since members are initialised in
    // declaration order.
    WeatherReporter weather{{net, settings, actions, lastPhrase, failCount, source}};
};

// The path choice follows the zip's length before trimming, counted in characters rather than
// bytes. Exactly six characters selects /weather/local/, and any other length selects the other
// path. The path itself uses the trimmed zip, as "62701 " shows.
TEST_F(WeatherReporterTest, ThePathFollowsTheZipCodesLength) {
    const std::pair<const char*, const char*> paths[] = {
        {"62701", "/outlook/travel/businesstraveler/local/62701?"},
        {"K1A0B1", "/weather/local/K1A0B1?"},
        {"62701 ", "/weather/local/62701?"}, // six characters before trimming
        {" 62701 ", "/outlook/travel/businesstraveler/local/62701?"},
        {"K1A 0B1", "/outlook/travel/businesstraveler/local/K1A 0B1?"},
        {"Zürich", "/weather/local/Zürich?"}, // six characters, seven bytes
    };
    for (const auto& [zip, path] : paths)
        EXPECT_EQ(WeatherPath(zip), path) << zip;
}

// A report started from the user's request, with the zip code taken from the settings.
TEST_F(WeatherReporterTest, AReportTheUserAskedForShowsTheProgressAndIsSpokenAndKept) {
    settings.ZipCode = "62701";
    weather.WeatherQuorpWithProgress(settings.ZipCode);

    // Exactly one request goes out.
    ASSERT_EQ(net.requests.size(), 1u);
    const net::FetchRequest& request = net.requests[0];
    EXPECT_EQ(request.host, "weather.test");
    EXPECT_EQ(request.version, net::HttpVersion::Http11);
    // Only the request line is compared: GET with the trimmed five-character path and HTTP/1.1.
    EXPECT_EQ(net.state.NetRequest.substr(0, net.state.NetRequest.find("\r\n")),
              "GET /outlook/travel/businesstraveler/local/62701? HTTP/1.1");
    EXPECT_EQ(request.maxReplyBytes, WeatherReplyMaxBytes);
    // The window is shown while connecting and relabelled for the receive phase. It is unloaded
    // before the socket closes, with the progress bar at 1500000 at each step.
    EXPECT_EQ(callsAfterFetch(),
              (std::vector<std::string>{"fetch weather.test /outlook/travel/businesstraveler/local/62701?",
                                        "show Connecting...", "progress 1500000",
                                        "status Retrieving Weather Information...", "progress 1500000",
                                        "takeReply", "progress 1500000", "unload", "closeSocket"}));
    EXPECT_FALSE(net.windowLoaded);
    // One quiet start per report, counted again for each failure below.
    EXPECT_EQ(actions.quietStarts, 1);
    EXPECT_EQ(actions.spoken, std::vector<std::string>{report()});
    EXPECT_EQ(lastPhrase, report());
    EXPECT_EQ(failCount, 0);
    // The fetched reply is not left behind in the shared state.
    EXPECT_TRUE(net.state.NetReply.empty());
}

// A report started by the scheduler shows no window but still follows the current settings.
TEST_F(WeatherReporterTest, TheSchedulersReportShowsNoWindowAndFollowsTheSettings) {
    settings.WQuorpStyle = "AVIATION";
    settings.Temperature = "CELSIUS";
    weather.WeatherQuorp("K1A0B1");
    // K1A0B1 has six characters, so it takes the /weather/local/ path.
    EXPECT_EQ(net.calls.front(), "fetch weather.test /weather/local/K1A0B1?");
    EXPECT_TRUE(std::none_of(net.calls.begin(), net.calls.end(),
                             [](const std::string& call) { return call.rfind("show ", 0) == 0; }));
    ASSERT_EQ(actions.spoken.size(), 1u);
    EXPECT_NE(actions.spoken[0].find(
                  "The sky condition is Partly Cloudy, the ground level temperature is 22 degrees celsius,"),
              std::string::npos);
}

// The texts cut out of the page come out as UTF-8 whether the site sent UTF-8 or Windows-1252.
TEST_F(WeatherReporterTest, ThePagesTextIsReadAsUtf8OrElseWindows1252) {
    const std::string page = test::fixturePage();
    const auto springfield = page.find("Springfield");
    ASSERT_NE(springfield, std::string::npos);
    // The same city name in both encodings; only the byte after "Montr" differs.
    for (const auto& [name, encoded] : {std::pair{"UTF-8", std::string("Montr\xC3\xA9"
                                                                       "al")},
                                        std::pair{"Windows-1252", std::string("Montr\xE9"
                                                                              "al")}}) {
        SCOPED_TRACE(name);
        std::string local = page;
        // Only the first "Springfield" in the page is replaced.
        local.replace(springfield, std::string("Springfield").size(), encoded);
        // The reply is rebuilt so that its Content-Length matches the changed body.
        net.server.reply = test::httpReply(local);
        actions.spoken.clear();
        weather.WeatherQuorp("62701");
        ASSERT_EQ(actions.spoken.size(), 1u);
        EXPECT_NE(actions.spoken[0].find("Montr\xC3\xA9"
                                         "al"),
                  std::string::npos)
            << actions.spoken[0];
    }
}

// A zip code that is only blanks.
TEST_F(WeatherReporterTest, ABlankZipCodeFetchesNothingAndApologises) {
    // A blank zip fails before any fetch, yet it still counts as the first failure.
    weather.WeatherQuorpWithProgress("   ");
    EXPECT_TRUE(net.calls.empty()); // no fetch, and no window of another fetch touched
    EXPECT_EQ(actions.quietStarts, 0);
    EXPECT_EQ(failCount, 1);
    EXPECT_EQ(actions.spoken, std::vector<std::string>{FailurePhrase(1, WeatherSiteName)});
    EXPECT_EQ(lastPhrase, "the last random phrase");
}

// Every way a fetch can fail ends in the apology, with the window gone and the last phrase kept.
TEST_F(WeatherReporterTest, FailedFetchesAndBadPagesApologise) {
    // Each case pairs a name with the fake server's behaviour.
    struct Case {
        const char* what;
        net::FakeNetFetcher::Server server;
    } cases[] = {
        {"no answer", {false, "", true}},
        {"never closed", {true, test::httpReply(test::fixturePage()), false}},
        {"larger than the cap",
         {true, test::httpReply(test::fixturePage() + std::string(WeatherReplyMaxBytes, ' ')), true}},
        {"not a weather page", {true, test::httpReply("<html><title>Not found</title></html>"), true}},
        {"binary", {true, binaryReply(), true}},
    };
    // The fail count is not reset between cases, so each case expects the next phrase in turn.
    int expectedFailCount = 0;
    for (const Case& c : cases) {
        // The fake server behaves as this case describes.
        net.server = c.server;
        weather.WeatherQuorpWithProgress("62701");
        ++expectedFailCount;
        EXPECT_FALSE(net.windowLoaded) << c.what;
        EXPECT_FALSE(net.socketOpen) << c.what;
        EXPECT_EQ(failCount, expectedFailCount) << c.what;
        EXPECT_EQ(actions.spoken.back(), FailurePhrase(expectedFailCount, WeatherSiteName)) << c.what;
        EXPECT_EQ(actions.quietStarts, expectedFailCount) << c.what;
    }
    EXPECT_EQ(lastPhrase, "the last random phrase");
}

// Eleven blank-zip failures, with a successful report after the fourth.
TEST_F(WeatherReporterTest, ElevenFailuresRotateThroughTheTenPhrasesAndASuccessDoesNotRestartThem) {
    std::vector<std::string> expected;
    // Failure phrases run from 1 to 10. The eleventh failure speaks phrase 1 again, and the fail
    // count ends at 1, so the count wraps after ten. The success after the fourth failure does not
    // reset it: the fifth failure still speaks phrase 5.
    for (int call = 1; call <= 11; ++call) {
        weather.WeatherQuorp("");
        expected.push_back(FailurePhrase(call > 10 ? call - 10 : call, WeatherSiteName));
        if (call == 4) {
            weather.WeatherQuorp("62701");
            expected.push_back(report());
        }
    }
    EXPECT_EQ(actions.spoken, expected);
    EXPECT_EQ(failCount, 1);
    EXPECT_EQ(FailurePhrase(2, "Windvane"), "I am still unable to connect to Windvane");
    EXPECT_EQ(FailurePhrase(10, "Windvane"),
              "I failed to connect to Windvane for some reason.  Please check your connection.");
}

// A report asked for while another fetch waits is refused by the socket; it leaves that fetch's window,
// socket and reply alone and apologises.
TEST_F(WeatherReporterTest, AReportDuringAnotherFetchLeavesThatFetchAlone) {
    // The hook may run on every pump of the outer wait; this flag makes the nested report happen
    // only once.
    bool nestedDone = false;
    net.duringWait = [&] {
        if (nestedDone) return;
        nestedDone = true;
        // Calls made before the nested report are excluded.
        const std::size_t before = net.calls.size();
        // The nested report starts while the outer fetch is still waiting.
        weather.WeatherQuorpWithProgress("62701");
        const std::vector<std::string> nested(net.calls.begin() + static_cast<std::ptrdiff_t>(before),
                                              net.calls.end());
        // The nested report only asks to fetch. It does not show, unload or close anything of the
        // outer fetch.
        EXPECT_EQ(nested, std::vector<std::string>{
                              "fetch weather.test /outlook/travel/businesstraveler/local/62701?"});
        EXPECT_TRUE(net.windowLoaded);
        EXPECT_TRUE(net.socketOpen);
    };
    // A fetch for another host with a connecting window, so that a window and a socket are open
    // while the nested report runs.
    net::FetchRequest other;
    other.host = "updates.test";
    other.path = "/quorp/quorp.upd";
    other.showConnectingWindow = true;
    // The nested report runs from inside this fetch's wait.
    net.fetch(other);
    EXPECT_EQ(actions.spoken, std::vector<std::string>{FailurePhrase(1, WeatherSiteName)});
}

// A null, empty, or blank- and line-break-bearing value falls back to WeatherHost. A plain address
// is used as given.
TEST_F(WeatherReporterTest, TheTestHostComesOnlyFromAUsableValue) {
    EXPECT_EQ(WeatherHostFor(nullptr), WeatherHost);
    EXPECT_EQ(WeatherHostFor(""), WeatherHost);
    EXPECT_EQ(WeatherHostFor("bad host\r\n"), WeatherHost);
    EXPECT_EQ(WeatherHostFor("127.0.0.1"), "127.0.0.1");
}

// Another site is another source: the reporter asks what it says, reads with it and names it.
TEST_F(WeatherReporterTest, AnotherSourceIsAskedReadAndNamed) {
    // A minimal source with its own host, path, reader and display name.
    struct OtherSite final : WeatherSource {
        std::string displayName() const override { return "Other Site"; }
        std::string siteAddress() const override { return "https://other.test/"; }
        net::FetchRequest request(std::string_view zipCode) const override {
            net::FetchRequest request;
            request.host = "other.test";
            request.path = "/now?place=" + std::string(zipCode);
            return request;
        }
        // The reader accepts only replies containing "sunny"; any other page yields no
        // observation.
        std::optional<WeatherObservation> read(std::string_view reply) const override {
            if (reply.find("sunny") == std::string_view::npos) return std::nullopt;
            return WeatherObservation{"Berne ", "Sunny", "68", "Calm", "40%", "30.00", "45", "20 miles"};
        }
    } other;
    // Shares the fixture's fail count and last phrase.
    WeatherReporter reporter{{net, settings, actions, lastPhrase, failCount, other}};

    net.server.reply = test::httpReply("<p>sunny</p>");
    // The request is built from the source's own host and path.
    reporter.WeatherQuorp("3000");
    EXPECT_EQ(net.calls.front(), "fetch other.test /now?place=3000");
    ASSERT_EQ(actions.spoken.size(), 1u);
    // The expected text is built from the same observation, read here from a bare "sunny", and
    // uses the source's display name.
    EXPECT_EQ(actions.spoken[0],
              ComposeWeatherReport(*other.read("sunny"), WeatherSettings::From(settings), "Other Site"));

    // A page the source cannot read yields no observation.
    net.server.reply = test::httpReply("<p>a page of another shape</p>");
    reporter.WeatherQuorp("3000");
    // The apology names the source, and because the fail count started at 0 it is phrase 1.
    EXPECT_EQ(actions.spoken.back(), FailurePhrase(1, "Other Site"));
}

} // namespace
} // namespace quorp::weather
