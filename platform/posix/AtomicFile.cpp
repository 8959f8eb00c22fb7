#include "platform/posix/AtomicFile.h"

#include "platform/posix/SafeFile.h"

#include <cerrno>
#include <charconv>
#include <csignal>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace quorp::platform {

namespace {

bool writeAll(int fd, std::string_view content) {
    const char* data = content.data();
    std::size_t left = content.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

void syncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

constexpr std::string_view TemporaryMark = ".tmp-";

// A temporary file beside `target`, opened for writing, with the permissions of the file it will replace
// (new files get the usual 0666 & ~umask).
struct Temporary {
    std::filesystem::path path;
    int fd = -1;
};

Temporary createTemporary(const std::filesystem::path& target, FileMode fileMode) {
    Temporary temp{target, -1};
    // Only a regular file (or a symbolic link, which is replaced, not followed) is ever replaced.
    struct stat named {};
    if (::lstat(target.c_str(), &named) == 0 && !S_ISREG(named.st_mode) && !S_ISLNK(named.st_mode))
        return temp;
    temp.path += std::string(TemporaryMark) + std::to_string(::getpid()) + "-" +
                 std::to_string(std::random_device{}());
    mode_t mode = 0666;
    struct stat existing {};
    if (fileMode == FileMode::KeepExisting && ::stat(target.c_str(), &existing) == 0)
        mode = existing.st_mode & 07777;
    temp.fd = ::open(temp.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    return temp;
}

// Flushes and closes the temporary file and renames it over `target`; on any failure (or when the writing
// failed, `written` false) the temporary file is removed and the target stays as it was.
bool commitTemporary(const Temporary& temp, const std::filesystem::path& target, bool written) {
    const bool ok = written && ::fsync(temp.fd) == 0;
    if (::close(temp.fd) != 0 || !ok || ::rename(temp.path.c_str(), target.c_str()) != 0) {
        ::unlink(temp.path.c_str());
        return false;
    }
    syncFolder(target.parent_path());
    return true;
}

// The id of the process that made the temporary file `name` ("<target>.tmp-<pid>-<number>"), or 0 when
// the name is not one of ours.
pid_t ownerOfTemporary(std::string_view name) {
    const std::size_t mark = name.rfind(TemporaryMark);
    if (mark == std::string_view::npos || mark == 0) return 0;
    const std::string_view rest = name.substr(mark + TemporaryMark.size());
    const std::size_t dash = rest.find('-');
    if (dash == std::string_view::npos || dash == 0 || dash + 1 == rest.size()) return 0;
    const std::string_view number = rest.substr(dash + 1);
    if (number.find_first_not_of("0123456789") != std::string_view::npos) return 0;
    pid_t pid = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + dash, pid);
    if (error != std::errc{} || end != rest.data() + dash || pid <= 0) return 0;
    return pid;
}

bool processRuns(pid_t pid) {
    return ::kill(pid, 0) == 0 || errno != ESRCH; // EPERM: it runs, under another user
}

} // namespace

bool writeFileAtomically(const std::filesystem::path& path, std::string_view content, FileMode mode) {
    const Temporary temp = createTemporary(path, mode);
    if (temp.fd < 0) return false;
    return commitTemporary(temp, path, writeAll(temp.fd, content));
}

bool copyFileAtomically(const std::filesystem::path& from, const std::filesystem::path& to) {
    const OpenedFile opened = openForReading(from);
    if (!opened) return false;
    const int source = opened.file.get();
    const Temporary temp = createTemporary(to, FileMode::KeepExisting);
    if (temp.fd < 0) return false;
    bool copied = true;
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(source, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            copied = got == 0;
            break;
        }
        if (!writeAll(temp.fd, std::string_view(buffer, static_cast<std::size_t>(got)))) {
            copied = false;
            break;
        }
    }
    return commitTemporary(temp, to, copied);
}

int removeStaleTemporaries(const std::filesystem::path& folder) {
    int removed = 0;
    std::error_code error;
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        const std::filesystem::path& path = entry->path();
        const pid_t owner = ownerOfTemporary(path.filename().native());
        if (owner == 0) continue;
        struct stat found {};
        if (::lstat(path.c_str(), &found) != 0 || !S_ISREG(found.st_mode)) continue;
        if (owner != ::getpid() && processRuns(owner)) continue;
        if (::unlink(path.c_str()) == 0) ++removed;
    }
    return removed;
}

std::optional<std::string> readFileBytes(const std::filesystem::path& path, std::size_t maxBytes) {
    const OpenedFile opened = openForReading(path);
    if (!opened) return std::nullopt;
    return readToEnd(opened.file.get(), maxBytes);
}

} // namespace quorp::platform
