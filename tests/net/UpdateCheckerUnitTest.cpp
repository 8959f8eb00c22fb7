// "Check for Updates" over the fake fetcher: what it asks for, in which order it cleans up, and which box
// ends it.
#include "net/UpdateChecker.h"
#include "tests/support/FakeNetFetcher.h"

#include "RecordingBoxes.h"

#include <gtest/gtest.h>

namespace quorp::net {
namespace {

using test::RecordingBoxes;
using test::RecordingBrowser;

// The three box titles the tests tell results apart by; every check here must end in exactly one
// box carrying one of them.
const std::string UpToDateTitle = "QuorpNet: Your version is up to date!";
const std::string AvailableTitle = "QuorpNet: Update available!";
const std::string NotConnectedTitle = "QuorpNet: Not connected!";

// Wraps a body in a fixed 200 reply with Connection: close, so only the body differs between
// cases.
std::string httpReply(const std::string& body) {
    return "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n\r\n" + body;
}

class UpdateCheckerUnitTest : public testing::Test {
protected:
    // One check; every box finds the window gone, the socket closed and the reply taken.
    void check() {
        // A new checker for each call, bound to the fixture's fetcher, boxes and browser, so
        // server settings and answerYes set before the call carry into it.
        UpdateChecker checker(fetcher, boxes, browser, "updates.test");
        // Runs when a box is shown: by then the connecting window must be unloaded, the socket
        // closed and NetReply emptied, so no box appears while network state is still held.
        boxes.onBox = [&] {
            EXPECT_FALSE(fetcher.windowLoaded);
            EXPECT_FALSE(fetcher.socketOpen);
            EXPECT_EQ(fetcher.state.NetReply, "");
        };
        checker.CheckForUpdates();
    }
    FakeNetFetcher fetcher;
    RecordingBoxes boxes;
    RecordingBrowser browser;
};

TEST_F(UpdateCheckerUnitTest, AsksForTheVersionFileWithItsStatusTextsAndASmallCap) {
    fetcher.server.reply = httpReply("CURRENTVERSION=5.1\r\nMNOTES:\r\nx\r\nENDMNOTES\r\n");
    check();

    ASSERT_EQ(fetcher.requests.size(), 1u);
    const FetchRequest& request = fetcher.requests[0];
    EXPECT_EQ(request.host, "updates.test");
    EXPECT_EQ(request.path, "/quorp/quorp.upd");
    EXPECT_EQ(request.version, HttpVersion::Http11);
    EXPECT_TRUE(request.showConnectingWindow);
    EXPECT_FALSE(request.fullBarBeforeReceive);
    EXPECT_EQ(request.receiveStatus, "Checking for updates...");
    // Only an upper bound is checked; the 15 MB and 8 MB cases below expect the not-connected box.
    EXPECT_LE(request.maxReplyBytes, 64u * 1024u);
    // The raw request text must equal what BuildRequest makes for the same host, path and version.
    EXPECT_EQ(fetcher.state.NetRequest,
              BuildRequest("updates.test", "/quorp/quorp.upd", HttpVersion::Http11));
    // The recorded order: window unloaded before the reply is taken, and the socket closed last.
    EXPECT_EQ(fetcher.calls,
              (std::vector<std::string>{"fetch updates.test /quorp/quorp.upd", "show Connecting...",
                                        "status Checking for updates...", "progress 1500000",
                                        "progress 1500000", "unload", "takeReply", "closeSocket"}));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].title, UpToDateTitle);
}

// A version file far larger than a version file can be: the version and notes that froze the program
// for minutes when they reached the message box.
TEST_F(UpdateCheckerUnitTest, WhatTheServerSaysDecidesTheBox) {
    // The first server flag off gives the "no answer" case, the last one off the "never closes"
    // case; answerYes is what the box returns and opens says whether the product page must open.
    struct Case {
        const char* name;
        FakeNetFetcher::Server server;
        bool answerYes;
        std::string title;
        bool opens;
    };
    const std::string file = "CURRENTVERSION=5.2\r\nMNOTES:\r\nNew.\r\nENDMNOTES\r\n";
    // The cases sit in an initializer list, so each Case is a copy held for the loop.
    for (const Case& c : {
             Case{"newer, Yes", {true, httpReply(file), true}, true, AvailableTitle, true},
             Case{"newer, No", {true, httpReply(file), true}, false, AvailableTitle, false},
             Case{"never closes", {true, httpReply(file), false}, true, AvailableTitle, true},
             Case{"no answer", {false, "", true}, true, NotConnectedTitle, false},
             Case{"a 15 MB version",
                  {true,
                   httpReply("CURRENTVERSION=" + std::string(15'000'000, '9') +
                             "\r\nMNOTES:\r\nx\r\nENDMNOTES"),
                   true},
                  true,
                  NotConnectedTitle,
                  false},
             Case{"8 MB of notes",
                  {true,
                   httpReply("CURRENTVERSION=6.0\r\nMNOTES:\r\n" + std::string(8'000'000, 'n') + "ENDMNOTES"),
                   true},
                  true,
                  NotConnectedTitle,
                  false},
         }) {
        SCOPED_TRACE(c.name);
        // The fixture lives across the loop, so boxes and opened pages are cleared each round;
        // fetcher calls and requests are not cleared and are not checked here.
        boxes.boxes.clear();
        browser.opened.clear();
        fetcher.server = c.server;
        boxes.answerYes = c.answerYes;
        check();
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].title, c.title);
        // Even when the server sent megabytes, the box text stays under 5000 characters.
        EXPECT_LT(boxes.boxes[0].text.size(), 5000u);
        // Only Yes on an update-available box opens the product page; every other case opens
        // nothing.
        EXPECT_EQ(browser.opened,
                  c.opens ? std::vector<std::string>{ProductPageUrl} : std::vector<std::string>{});
    }
}

// The menu chosen again while a check waits: the second check is refused and leaves the window, the socket
// and the reply to the first.
TEST_F(UpdateCheckerUnitTest, ACheckStartedWhileOneWaitsLeavesItsWindowSocketAndReplyAlone) {
    fetcher.server.reply = httpReply("CURRENTVERSION=5.1\r\nMNOTES:\r\nx\r\nENDMNOTES\r\n");
    UpdateChecker checker(fetcher, boxes, browser, "updates.test");
    std::vector<std::string> callsOfTheSecond;
    // Fires while the first check waits for its reply; the hook clears itself first so the nested
    // check does not run it again.
    fetcher.duringWait = [&] {
        fetcher.duringWait = {};
        // The call count before the nested check, so that only the second check's calls are kept.
        const std::size_t before = fetcher.calls.size();
        checker.CheckForUpdates();
        callsOfTheSecond.assign(fetcher.calls.begin() + std::ptrdiff_t(before), fetcher.calls.end());
        // After the refused second check, the first check's window and socket are still up.
        EXPECT_TRUE(fetcher.windowLoaded);
        EXPECT_TRUE(fetcher.socketOpen);
    };

    checker.CheckForUpdates();

    // The second check records its fetch and nothing more: no window, status, unload or socket
    // call of its own.
    EXPECT_EQ(callsOfTheSecond, (std::vector<std::string>{"fetch updates.test /quorp/quorp.upd"}));
    // The refused check's not-connected box comes first, shown during the wait; the first check
    // then finishes with up-to-date.
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.boxes[0].title, NotConnectedTitle);
    EXPECT_EQ(boxes.boxes[1].title, UpToDateTitle);
}

} // namespace
} // namespace quorp::net
