// The idle time of a Wayland desktop against a real compositor: a headless sway of the test's own, with
// keys typed into a native terminal window by wtype.
#include "platform/wayland/WaylandIdleSource.h"
#include "platform/qt/SystemClock.h"
#include "tests/support/HeadlessSway.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <functional>

namespace quorp::platform {
namespace {

// Lets the compositor's reports arrive until the condition holds or the time is over.
bool within(const std::function<bool()>& condition, int ms) {
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        if (condition()) return true;
    }
    return condition();
}

// Milliseconds since the last input, as the source tells it.
std::int64_t idleMs(const SystemClock& clock, const WaylandIdleSource& idle) {
    return static_cast<std::int32_t>(clock.tickCountMs() - idle.lastInputTick().value_or(0));
}

TEST(WaylandIdleSourceTest, FollowsTheInputTypedIntoANativeWindow) {
    quorp::testing::HeadlessSway sway;
    ASSERT_TRUE(sway.start());
    ASSERT_GT(sway.spawn({"foot", "--title", "Typing here", "sh", "-c", "cat > /dev/null"}), 0);

    SystemClock clock;
    WaylandIdleSource idle(clock, sway.socket());
    ASSERT_TRUE(idle.isAvailable());
    // sway 1.7 offers KDE's protocol; newer compositors also offer ext-idle-notify, which comes first.
    EXPECT_NE(idle.protocol(), WaylandIdleSource::Protocol::None);

    // Nobody types: after the short timeout the user counts as idle, and for longer and longer.
    EXPECT_TRUE(within([&] { return idleMs(clock, idle) >= 2000; }, 15000)) << idleMs(clock, idle);

    // Keys typed one every 200 ms for a few seconds: the user is active meanwhile (the last input is
    // "now"), and the last input lies after the typing began.
    const std::uint32_t beforeTyping = clock.tickCountMs();
    const pid_t typing = sway.spawn({"wtype", "-d", "200", "typed slowly, key by key"});
    ASSERT_GT(typing, 0);
    EXPECT_TRUE(within([&] { return idleMs(clock, idle) < 1000; }, 10000))
        << "typed keys were not seen as input";
    ASSERT_TRUE(within([&] { return sway.ended(typing); }, 30000)) << "wtype did not end";
    const std::uint32_t afterTyping = clock.tickCountMs();
    EXPECT_GE(static_cast<std::int32_t>(*idle.lastInputTick() - beforeTyping), 0);

    // Then nothing more: a few seconds later the user is idle again, since about the typing.
    within([] { return false; }, 4000);
    EXPECT_GE(idleMs(clock, idle), 2000);
    const auto lastInput = *idle.lastInputTick();
    EXPECT_GE(static_cast<std::int32_t>(lastInput - beforeTyping), 0);
    EXPECT_LE(static_cast<std::int32_t>(lastInput - afterTyping), 2500) << "idle since long after the typing";

    // The compositor goes away: no more idle time from it.
    sway.killCompositor();
    EXPECT_TRUE(within([&] { return !idle.isAvailable(); }, 10000));
    EXPECT_EQ(idle.lastInputTick(), std::nullopt);
}

TEST(WaylandIdleSourceTest, IsNotAvailableWithoutACompositor) {
    SystemClock clock;
    const WaylandIdleSource idle(clock, "/nonexistent/quorp-no-wayland-0");
    EXPECT_FALSE(idle.isAvailable());
    EXPECT_EQ(idle.protocol(), WaylandIdleSource::Protocol::None);
    EXPECT_EQ(idle.lastInputTick(), std::nullopt);
}

} // namespace
} // namespace quorp::platform
