/*
 * Tests a guard over a bool flag. The guard remembers the value it found, set writes a new value,
 * and restore puts the found value back. The guard's end restores the found value too, unless keep
 * was called. After keep, nothing the guard does writes the flag, and the constructor that takes a
 * value writes it at once.
 */
#include "core/InterruptOverride.h"

#include <gtest/gtest.h>

#include <optional>

namespace quorp::core {
namespace {

// Example: the kept-after-a-restore case starts off, sets on, restores off, sets on again and then
// keeps, so on stays at the end.
TEST(InterruptOverride, PutsBackTheValueItFoundUnlessKept) {
    struct Case {
        const char* name;
        bool found;
        std::optional<bool> set; // set() while it lasts
        bool restoreEarly;       // restore() before the end, then set() once more
        bool keep;               // keep() before the end
        bool atTheEnd;           // the flag once the override is gone
    } cases[] = {
        {"untouched", true, std::nullopt, false, false, true},
        {"set off, found on", true, false, false, false, true},
        {"set on, found off", false, true, false, false, false},
        {"restored early, set again", false, true, true, false, false},
        {"kept", true, false, false, true, false},
        {"kept after a restore", false, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool flag = c.found;
        {
            InterruptOverride override(flag);
            if (c.set) {
                override.set(*c.set);
                EXPECT_EQ(flag, *c.set);
            }
            if (c.restoreEarly) {
                override.restore();
                EXPECT_EQ(flag, c.found);
                override.set(!c.found);
            }
            if (c.keep) override.keep();
        }
        EXPECT_EQ(flag, c.atTheEnd);
    }
}

TEST(InterruptOverride, SetsAValueFromTheStart) {
    bool flag = false;
    {
        const InterruptOverride override(flag, true);
        EXPECT_TRUE(flag);
        // The guard's end puts back the found value whatever was written in between. Here the
        // found value and the written one are both false.
        flag = false; // written by others meanwhile
    }
    EXPECT_FALSE(flag);
    flag = true;
    { const InterruptOverride override(flag, false); }
    EXPECT_TRUE(flag);
}

TEST(InterruptOverride, AfterKeepItNoLongerWrites) {
    bool flag = true;
    InterruptOverride override(flag, false);
    override.keep();
    override.set(true);
    override.restore();
    EXPECT_FALSE(flag);
}

} // namespace
} // namespace quorp::core
