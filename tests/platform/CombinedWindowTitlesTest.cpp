// Two window lists joined into one: the compositor's native windows and the X clients of Xwayland.
#include "platform/CombinedWindowTitles.h"
#include "tests/support/FakeWindowTitles.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace quorp::platform {
namespace {

using quorp::testing::FakeWindowTitles;
using ::testing::UnorderedElementsAre;

// combined is declared after the two fakes it refers to, so they are built before it and destroyed
// after it.
struct CombinedWindowTitlesTest : ::testing::Test {
    FakeWindowTitles native, x11;
    CombinedWindowTitles combined{native, x11};
};

TEST_F(CombinedWindowTitlesTest, ListsTheWindowsOfBothOncePerWindow) {
    native.open("Editor");
    x11.open("Terminal");
    x11.open("Editor"); // a second window with the same title is a second window
    EXPECT_THAT(combined.titles(), UnorderedElementsAre("Editor", "Terminal", "Editor"));
    // Closing removes one window with that title, leaving the native Editor.
    x11.close("Editor");
    EXPECT_THAT(combined.titles(), UnorderedElementsAre("Editor", "Terminal"));
}

TEST_F(CombinedWindowTitlesTest, RevisionChangesWithEitherSourceAndOnlyThen) {
    struct Case {
        const char* what;
        std::function<void(FakeWindowTitles& native, FakeWindowTitles& x11)> change;
    };
    const Case cases[] = {
        {"a native window opens", [](auto& n, auto&) { n.open("Mail"); }},
        {"an X window opens", [](auto&, auto& x) { x.open("Mail"); }},
        {"a native window closes", [](auto& n, auto&) { n.close("Native"); }},
        {"an X window closes", [](auto&, auto& x) { x.close("X"); }},
        {"the X server goes away", [](auto&, auto& x) { x.available = false; }},
        {"the compositor goes away", [](auto& n, auto&) { n.available = false; }},
    };
    // Fresh fakes for each case, so no case sees another's changes.
    for (const Case& c : cases) {
        FakeWindowTitles first, second;
        first.open("Native");
        second.open("X");
        CombinedWindowTitles joined(first, second);
        joined.titles();
        const std::uint64_t before = joined.revision();
        // The revision is taken after a read of the titles and must stay put while nothing
        // changes.
        EXPECT_EQ(joined.revision(), before) << c.what << ": nothing changed yet";
        // Each change touches only one source; the joined revision must still move.
        c.change(first, second);
        const std::uint64_t after = joined.revision();
        EXPECT_NE(after, before) << c.what;
        EXPECT_EQ(joined.revision(), after) << c.what << ": nothing changed since";
    }
}

// The combination stays available while either source is; an unavailable source adds no titles,
// even though its fake still holds a window.
TEST_F(CombinedWindowTitlesTest, ASourceNotAvailableAddsNoTitles) {
    native.open("Native");
    x11.open("X");
    EXPECT_TRUE(combined.isAvailable());
    x11.available = false;
    EXPECT_THAT(combined.titles(), UnorderedElementsAre("Native"));
    EXPECT_TRUE(combined.isAvailable());
    native.available = false;
    EXPECT_TRUE(combined.titles().empty());
    EXPECT_FALSE(combined.isAvailable());
    // The X source coming back brings its window back.
    x11.available = true;
    EXPECT_THAT(combined.titles(), UnorderedElementsAre("X"));
}

} // namespace
} // namespace quorp::platform
