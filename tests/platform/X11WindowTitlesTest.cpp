// The kept window list against a real X server of its own (Xvfb), with windows made by the test, which
// publishes the client list on the root window as a window manager does.
#include "platform/x11/X11WindowTitles.h"

#include "tests/support/PrivateXvfb.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <unistd.h>

namespace quorp::platform {
namespace {

using Titles = std::vector<std::string>;

class X11WindowTitlesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        display_ = xvfb_.start();
        ASSERT_FALSE(display_.empty());
    }
    static void TearDownTestSuite() { xvfb_.stop(); }

    void SetUp() override {
        connection = xcb_connect(display_.c_str(), nullptr);
        ASSERT_FALSE(xcb_connection_has_error(connection));
        root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        visual = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root_visual;
        publish();
    }
    void TearDown() override {
        clients.clear();
        publish();
        xcb_disconnect(connection);
    }

    xcb_atom_t atom(const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
            nullptr);
        const xcb_atom_t found = reply->atom;
        std::free(reply);
        return found;
    }
    void sync() {
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    }
    void publish() {
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, root, atom("_NET_CLIENT_LIST"),
                            XCB_ATOM_WINDOW, 32, static_cast<std::uint32_t>(clients.size()), clients.data());
        sync();
    }
    void setText(xcb_window_t window, const char* property, const char* type, const std::string& text) {
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, atom(property), atom(type), 8,
                            static_cast<std::uint32_t>(text.size()), text.data());
        sync();
    }
    void setPid(xcb_window_t window, std::uint32_t pid) {
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL,
                            32, 1, &pid);
    }
    xcb_window_t newWindow() {
        const xcb_window_t window = xcb_generate_id(connection);
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, root, 0, 0, 10, 10, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, visual, 0, nullptr);
        return window;
    }

    // Lets the kept list take in the server's reports, as the event loop does when the descriptor is ready.
    // A pass that stops at its bound is followed by another at once, as the program's event loop does.
    static Titles settled(X11WindowTitles& titles) {
        pollfd ready{titles.fileDescriptor(), POLLIN, 0};
        while (titles.processEvents() || poll(&ready, 1, titles.awaitingReplies() ? 30000 : 200) > 0) {
        }
        Titles sorted = titles.titles();
        std::sort(sorted.begin(), sorted.end());
        return sorted;
    }

    static inline testing::PrivateXvfb xvfb_;
    static inline std::string display_;
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = 0;
    xcb_visualid_t visual = 0;
    std::vector<xcb_window_t> clients;
};

TEST_F(X11WindowTitlesTest, FollowsTheClientListAndTheTitles) {
    const xcb_window_t modern = newWindow();
    setText(modern, "_NET_WM_NAME", "UTF8_STRING", "Caf\xc3\xa9 \xe2\x82\xac");
    setText(modern, "WM_NAME", "STRING", "Cafe");
    const xcb_window_t old = newWindow();
    setText(old, "WM_NAME", "STRING", "Control Panel \xe9"); // Latin-1, no _NET_WM_NAME
    const xcb_window_t ours = newWindow();
    setText(ours, "WM_NAME", "STRING", "Quorp");
    setPid(ours, 4242);
    const xcb_window_t untitled = newWindow();
    clients = {modern, old, ours, untitled};
    publish();

    X11WindowTitles titles(display_);
    titles.setOwnProcess(4242);
    ASSERT_TRUE(titles.isAvailable());
    const std::uint64_t first = titles.revision();
    EXPECT_EQ(settled(titles), (Titles{"Caf\xc3\xa9 \xe2\x82\xac", "Control Panel \xc3\xa9"}));
    EXPECT_EQ(titles.revision(), first) << "nothing changed";

    setText(old, "WM_NAME", "STRING", "Fonts");
    EXPECT_EQ(settled(titles), (Titles{"Caf\xc3\xa9 \xe2\x82\xac", "Fonts"}));
    setText(untitled, "_NET_WM_NAME", "UTF8_STRING", "Run");
    EXPECT_EQ(settled(titles), (Titles{"Caf\xc3\xa9 \xe2\x82\xac", "Fonts", "Run"}));
    EXPECT_GT(titles.revision(), first);

    clients = {untitled};
    publish();
    xcb_destroy_window(connection, old);
    sync();
    EXPECT_EQ(settled(titles), Titles{"Run"});

    const xcb_window_t late = newWindow();
    setText(late, "_NET_WM_NAME", "UTF8_STRING", "Search Results");
    clients = {untitled, late};
    publish();
    EXPECT_EQ(settled(titles), (Titles{"Run", "Search Results"}));
    EXPECT_EQ(AskServerForTitles(display_), (Titles{"Run", "Search Results"}))
        << "the comparison pass agrees";
}

// Titles of every type a client may give them: _NET_WM_NAME as UTF8_STRING or as STRING (Latin-1, as
// `xdotool set_window --name` sets it), and WM_NAME when _NET_WM_NAME is missing or holds no text.
TEST_F(X11WindowTitlesTest, ReadsTitlesOfEachType) {
    struct Case {
        const char* what;
        const char* netType; // nullptr: no _NET_WM_NAME
        std::string netName;
        std::string name; // WM_NAME (STRING); empty: none
        std::string expected;
    } cases[] = {
        {"_NET_WM_NAME as UTF-8", "UTF8_STRING", "Caf\xc3\xa9", "Cafe", "Caf\xc3\xa9"},
        {"_NET_WM_NAME as STRING", "STRING", "Notes \xe9t\xe9", "", "Notes \xc3\xa9t\xc3\xa9"},
        {"_NET_WM_NAME as STRING over WM_NAME", "STRING", "Terminal", "xterm", "Terminal"},
        {"_NET_WM_NAME of no text type", "ATOM", "abcd", "Old Name", "Old Name"},
        {"WM_NAME only", nullptr, "", "Fonts \xe9", "Fonts \xc3\xa9"},
    };
    for (const Case& c : cases) {
        const xcb_window_t window = newWindow();
        if (c.netType) setText(window, "_NET_WM_NAME", c.netType, c.netName);
        if (!c.name.empty()) setText(window, "WM_NAME", "STRING", c.name);
        clients = {window};
        publish();
        X11WindowTitles titles(display_);
        EXPECT_EQ(settled(titles), Titles{c.expected}) << c.what << ", read when the client appears";

        // The same title set later, as a change the server reports.
        const xcb_window_t later = newWindow();
        clients = {later};
        publish();
        EXPECT_EQ(settled(titles), Titles{}) << c.what;
        if (c.netType) setText(later, "_NET_WM_NAME", c.netType, c.netName);
        if (!c.name.empty()) setText(later, "WM_NAME", "STRING", c.name);
        EXPECT_EQ(settled(titles), Titles{c.expected}) << c.what << ", read when it changes";
        xcb_destroy_window(connection, window);
        xcb_destroy_window(connection, later);
    }
}

std::size_t peakMemoryKiB() {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    char line[256];
    std::size_t kib = 0;
    while (status && std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "VmHWM: %zu kB", &kib) == 1) break;
    if (status) std::fclose(status);
    return kib;
}

// Another client changes its titles a million times, faster than anyone reads the reports: the changes are
// taken in without a request each, the titles end up right, and the reports waiting at the server are
// never read into memory all at once.
TEST_F(X11WindowTitlesTest, AFloodOfTitleChangesCostsFewRequestsAndLittleMemory) {
    std::vector<xcb_window_t> windows;
    for (int i = 0; i < 3; ++i) {
        windows.push_back(newWindow());
        setText(windows.back(), "_NET_WM_NAME", "UTF8_STRING", "Start");
    }
    clients = windows;
    publish();
    X11WindowTitles titles(display_);
    EXPECT_EQ(settled(titles), (Titles{"Start", "Start", "Start"}));
    const std::uint64_t requestsBefore = titles.titleRequests();
    [[maybe_unused]] const std::size_t peakBefore = peakMemoryKiB();

    constexpr int Changes = 1'000'000;
    const xcb_atom_t netWmName = atom("_NET_WM_NAME");
    const xcb_atom_t utf8 = atom("UTF8_STRING");
    for (int i = 0; i < Changes; ++i) {
        const std::string title = "Title " + std::to_string(i);
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, windows[static_cast<std::size_t>(i % 3)],
                            netWmName, utf8, 8, static_cast<std::uint32_t>(title.size()), title.data());
    }
    sync();

    EXPECT_EQ(settled(titles), (Titles{"Title 999997", "Title 999998", "Title 999999"}));
    EXPECT_LT(titles.titleRequests() - requestsBefore, 3000u) << "a batch per pass, not a request per change";
#if !defined(__SANITIZE_ADDRESS__)
    // (AddressSanitizer keeps freed memory in quarantine, so the figure means nothing in that build.)
    EXPECT_LT(peakMemoryKiB() - peakBefore, 32u * 1024u) << "KiB more at the peak";
#endif
}

TEST(X11WindowTitlesWithoutDisplay, IsNotAvailable) {
    X11WindowTitles titles(":4711");
    EXPECT_FALSE(titles.isAvailable());
    EXPECT_EQ(titles.fileDescriptor(), -1);
    EXPECT_TRUE(titles.titles().empty());
}

} // namespace
} // namespace quorp::platform
