// The full-screen sign against a real X server of its own (Xvfb); the test plays the window manager, which
// publishes the active window on the root window and each window's state on the window.
#include "platform/x11/X11FullScreenSignal.h"

#include "tests/support/PrivateXvfb.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace quorp::platform {
namespace {

class X11FullScreenSignalTest : public ::testing::Test {
protected:
    // Starts one Xvfb for the whole suite, since the member is static. An empty display name means
    // the start failed, and the ASSERT then stops the suite's setup.
    static void SetUpTestSuite() {
        display_ = xvfb_.start();
        ASSERT_FALSE(display_.empty());
    }
    static void TearDownTestSuite() { xvfb_.stop(); }

    // Each test gets its own xcb connection. It takes the first screen's root window, where the
    // active window is published, and the root visual that newWindow needs.
    void SetUp() override {
        connection = xcb_connect(display_.c_str(), nullptr);
        ASSERT_FALSE(xcb_connection_has_error(connection));
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        root = screen->root;
        visual = screen->root_visual;
    }
    void TearDown() override { xcb_disconnect(connection); }

    // Interns the atom with only_if_exists 0, so an atom not yet known to the server is created.
    // The call blocks for the reply.
    xcb_atom_t atom(const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
            nullptr);
        const xcb_atom_t found = reply->atom;
        std::free(reply);
        return found;
    }
    // A round trip through GetInputFocus. The server handles one connection's requests in order,
    // so once the reply is back, every earlier property change, map and destroy has taken effect
    // and its events are on their way to the sign's connection.
    void sync() {
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    }
    xcb_window_t newWindow() {
        const xcb_window_t window = xcb_generate_id(connection);
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, root, 0, 0, 10, 10, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, visual, 0, nullptr);
        return window;
    }
    // Replaces _NET_ACTIVE_WINDOW on the root with one 32-bit window id. XCB_WINDOW_NONE publishes
    // that no window is active.
    void activate(xcb_window_t window) {
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, root, atom("_NET_ACTIVE_WINDOW"),
                            XCB_ATOM_WINDOW, 32, 1, &window);
        sync();
    }
    // Replaces the window's whole _NET_WM_STATE list. A list without _NET_WM_STATE_FULLSCREEN
    // takes the window out of full screen, whatever else it holds.
    void setState(xcb_window_t window, const std::vector<const char*>& states) {
        std::vector<xcb_atom_t> atoms;
        for (const char* state : states)
            atoms.push_back(atom(state));
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_STATE"), XCB_ATOM_ATOM,
                            32, static_cast<std::uint32_t>(atoms.size()), atoms.data());
        sync();
    }

    // Lets the sign take in the server's reports, as the event loop does when the descriptor is ready.
    static bool settled(X11FullScreenSignal& signal) {
        pollfd ready{signal.fileDescriptor(), POLLIN, 0};
        // Keeps handling reports while they come and returns only after 200 ms without any. Each
        // check therefore costs at least that long.
        while (poll(&ready, 1, 200) > 0)
            signal.processEvents();
        return signal.isBusy();
    }

    static inline testing::PrivateXvfb xvfb_;
    static inline std::string display_;
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = 0;
    xcb_visualid_t visual = 0;
};

TEST_F(X11FullScreenSignalTest, HoldsWhileTheActiveWindowIsFullScreen) {
    const xcb_window_t film = newWindow();
    const xcb_window_t editor = newWindow();
    xcb_map_window(connection, film);
    xcb_map_window(connection, editor);
    setState(film, {"_NET_WM_STATE_FULLSCREEN"});
    // The film is full screen before the sign exists, but nothing is active. This shows the sign
    // reads the present state at start-up and needs both conditions.
    activate(XCB_WINDOW_NONE);

    X11FullScreenSignal signal(display_);
    ASSERT_TRUE(signal.isAvailable());
    EXPECT_FALSE(settled(signal)) << "no active window";

    struct Step {
        const char* what;
        std::function<void()> change;
        bool busy;
    };
    // The steps run in order, and each one starts from the windows left by the one before.
    // Reordering them changes which answer is right.
    const Step steps[] = {
        {"a full-screen window comes to the front", [&] { activate(film); }, true},
        {"it leaves full screen", [&] { setState(film, {"_NET_WM_STATE_MAXIMIZED_VERT"}); }, false},
        {"and goes back",
         [&] {
             // Full screen among other states still counts: the list is searched, not compared
             // whole.
             setState(film, {"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_FULLSCREEN"});
         },
         true},
        {"another window comes to the front", [&] { activate(editor); }, false},
        {"the one behind changes", [&] { setState(film, {"_NET_WM_STATE_FULLSCREEN"}); }, false},
        {"the front one goes full screen", [&] { setState(editor, {"_NET_WM_STATE_FULLSCREEN"}); }, true},
        {"the front one is closed, still named active",
         [&] {
             // _NET_ACTIVE_WINDOW still names the destroyed editor, so a window that is gone must
             // give false rather than its last known state.
             xcb_destroy_window(connection, editor);
             sync();
         },
         false},
        {"the film is hidden",
         [&] {
             // Active and full screen but unmapped gives false, so visibility is part of the sign.
             // Mapping the film again brings back true.
             activate(film);
             xcb_unmap_window(connection, film);
             sync();
         },
         false},
        {"and shown again",
         [&] {
             xcb_map_window(connection, film);
             sync();
         },
         true},
        {"no window in front", [&] { activate(XCB_WINDOW_NONE); }, false},
        {"the film is picked again", [&] { activate(film); }, true},
    };
    for (const Step& step : steps) {
        step.change();
        EXPECT_EQ(settled(signal), step.busy) << step.what;
    }
}

TEST(X11FullScreenSignalWithoutDisplayTest, IsNotAvailableAndNeverHolds) {
    // No server runs on this display. The sign reports -1 as its descriptor and no hold, and
    // processEvents must be harmless without a connection.
    X11FullScreenSignal signal(":987654");
    EXPECT_FALSE(signal.isAvailable());
    EXPECT_FALSE(signal.isBusy());
    EXPECT_EQ(signal.fileDescriptor(), -1);
    signal.processEvents();
}

} // namespace
} // namespace quorp::platform
