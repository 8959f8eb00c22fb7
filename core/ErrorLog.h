#pragma once
#include "platform/Clock.h"

#include <cstdint>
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

// The log keeps about this much: a line that would take it past the limit first moves it to
// "<log>.old" (replacing the one before), and a fresh log begins.
inline constexpr std::uintmax_t ErrorLogLimit = 1024 * 1024;

// Appends one line to the log (created when missing); false when it cannot be written. Only a regular file
// of the user's with no other name is written (platform::openForWriting): a symbolic link, a hard link or
// a pipe in the log's place is left alone.
bool AppendErrorLog(const std::filesystem::path& logFile, const std::string& line);

} // namespace quorp::core
