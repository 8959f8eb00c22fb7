/*
 * Tests the order in which idle-time sources are consulted and the chooser that consults them.
 * IdleSourceOrder takes four slots (wayland, mutter, screenSaver, x11) and the session kind, and
 * returns the non-null sources in asking order. FirstAvailableIdleSource checks availability and
 * answers on every query rather than once, so sources that appear or vanish later are followed.
 * UpdateIdleTime turns the chosen source's last input tick and the clock into an IdleState.
 */
#include "core/IdleSourceChoice.h"
#include "core/IdleTime.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FakeIdleSource.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace quorp::core {
namespace {

using quorp::testing::FakeIdleSource;

TEST(IdleSourceOrderTest, WaylandSessionsAskTheCompositorFirstAndTheXServerLast) {
    FakeIdleSource wayland, mutter, screenSaver, x11;
    // Slot order is wayland, mutter, screenSaver, x11. Outside Wayland the wayland source is
    // dropped and x11 moves to the front.
    const IdleSources all{&wayland, &mutter, &screenSaver, &x11};
    struct Case {
        std::string name;
        bool waylandSession;
        IdleSources sources;
        std::vector<const platform::IdleSource*> order;
    };
    const std::vector<Case> cases = {
        {"Wayland", true, all, {&wayland, &mutter, &screenSaver, &x11}},
        {"X11: no Wayland source", false, all, {&x11, &mutter, &screenSaver}},
        {"Wayland without the protocol source",
         true,
         {nullptr, &mutter, &screenSaver, &x11},
         {&mutter, &screenSaver, &x11}},
        {"X11 alone", false, {nullptr, nullptr, nullptr, &x11}, {&x11}},
        {"none", false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IdleSourceOrder(c.waylandSession, c.sources), c.order);
    }
}

TEST(FirstAvailableIdleSourceTest, TheFirstAvailableSourceAnswers) {
    struct Case {
        std::string name;
        std::array<bool, 3> available;
        int chosen; // -1: none
    };
    const std::vector<Case> cases = {
        {"all", {true, true, true}, 0},
        {"the first missing", {false, true, true}, 1},
        {"only the last", {false, false, true}, 2},
        {"none", {false, false, false}, -1},
    };
    std::array<FakeIdleSource, 3> sources;
    for (std::size_t i = 0; i < sources.size(); ++i)
        sources[i].lastInput = 1000u * static_cast<std::uint32_t>(i + 1);
    // The null entry is skipped, so the indices in the cases refer to sources only.
    const FirstAvailableIdleSource first({&sources[0], nullptr, &sources[1], &sources[2]});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Availability changes between cases on the same chooser, showing that the choice is made
        // at each query.
        for (std::size_t i = 0; i < sources.size(); ++i)
            sources[i].available = c.available[i];
        EXPECT_EQ(first.isAvailable(), c.chosen >= 0);
        EXPECT_EQ(first.chosen(), c.chosen >= 0 ? &sources[static_cast<std::size_t>(c.chosen)] : nullptr);
        if (c.chosen >= 0)
            EXPECT_EQ(first.lastInputTick(), sources[static_cast<std::size_t>(c.chosen)].lastInput);
        else
            EXPECT_EQ(first.lastInputTick(), std::nullopt);
    }
}

// A source that says it is there but cannot tell this once (a failed query) hands over to the next.
TEST(FirstAvailableIdleSourceTest, AnAvailableSourceWithoutAnAnswerHandsOverToTheNext) {
    struct Silent : platform::IdleSource {
        bool isAvailable() const override { return true; }
        std::optional<std::uint32_t> lastInputTick() const override { return std::nullopt; }
    } silent;
    FakeIdleSource next;
    next.lastInput = 42;
    // Silent claims to be available but yields nothing, so the next source's 42 is used. With no
    // next source the result is nullopt.
    EXPECT_EQ(FirstAvailableIdleSource({&silent, &next}).lastInputTick(), 42u);
    EXPECT_EQ(FirstAvailableIdleSource({&silent}).lastInputTick(), std::nullopt);
}

// The shell starts after the program, and stops again: the idle state follows without a new chooser.
TEST(FirstAvailableIdleSourceTest, ASourceThatComesLaterIsTakenAndOneThatGoesIsLeft) {
    quorp::testing::FakeClock clock;
    // The clock is advanced first so that subtracting 30000 from the tick stays positive.
    clock.advance(60000);
    FakeIdleSource x11, mutter;
    x11.available = false;
    mutter.available = false;
    mutter.lastInput = clock.tickCountMs() - 30000;
    // Not a Wayland session, so the order is x11 then mutter.
    const FirstAvailableIdleSource first(IdleSourceOrder(false, {nullptr, &mutter, nullptr, &x11}));

    IdleState state = UpdateIdleTime(clock, first);
    EXPECT_FALSE(state.Known);
    // With no source answering, idle time is unknown and the user counts as active.
    EXPECT_FALSE(state.UserIdle) << "no source: the user counts as active";

    mutter.available = true;
    state = UpdateIdleTime(clock, first);
    EXPECT_TRUE(state.Known);
    // 60000 − 30000 gives 30000 ms since input, or 30 s.
    EXPECT_EQ(state.IdleSeconds, 30);

    x11.available = true; // earlier in the order: takes over
    x11.lastInput = clock.tickCountMs() - 2000;
    // x11 is earlier in the order and answers 2000 ms ago, so the result is 2 s.
    EXPECT_EQ(UpdateIdleTime(clock, first).IdleSeconds, 2);

    x11.available = mutter.available = false;
    state = UpdateIdleTime(clock, first);
    EXPECT_FALSE(state.Known);
    EXPECT_FALSE(state.UserIdle);
}

} // namespace
} // namespace quorp::core
