#include "platform/posix/SafeFile.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace quorp::platform {

void FileHandle::reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
}

namespace {

OpenedFile refused(FileRefusal why, int error = 0) {
    OpenedFile result;
    result.refusal = why;
    result.error = error;
    return result;
}

// Takes the descriptor once fstat() says it is a regular file; O_NONBLOCK is cleared again, so that reads
// and writes of the file behave as usual.
OpenedFile examined(int fd) {
    OpenedFile result;
    result.file.reset(fd);
    if (::fstat(fd, &result.status) != 0) return refused(FileRefusal::Failed, errno);
    if (!S_ISREG(result.status.st_mode)) return refused(FileRefusal::NotRegular);
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    result.refusal = FileRefusal::None;
    return result;
}

} // namespace

OpenedFile openForReading(const std::filesystem::path& path) {
    // A look first, so that a pipe or a device is not even opened (opening some devices does something);
    // the look after opening is the one that counts.
    struct stat named {};
    if (::stat(path.c_str(), &named) == 0 && !S_ISREG(named.st_mode)) return refused(FileRefusal::NotRegular);
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT)
            return refused(::lstat(path.c_str(), &named) == 0 ? FileRefusal::SymbolicLink
                                                              : FileRefusal::Missing);
        return refused(error == ELOOP ? FileRefusal::SymbolicLink : FileRefusal::Failed, error);
    }
    return examined(fd);
}

OpenedFile openForWriting(const std::filesystem::path& path, WriteOpening how) {
    struct stat named {};
    if (::lstat(path.c_str(), &named) == 0) {
        if (S_ISLNK(named.st_mode)) return refused(FileRefusal::SymbolicLink);
        if (!S_ISREG(named.st_mode)) return refused(FileRefusal::NotRegular);
    }
    const int fd =
        ::open(path.c_str(), how.flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, how.createMode);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT) return refused(FileRefusal::Missing);
        return refused(error == ELOOP ? FileRefusal::SymbolicLink : FileRefusal::Failed, error);
    }
    OpenedFile result = examined(fd);
    if (!result) return result;
    if (result.status.st_uid != ::geteuid()) return refused(FileRefusal::NotOwned);
    // No name at all (0) is a file just replaced under this one's name, not a second name: callers that
    // care see that it is no longer the file at `path` and open again.
    if (how.singleLink && result.status.st_nlink > 1) return refused(FileRefusal::HardLink);
    return result;
}

std::optional<std::string> readToEnd(int fd, std::size_t maxBytes) {
    std::string content;
    char buffer[64 * 1024];
    while (content.size() < maxBytes) {
        const std::size_t want = std::min(sizeof buffer, maxBytes - content.size());
        const ssize_t got = ::read(fd, buffer, want);
        if (got < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (got == 0) break;
        content.append(buffer, static_cast<std::size_t>(got));
    }
    return content;
}

bool createPrivateFolders(const std::filesystem::path& folder) {
    struct stat found {};
    if (::stat(folder.c_str(), &found) == 0) return S_ISDIR(found.st_mode);
    std::filesystem::path made;
    for (const std::filesystem::path& part : folder) {
        made /= part;
        if (::mkdir(made.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return ::stat(folder.c_str(), &found) == 0 && S_ISDIR(found.st_mode);
}

bool isFolderOfUserAlone(const std::filesystem::path& folder, uid_t uid, bool followLink, mode_t denied) {
    struct stat found {};
    const int looked = followLink ? ::stat(folder.c_str(), &found) : ::lstat(folder.c_str(), &found);
    return looked == 0 && S_ISDIR(found.st_mode) && found.st_uid == uid &&
           (found.st_mode & denied & (S_IRWXG | S_IRWXO)) == 0;
}

} // namespace quorp::platform
