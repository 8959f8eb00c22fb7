/*
 * Tests the time and date texts the character speaks: a table of clock times turned into spoken
 * text and a 12-hour hour, the full-hour case, day ordinal endings, weekday and month names with
 * their fallback for numbers out of range, and the combined date-and-time sentence. The helpers at
 * and on fill only the clock fields or only the date fields of a LocalTime, and each test reads
 * back the TimeResults the functions fill.
 */
#include "core/TimeText.h"

#include <gtest/gtest.h>

#include <string>

namespace quorp::core {
namespace {

platform::LocalTime at(int hour, int minute, int second = 0) {
    platform::LocalTime time;
    time.hour = hour;
    time.minute = minute;
    time.second = second;
    return time;
}

platform::LocalTime on(int year, int month, int day, int weekday) {
    platform::LocalTime time;
    time.year = year;
    time.month = month;
    time.day = day;
    time.weekday = weekday;
    return time;
}

struct TimeCase {
    int hour;
    int minute;
    std::string spoken;
    // The expected 12-hour value: 0 and 12 both give 12, and 14 gives 2.
    int currentHour;
};

class TimeTextTest : public ::testing::TestWithParam<TimeCase> {};

TEST_P(TimeTextTest, SpeaksTheTimeAndLeavesTheTwelveHourClock) {
    const TimeCase& c = GetParam();
    TimeResults results;
    // Second 42 is passed so the test can check that TimeText copies the seconds through
    // unchanged.
    TimeText(at(c.hour, c.minute, 42), results);
    EXPECT_EQ(results.TimeSpoken, c.spoken);
    EXPECT_EQ(results.CurrentHour, c.currentHour);
    EXPECT_EQ(results.CurrentMinute, c.minute);
    EXPECT_EQ(results.CurrentSecond, 42);
}

// Full hours read "O'clock", and hours 0 and 12 say Midnight and Noon instead of A- M or P M. A
// minute under 10 is read as "O" plus two blanks and the digit, as in 9:07, " 9 O  7, A- M". Every
// text begins with a blank.
INSTANTIATE_TEST_SUITE_P(
    Clock, TimeTextTest,
    ::testing::Values(TimeCase{0, 0, " 12 O'clock , Midnight", 12}, TimeCase{0, 30, " 12 30, A- M", 12},
                      TimeCase{0, 1, " 12 O  1, A- M", 12}, TimeCase{1, 0, " 1 O'clock , A- M", 1},
                      TimeCase{9, 7, " 9 O  7, A- M", 9}, TimeCase{11, 59, " 11 59, A- M", 11},
                      TimeCase{12, 0, " 12 O'clock , Noon", 12}, TimeCase{12, 1, " 12 O  1, P M", 12},
                      TimeCase{12, 10, " 12 10, P M", 12}, TimeCase{14, 0, " 2 O'clock , P M", 2},
                      TimeCase{14, 5, " 2 O  5, P M", 2}, TimeCase{15, 45, " 3 45, P M", 3},
                      TimeCase{23, 59, " 11 59, P M", 11}));

TEST(TimeTextFull, FullHourLeavesMinuteAndSecondZero) {
    TimeResults results;
    // Preset to nonzero values so the test shows a full hour overwrites them with zero.
    results.CurrentMinute = 17;
    results.CurrentSecond = 9;
    TimeText(at(10, 0, 0), results);
    EXPECT_EQ(results.CurrentHour, 10);
    EXPECT_EQ(results.CurrentMinute, 0);
    EXPECT_EQ(results.CurrentSecond, 0);
}

TEST(DayTextTest, OrdinalEndingsFollowTheSecondDigit) {
    // The ending follows the last digit, so 11, 12 and 13 get st, nd and rd like 1, 2 and 3. Days
    // 10 and 20 carry no ending, while 30 gets th.
    const char* expected[] = {"1st",  "2nd",  "3rd",  "4th",  "5th",  "6th",  "7th",  "8th",
                              "9th",  "10",   "11st", "12nd", "13rd", "14th", "15th", "16th",
                              "17th", "18th", "19th", "20",   "21st", "22nd", "23rd", "24th",
                              "25th", "26th", "27th", "28th", "29th", "30th", "31st"};
    for (int day = 1; day <= 31; ++day) {
        TimeResults results;
        DateText(on(2008, 5, day, 1), results);
        EXPECT_EQ(results.DayText, expected[day - 1]) << "day " << day;
    }
}

struct NameCase {
    int number;
    const char* weekday;
    const char* month;
};

TEST(DateTextTest, NamesWeekdaysAndMonthsAndFlagsAnythingElse) {
    // Numbers 1 to 7 name weekdays and 1 to 12 name months. Any other number, including 0, 13 and
    // -1, gives the same fallback text, and the year is written plainly.
    const NameCase cases[] = {{0, "WTF!?", "WTF!?"},     {1, "Sunday", "January"},  {2, "Monday", "Febuary"},
                              {3, "Tuesday", "March"},   {4, "Wednesday", "April"}, {5, "Thursday", "May"},
                              {6, "Friday", "June"},     {7, "Saturday", "July"},   {8, "WTF!?", "August"},
                              {9, "WTF!?", "September"}, {10, "WTF!?", "October"},  {11, "WTF!?", "November"},
                              {12, "WTF!?", "December"}, {13, "WTF!?", "WTF!?"},    {-1, "WTF!?", "WTF!?"}};
    for (const NameCase& c : cases) {
        TimeResults results;
        DateText(on(1999, c.number, 1, c.number), results);
        EXPECT_EQ(results.WeekdayText, c.weekday) << c.number;
        EXPECT_EQ(results.MonthText, c.month) << c.number;
        EXPECT_EQ(results.YearText, "1999");
    }
}

TEST(DateTextTest, EdgeDates) {
    struct Case {
        int month;
        int day;
        const char* monthText;
        const char* dayText;
    };
    // Month and day endings at the start of a month, on 11, on 20 and on 31, with a fixed weekday.
    for (const Case& c : {Case{2, 1, "Febuary", "1st"}, Case{3, 11, "March", "11st"},
                          Case{4, 20, "April", "20"}, Case{5, 31, "May", "31st"}}) {
        TimeResults results;
        DateText(on(2024, c.month, c.day, 3), results);
        EXPECT_EQ(results.MonthText, c.monthText);
        EXPECT_EQ(results.DayText, c.dayText);
    }
}

TEST(DateAndTimeSentenceTest, ReadsDateThenTimeWithItsDoubledBlanks) {
    platform::LocalTime now = on(2008, 6, 3, 3);
    now.hour = 14;
    now.minute = 5;
    now.second = 30;
    TimeResults results;
    // The date part ends with a period and two blanks; TimeText's own leading blank makes a second
    // double blank after "The time is". The call also fills results, so YearText and CurrentSecond
    // are set as a side effect.
    EXPECT_EQ(DateAndTimeSentence(now, results),
              "Today is Tuesday, June 3rd 2008.  The time is  2 O  5, P M.");
    EXPECT_EQ(results.YearText, "2008");
    EXPECT_EQ(results.CurrentSecond, 30);

    // The same results object is reused; day 1 of month 1 at hour 0 gives "1st" and the Midnight
    // reading.
    now = on(2000, 1, 1, 7);
    EXPECT_EQ(DateAndTimeSentence(now, results),
              "Today is Saturday, January 1st 2000.  The time is  12 O'clock , Midnight.");
}

} // namespace
} // namespace quorp::core
