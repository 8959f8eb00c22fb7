// The native windows of a wlroots compositor against a real one: a headless sway of the test's own, with
// foot terminals as the windows and swaymsg switching full screen.
#include "platform/wayland/WlrForeignToplevels.h"
#include "tests/support/HeadlessSway.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

namespace quorp::platform {
namespace {

using ::testing::Contains;
using ::testing::Not;

bool within(const std::function<bool()>& condition, int ms = 15000) {
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        if (condition()) return true;
    }
    return condition();
}

bool listed(WlrForeignToplevels& windows, const std::string& title) {
    const auto& titles = windows.titles();
    return std::find(titles.begin(), titles.end(), title) != titles.end();
}

class WlrForeignToplevelsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(sway.start()); }

    // A terminal window with this title and app_id; its shell sets the title to `retitle` after a while
    // when given (a program's own title change, as an editor makes when it opens a file).
    pid_t openWindow(const std::string& title, const std::string& appId = "quorp-test",
                     const std::string& retitle = {}) {
        const std::string script = retitle.empty()
                                       ? "exec sleep 600"
                                       : "sleep 1; printf '\\033]2;" + retitle + "\\007'; exec sleep 600";
        return sway.spawn({"foot", "--title", title, "--app-id", appId, "sh", "-c", script});
    }

    quorp::testing::HeadlessSway sway;
};

TEST_F(WlrForeignToplevelsTest, FollowsTheNativeWindowsTitlesAndLeavesOutItsOwn) {
    WlrForeignToplevels windows(sway.socket());
    ASSERT_TRUE(windows.isAvailable());
    EXPECT_TRUE(windows.titles().empty());

    // The program's own window first: once a later window is listed, the own one has long been described.
    openWindow("Quorp's own window", WlrForeignToplevels::OwnAppId);
    std::uint64_t revision = windows.revision();
    const pid_t editor = openWindow("Untitled - Editor", "quorp-test", "notes.txt - Editor");
    EXPECT_TRUE(within([&] { return listed(windows, "Untitled - Editor"); }));
    EXPECT_NE(windows.revision(), revision);
    const pid_t terminal = openWindow("Terminal");
    EXPECT_TRUE(within([&] { return listed(windows, "Terminal"); }));
    EXPECT_THAT(windows.titles(), Not(Contains("Quorp's own window")));

    // A title the window sets itself replaces the one it had.
    EXPECT_TRUE(within([&] { return listed(windows, "notes.txt - Editor"); }));
    EXPECT_THAT(windows.titles(), Not(Contains("Untitled - Editor")));

    // Counted as someone else's under another name, the own window is listed too.
    revision = windows.revision();
    windows.setOwnAppId("another-program");
    EXPECT_THAT(windows.titles(), Contains("Quorp's own window"));
    EXPECT_NE(windows.revision(), revision);
    windows.setOwnAppId(WlrForeignToplevels::OwnAppId);

    // Closed windows leave the list.
    revision = windows.revision();
    sway.stop(terminal);
    EXPECT_TRUE(within([&] { return !listed(windows, "Terminal"); }));
    EXPECT_NE(windows.revision(), revision);
    EXPECT_THAT(windows.titles(), Contains("notes.txt - Editor"));
    sway.stop(editor);
    EXPECT_TRUE(within([&] { return windows.titles().empty(); }));
}

TEST_F(WlrForeignToplevelsTest, HoldsWhileTheActiveWindowIsFullScreen) {
    WlrForeignToplevels windows(sway.socket());
    ASSERT_TRUE(windows.isAvailable());
    const pid_t film = openWindow("Film");
    ASSERT_TRUE(within([&] { return listed(windows, "Film"); }));
    EXPECT_FALSE(windows.isBusy());

    ASSERT_TRUE(sway.command("[title=\"^Film$\"] fullscreen enable"));
    EXPECT_TRUE(within([&] { return windows.isBusy(); })) << "the film is full screen in front";
    ASSERT_TRUE(sway.command("[title=\"^Film$\"] fullscreen disable"));
    EXPECT_TRUE(within([&] { return !windows.isBusy(); })) << "the film is back in a window";

    // Full screen but not in front: another workspace, with another window, is shown.
    openWindow("Terminal");
    ASSERT_TRUE(within([&] { return listed(windows, "Terminal"); }));
    ASSERT_TRUE(sway.command("[title=\"^Terminal$\"] move container to workspace 2"));
    ASSERT_TRUE(sway.command("[title=\"^Film$\"] fullscreen enable"));
    EXPECT_TRUE(within([&] { return windows.isBusy(); }));
    ASSERT_TRUE(sway.command("workspace 2"));
    EXPECT_TRUE(within([&] { return !windows.isBusy(); })) << "the terminal is in front";
    ASSERT_TRUE(sway.command("workspace 1"));
    EXPECT_TRUE(within([&] { return windows.isBusy(); })) << "the film is in front again";
    ASSERT_TRUE(sway.command("[title=\"^Film$\"] fullscreen disable"));
    EXPECT_TRUE(within([&] { return !windows.isBusy(); }));

    // Full screen, then closed: the sign goes with the window.
    ASSERT_TRUE(sway.command("[title=\"^Film$\"] fullscreen enable"));
    EXPECT_TRUE(within([&] { return windows.isBusy(); }));
    sway.stop(film);
    EXPECT_TRUE(within([&] { return !windows.isBusy() && !listed(windows, "Film"); }));
}

TEST_F(WlrForeignToplevelsTest, IsNoLongerAvailableOnceTheCompositorHasGone) {
    WlrForeignToplevels windows(sway.socket());
    openWindow("Terminal");
    ASSERT_TRUE(within([&] { return listed(windows, "Terminal"); }));
    const std::uint64_t revision = windows.revision();
    sway.killCompositor();
    EXPECT_TRUE(within([&] { return !windows.isAvailable(); }));
    EXPECT_TRUE(windows.titles().empty());
    EXPECT_NE(windows.revision(), revision);
    EXPECT_FALSE(windows.isBusy());
}

TEST_F(WlrForeignToplevelsTest, FindsTheCompositorThroughWaylandDisplayAlone) {
    // libwayland's own fallback, "wayland-0" in the runtime folder, is not taken: on an X11 session that
    // socket may belong to some other compositor.
    std::filesystem::create_symlink(sway.socket(), sway.runtimeDir() + "/wayland-0");
    const QByteArray runtimeDir = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", sway.runtimeDir().c_str());
    qunsetenv("WAYLAND_DISPLAY");
    EXPECT_FALSE(WlrForeignToplevels().isAvailable()) << "connected without $WAYLAND_DISPLAY";
    qputenv("WAYLAND_DISPLAY", sway.displayName().c_str());
    EXPECT_TRUE(WlrForeignToplevels().isAvailable()) << "$WAYLAND_DISPLAY names the compositor";
    qunsetenv("WAYLAND_DISPLAY");
    if (runtimeDir.isNull())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", runtimeDir);
}

TEST(WlrForeignToplevelsXwaylandTest, ListsXClientsButNotTheProgramsOwnXWindows) {
    // The program runs as an X client on a Wayland session, its windows' class "quorp" as Qt sets it from
    // the program's name. A second list that counts no window as its own shows when they are all there.
    quorp::testing::HeadlessSway sway;
    ASSERT_TRUE(sway.start(quorp::testing::HeadlessSway::Xwayland::On));
    WlrForeignToplevels windows(sway.socket());
    WlrForeignToplevels everyone(sway.socket());
    everyone.setOwnAppId("another-program");
    ASSERT_TRUE(sway.command("exec xterm -class quorp -T 'Own X window' -e sleep 600"));
    ASSERT_TRUE(sway.command("exec xterm -T 'Other X window' -e sleep 600"));
    ASSERT_TRUE(within([&] { return listed(everyone, "Own X window") && listed(everyone, "Other X window"); },
                       30000));
    EXPECT_TRUE(within([&] { return listed(windows, "Other X window"); })) << "X clients are listed";
    within([] { return false; }, 500);
    EXPECT_THAT(windows.titles(), Not(Contains("Own X window")));
}

TEST(WlrForeignToplevelsWithoutCompositorTest, IsNotAvailable) {
    WlrForeignToplevels windows("/nonexistent/quorp-no-wayland-0");
    EXPECT_FALSE(windows.isAvailable());
    EXPECT_TRUE(windows.titles().empty());
    EXPECT_FALSE(windows.isBusy());
}

} // namespace
} // namespace quorp::platform
