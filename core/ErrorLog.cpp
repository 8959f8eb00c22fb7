#include "core/ErrorLog.h"
#include "platform/SpeechEngine.h"

#include <fcntl.h>
#include <unistd.h>

namespace quorp::core {

PendingError PendingErrorOf(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const platform::SpeechError& error) {
        return {error.source, error.number, error.what()};
    } catch (const std::exception& error) {
        return {"quorp", 1, error.what()};
    } catch (...) {
        return {"quorp", 1, "Unknown error"};
    }
}

std::string ErrorLogLine(const platform::LocalTime& date, const PendingError& error) {
    return std::to_string(date.month) + "-" + std::to_string(date.day) + "-" + std::to_string(date.year) +
           ": " + error.source + " Error #" + std::to_string(error.number) + " " + error.description;
}

bool AppendErrorLog(const std::filesystem::path& logFile, const std::string& line) {
    // One write() of the whole line with O_APPEND, so concurrent writers never interleave within a line.
    const int fd = ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    const std::string record = line + "\n";
    const bool ok = ::write(fd, record.data(), record.size()) == static_cast<ssize_t>(record.size());
    return ::close(fd) == 0 && ok;
}

} // namespace quorp::core
