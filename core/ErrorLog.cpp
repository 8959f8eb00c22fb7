#include "core/ErrorLog.h"
#include "platform/SpeechEngine.h"
#include "platform/posix/SafeFile.h"

#include <cstdio>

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
    const platform::WriteOpening appending{O_WRONLY | O_CREAT | O_APPEND, 0666, true};
    platform::OpenedFile log = platform::openForWriting(logFile, appending);
    if (!log) return false;
    const std::string record = line + "\n";
    const auto size = static_cast<std::uintmax_t>(log.status.st_size);
    if (size > 0 && size + record.size() > ErrorLogLimit) {
        std::filesystem::path old = logFile;
        old += ".old";
        // The log may have been moved away meanwhile (by a writer that rotated it first): then the new one
        // is written.
        struct stat named {};
        if (::lstat(logFile.c_str(), &named) == 0 && named.st_dev == log.status.st_dev &&
            named.st_ino == log.status.st_ino)
            std::rename(logFile.c_str(), old.c_str());
        log = platform::openForWriting(logFile, appending);
        if (!log) return false;
    }
    // One write() of the whole line with O_APPEND, so concurrent writers never interleave within a line.
    return ::write(log.file.get(), record.data(), record.size()) == static_cast<ssize_t>(record.size());
}

} // namespace quorp::core
