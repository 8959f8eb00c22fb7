/*
 * Checks, with table-driven gtest cases, how NumericReading reads the leading decimal number of a
 * text and turns it into integers. Each RoundCase goes through rounded(scale) and is compared with
 * an optional int64, where an empty optional means the result does not fit in 64 bits. WithinCase
 * checks within(low, high) against the exact value, and a plain test checks roundedAs for narrower
 * types. Together the cases fix the rules: halves go to even, arithmetic is exact for any number
 * of digits, leading spaces are skipped but tabs are not, and text with no leading number reads as
 * 0.
 */
#include "settings/NumericReading.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <ostream>
#include <string>

namespace quorp::settings {
namespace {

// expected is nullopt where the rounded, scaled value falls outside int64.
struct RoundCase {
    std::string text;
    int scale;
    std::optional<std::int64_t> expected;
};

// gtest finds this PrintTo by argument-dependent lookup and uses it to show the parameter in
// failure messages instead of a byte dump.
void PrintTo(const RoundCase& c, std::ostream* out) {
    *out << '"' << c.text << "\" scale " << c.scale;
}

class RoundedTest : public ::testing::TestWithParam<RoundCase> {};

TEST_P(RoundedTest, GivesTheNearestWholeNumberHalvesToEven) {
    const RoundCase& c = GetParam();
    // Both sides are std::optional, so an overflow case only passes if rounded also gives nullopt,
    // not some wrapped number.
    EXPECT_EQ(NumericReading(c.text).rounded(c.scale), c.expected) << '"' << c.text << "\" scale " << c.scale;
}

// At the top edge, 9223372036854775807.4 rounds down to kMax, but 9223372036854775807.5 lies
// halfway between an odd kMax and the even 2^63, rounds up and so does not fit.
constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
constexpr auto kMin = std::numeric_limits<std::int64_t>::min();

INSTANTIATE_TEST_SUITE_P(
    Texts, RoundedTest,
    ::testing::Values(
        // Halves go to the even neighbour, on both sides of zero.
        RoundCase{" 7.5", 0, 8}, RoundCase{"6.5", 0, 6}, RoundCase{"-2.5", 0, -2}, RoundCase{"-3.5", 0, -4},
        RoundCase{"0.5", 0, 0}, RoundCase{"1.5", 0, 2}, RoundCase{"2.50000", 0, 2}, RoundCase{"6.4999", 0, 6},
        RoundCase{"6.51", 0, 7}, RoundCase{"-0.4", 0, 0},
        // Exact, however many digits: no binary floating point in between.
        RoundCase{"0.5000000000000000000001", 0, 1}, RoundCase{"2.4999999999999999999999", 0, 2},
        // Only the leading number counts.
        RoundCase{"1e5", 0, 1}, RoundCase{"7 Minutes", 0, 7}, RoundCase{"  -12.50 apples", 0, -12},
        RoundCase{"12abc", 0, 12}, RoundCase{"+3", 0, 3}, RoundCase{"5.", 0, 5}, RoundCase{"007", 0, 7},
        RoundCase{"-0", 0, 0}, RoundCase{"1\t", 0, 1}, RoundCase{"3.2.1", 0, 3},
        // No number at the start gives 0.
        RoundCase{"abc", 0, 0}, RoundCase{"", 0, 0}, RoundCase{"   ", 0, 0}, RoundCase{".5", 0, 0},
        RoundCase{"- 3", 0, 0}, RoundCase{"\t1", 0, 0}, RoundCase{"+", 0, 0}, RoundCase{"e5", 0, 0},
        // Scaled by powers of ten before rounding.
        RoundCase{"7", 1, 70}, RoundCase{"0.55", 1, 6}, RoundCase{"0.45", 1, 4}, RoundCase{"-0.25", 1, -2},
        RoundCase{"1.23456", 3, 1235}, RoundCase{"abc", 1, 0},
        // The edges of 64 bits.
        RoundCase{"9223372036854775807", 0, kMax}, RoundCase{"9223372036854775807.4", 0, kMax},
        RoundCase{"9223372036854775807.5", 0, std::nullopt},
        RoundCase{"9223372036854775808", 0, std::nullopt}, RoundCase{"-9223372036854775808", 0, kMin},
        RoundCase{"-9223372036854775809", 0, std::nullopt},
        RoundCase{"99999999999999999999999", 0, std::nullopt},
        RoundCase{"922337203685477581", 1, std::nullopt}, RoundCase{"0000000000000000000000000001", 0, 1}));

// low and high are both inclusive: "5" and "255" are inside 5..255.
struct WithinCase {
    std::string text;
    std::int64_t low, high;
    bool expected;
};

void PrintTo(const WithinCase& c, std::ostream* out) {
    *out << '"' << c.text << "\" in " << c.low << ".." << c.high;
}

class WithinTest : public ::testing::TestWithParam<WithinCase> {};

TEST_P(WithinTest, ComparesTheExactValue) {
    const WithinCase& c = GetParam();
    EXPECT_EQ(NumericReading(c.text).within(c.low, c.high), c.expected)
        << '"' << c.text << "\" in " << c.low << ".." << c.high;
}

// The comparison uses the exact decimal, not a rounded one: "254.6" is inside 5..255 and "255.01"
// is not. Text with no number reads as 0, so "abc" lies in 0..0. Huge values lie outside even
// 0..kMax instead of being clamped.
INSTANTIATE_TEST_SUITE_P(Texts, WithinTest,
                         ::testing::Values(WithinCase{"5", 5, 255, true}, WithinCase{"255", 5, 255, true},
                                           WithinCase{"4.9", 5, 255, false}, WithinCase{"4.5", 5, 255, false},
                                           WithinCase{"255.01", 5, 255, false},
                                           WithinCase{"254.6", 5, 255, true},
                                           WithinCase{"300", 5, 255, false}, WithinCase{"-5", 5, 255, false},
                                           WithinCase{"abc", 5, 255, false}, WithinCase{"abc", 0, 0, true},
                                           WithinCase{"-5", -10, 0, true}, WithinCase{"-10.5", -10, 0, false},
                                           WithinCase{"-0.0", 0, 0, true}, WithinCase{"0.1", 0, 0, false},
                                           WithinCase{"99999999999999999999999", 0, kMax, false},
                                           WithinCase{"-99999999999999999999999", kMin, 0, false},
                                           WithinCase{"-9223372036854775808", kMin, kMin, true}));

// roundedAs<T> gives nullopt when the rounded value leaves T's range. "32767.5" goes half to even
// to 32768, one past the int16 maximum, and "3277" with scale 1 becomes 32770.
TEST(RoundedAsTest, RefusesNumbersThatDoNotFitTheType) {
    EXPECT_EQ(roundedAs<std::int16_t>(NumericReading("32767")), std::int16_t(32767));
    EXPECT_EQ(roundedAs<std::int16_t>(NumericReading("32767.5")), std::nullopt);
    EXPECT_EQ(roundedAs<std::int16_t>(NumericReading("-32768")), std::int16_t(-32768));
    EXPECT_EQ(roundedAs<std::int16_t>(NumericReading("-32769")), std::nullopt);
    EXPECT_EQ(roundedAs<std::int16_t>(NumericReading("3277"), 1), std::nullopt);
    EXPECT_EQ(roundedAs<std::int32_t>(NumericReading("2147483647")), 2147483647);
    EXPECT_EQ(roundedAs<std::int32_t>(NumericReading("2147483648")), std::nullopt);
}

} // namespace
} // namespace quorp::settings
