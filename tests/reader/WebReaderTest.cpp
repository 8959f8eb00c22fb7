/*
 * Tests WebReader::Fetch against a fake fetcher that records the calls it receives as strings in
 * net.calls, along with the requests, the shared net state, whether the socket is open and whether
 * the status window is loaded. go() normalises the typed address first, then fetches with the
 * given filter choices, as GO! in the window does. The tests check the exact request sent, the
 * outcome and text of the page, and the order of calls: status window, progress, filter ticks,
 * taking the reply and unloading or closing.
 */
#include "reader/WebReader.h"
#include "tests/support/FakeNetFetcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace quorp::reader {
namespace {

class WebReaderTest : public ::testing::Test {
protected:
    WebPage go(const std::string& typed, const FilterChoices& choices = {}) {
        return WebReader(net).Fetch(NormaliseAddress(typed), choices);
    }
    std::vector<std::string> callsAfterFetch() const {
        return {net.calls.begin() + 1, net.calls.end()}; // without "fetch HOST PATH"
    }
    net::FakeNetFetcher net;
};

TEST_F(WebReaderTest, APageIsFetchedWithHttp10AndFilteredWithProgress) {
    net.server.reply = "HTTP/1.0 200 OK\r\n\r\n<html><title>T</title><script>a</script><p>Hello "
                       "&amp; welcome</p> > </html>";
    const WebPage page = go("http://example.com/news");

    EXPECT_EQ(page.outcome, WebPage::Outcome::Read);
    EXPECT_EQ(page.text, "Hello and welcome");
    ASSERT_EQ(net.requests.size(), 1u);
    // The full HTTP/1.0 request, with the Connection, User-Agent, Referer and Cookie headers sent
    // even when their values are empty.
    EXPECT_EQ(net.state.NetRequest, "GET /news/ HTTP/1.0\r\nAccept: text/html\r\nHost: example.com\r\n"
                                    "Connection: close \r\nUser-Agent: \r\nReferer: \r\nCookie: \r\n\r\n");
    // The progress total is set before the reply is taken; filtering starts ticks at 0, adds 100
    // per piece removed and ends at the full total before the status window unloads.
    EXPECT_EQ(net.calls,
              (std::vector<std::string>{"fetch example.com /news/", "show Connecting...",
                                        "status Retrieving Web Page...", "progress 1500000", "takeReply",
                                        "status Applying Filters...", "netTicks 0", "addNetTicks 100",
                                        "addNetTicks 100", "netTicks 1500000", "unload"}));
    // The raw reply is not kept in the shared state once it has been filtered.
    EXPECT_TRUE(net.state.NetReply.empty());
    EXPECT_FALSE(net.windowLoaded);
}

TEST_F(WebReaderTest, AFailedFetchShowsTheMessageAndSaysNothing) {
    struct Case {
        const char* what;
        net::FakeNetFetcher::Server server;
        std::string typed;
    };
    // The fake's server fields are given in order: whether it answers, its reply and, as the case
    // names show, whether it closes; "too large" is one byte over MaxReplyBytes and "no host"
    // types an empty address.
    const std::vector<Case> cases = {
        {"no answer", {false, "", true}, "example.com"},
        {"never closes", {true, "HTTP/1.0 200 OK\r\n\r\nhalf", false}, "example.com"},
        {"too large", {true, std::string(net::MaxReplyBytes + 1, 'x'), true}, "example.com"},
        {"no host", {true, "x", true}, ""},
    };
    for (const Case& c : cases) {
        // Reset the fake so that no calls or state from one case carry into the next.
        net = {};
        net.server = c.server;
        const WebPage page = go(c.typed);
        EXPECT_EQ(page.outcome, WebPage::Outcome::Failed) << c.what;
        EXPECT_EQ(page.text, "There was a problem connecting to the site!") << c.what;
        // The connection is closed and the part that arrived dropped: none of it is read.
        EXPECT_FALSE(net.socketOpen) << c.what;
        EXPECT_TRUE(net.state.NetReply.empty()) << c.what;
        ASSERT_GE(net.calls.size(), 4u);
        // Every failure ends the same way, whatever point it was reached from: ticks reset, status
        // unloaded, reply taken and socket closed.
        EXPECT_EQ(std::vector<std::string>(net.calls.end() - 4, net.calls.end()),
                  (std::vector<std::string>{"netTicks 0", "unload", "takeReply", "closeSocket"}))
            << c.what;
    }
}

TEST_F(WebReaderTest, AGoWhileAnotherFetchWaitsLeavesThatFetchAlone) {
    net.server.reply = "HTTP/1.0 200 OK\r\n\r\nfirst";
    WebPage second;
    // The hook clears itself first, so the nested go() does not start yet another fetch when it
    // waits.
    net.duringWait = [&] {
        net.duringWait = nullptr;
        const std::size_t before = net.calls.size();
        second = go("example.org");
        // The nested fetch adds a single call and does nothing to the fetch still waiting.
        EXPECT_EQ(net.calls.size(), before + 1); // the refused fetch only
    };
    const WebPage first = go("example.com");
    EXPECT_EQ(second.outcome, WebPage::Outcome::Failed);
    EXPECT_EQ(first.outcome, WebPage::Outcome::Read);
    EXPECT_EQ(first.text, "first");
}

TEST_F(WebReaderTest, PagesAreUnicode) {
    struct Case {
        std::string body, text;
    };
    const std::vector<Case> cases = {
        {"caf\xC3\xA9 &copy; 2026", "caf\xC3\xA9 \xC2\xA9 2026"},                 // UTF-8 stays
        {"caf\xE9 \x93quoted\x94", "caf\xC3\xA9 \xE2\x80\x9Cquoted\xE2\x80\x9D"}, // else Windows-1252
        {std::string("a\0b\0\0c", 6), "abc"},                                     // no NULs in a text box
    };
    for (const Case& c : cases) {
        net.server.reply = "HTTP/1.0 200 OK\r\n\r\n" + c.body;
        EXPECT_EQ(go("example.com").text, c.text);
    }
}

} // namespace
} // namespace quorp::reader
