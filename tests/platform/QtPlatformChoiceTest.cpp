/*
 * Checks QtPlatformFor against one session per case: "xcb" is expected only where the first field
 * is empty, an X display is given, and a Wayland socket name or a "wayland" session type is
 * present; every other case, including a non-empty first field, expects an empty string, and each
 * case's name becomes its test name.
 */
#include "platform/posix/QtPlatformChoice.h"

#include <gtest/gtest.h>

namespace quorp::platform {
namespace {

struct PlatformCase {
    const char* name;
    DisplaySession session;
    const char* expected;
};

class QtPlatformChoiceTest : public ::testing::TestWithParam<PlatformCase> {};

TEST_P(QtPlatformChoiceTest, RunsThroughXwaylandUnlessTheUserChoseOtherwise) {
    EXPECT_EQ(QtPlatformFor(GetParam().session), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Sessions, QtPlatformChoiceTest,
    ::testing::Values(PlatformCase{"X11", {"", ":0", "", "x11"}, ""},
                      PlatformCase{"WaylandWithXwayland", {"", ":1", "wayland-1", "wayland"}, "xcb"},
                      PlatformCase{"WaylandSocketOnly", {"", ":1", "wayland-0", ""}, "xcb"},
                      PlatformCase{"WaylandSessionWithoutSocketName", {"", ":1", "", "wayland"}, "xcb"},
                      PlatformCase{"WaylandWithoutXwayland", {"", "", "wayland-0", "wayland"}, ""},
                      PlatformCase{"UsersChoiceKept", {"wayland", ":1", "wayland-0", "wayland"}, ""},
                      PlatformCase{"NoDisplayAtAll", {"", "", "", "tty"}, ""}),
    [](const ::testing::TestParamInfo<PlatformCase>& named) { return std::string(named.param.name); });

} // namespace
} // namespace quorp::platform
