#include "core/TimeText.h"

#include <array>
#include <string_view>

namespace quorp::core {

namespace {

constexpr std::string_view Unknown = "WTF!?";

constexpr std::array<std::string_view, 7> Weekdays{"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                   "Thursday", "Friday", "Saturday"};

constexpr std::array<std::string_view, 12> Months{"January",   "Febuary", "March",    "April",
                                                  "May",       "June",    "July",     "August",
                                                  "September", "October", "November", "December"};

// A number as the platform's number-to-text conversion writes it: one blank before a number of zero or
// more, the minus sign before a negative one.
std::string withLeadingBlank(int number) {
    return number >= 0 ? " " + std::to_string(number) : std::to_string(number);
}

std::string_view nameOrUnknown(int number, const auto& names) {
    if (number < 1 || number > static_cast<int>(names.size())) return Unknown;
    return names[static_cast<std::size_t>(number - 1)];
}

// The ordinal ending of a day written as bare digits, decided by its second character (or by the whole
// text when it has only one): 1st 2nd 3rd 4th..9th 10 11st 12nd 13rd 14th..19th 20 21st ... 30th 31st.
std::string_view dayEnding(std::string_view day) {
    const std::string_view second = day.size() >= 2 ? day.substr(1, 1) : std::string_view{};
    if (second == "1" || day == "1") return "st";
    if (second == "2" || day == "2") return "nd";
    if (second == "3" || day == "3") return "rd";
    if (second > "3" || day > "3") return "th";
    return "";
}

} // namespace

void TimeText(const platform::LocalTime& now, TimeResults& results) {
    int hour = now.hour;
    const int minute = now.minute;
    const bool afternoon = hour >= 12;
    if (afternoon) hour -= 12;
    if (hour == 0) hour = 12;

    std::string spoken;
    if (minute == 0)
        spoken = withLeadingBlank(hour) + " O'clock ";
    else if (minute >= 1 && minute <= 9)
        spoken = withLeadingBlank(hour) + " O " + withLeadingBlank(minute);
    else
        spoken = withLeadingBlank(hour) + withLeadingBlank(minute);

    const bool twelveSharp = hour == 12 && minute == 0;
    if (!afternoon)
        spoken += twelveSharp ? ", Midnight" : ", A- M";
    else
        spoken += twelveSharp ? ", Noon" : ", P M";

    results.CurrentHour = hour;
    results.CurrentMinute = minute;
    results.CurrentSecond = now.second;
    results.TimeSpoken = std::move(spoken);
}

void DateText(const platform::LocalTime& now, TimeResults& results) {
    results.WeekdayText = nameOrUnknown(now.weekday, Weekdays);
    results.MonthText = nameOrUnknown(now.month, Months);
    results.YearText = std::to_string(now.year);
    const std::string day = std::to_string(now.day);
    results.DayText = day;
    results.DayText += dayEnding(day);
}

std::string DateAndTimeSentence(const platform::LocalTime& now, TimeResults& results) {
    DateText(now, results);
    TimeText(now, results);
    return "Today is " + results.WeekdayText + ", " + results.MonthText + " " + results.DayText + " " +
           results.YearText + ".  " + "The time is " + results.TimeSpoken + ".";
}

} // namespace quorp::core
