#pragma once
#include "platform/Clock.h"

#include <string>

namespace quorp::core {

// Results of TimeText and DateText, overwritten by every call.
struct TimeResults {
    int CurrentHour = 0; // 1..12 after TimeText
    int CurrentMinute = 0;
    int CurrentSecond = 0;
    std::string TimeSpoken;
    std::string WeekdayText;
    std::string MonthText;
    std::string DayText;
    std::string YearText;
};

void TimeText(const platform::LocalTime& now, TimeResults& results);
void DateText(const platform::LocalTime& now, TimeResults& results);

// "Today is ..., ... .  The time is ... ." for the Ctrl+click on the tray icon (DateText, then TimeText).
std::string DateAndTimeSentence(const platform::LocalTime& now, TimeResults& results);

} // namespace quorp::core
