#pragma once
#include "platform/Clock.h"

#include <exception>
#include <filesystem>
#include <string>

namespace quorp::core {

// The error that is pending when speech fails: empty texts and number 0 when there is none.
struct PendingError {
    std::string source;
    long number = 0;
    std::string description;
};

// The error that an exception carries.
PendingError PendingErrorOf(const std::exception_ptr& failure);

// "6-3-2008: source Error #91 description": month, day and year without leading zeros.
std::string ErrorLogLine(const platform::LocalTime& date, const PendingError& error);

// Appends one line to the log (created when missing); false when it cannot be written.
bool AppendErrorLog(const std::filesystem::path& logFile, const std::string& line);

} // namespace quorp::core
