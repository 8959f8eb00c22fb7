#include "core/inbox/Inbox.h"

#include "platform/posix/AtomicFile.h"
#include "platform/posix/SafeFile.h"
#include "text/IncomingText.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace quorp::core {

namespace {

using platform::FileHandle;

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// True when `fd` is still the file that `path` names (a reader may have replaced it while we waited); a
// symbolic link now in its place names no file of ours.
bool stillNamedBy(int fd, const std::filesystem::path& path, struct stat& opened) {
    struct stat named {};
    return ::fstat(fd, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 && sameFile(opened, named);
}

// Reads from `offset` until the end of the file or until `limit` bytes have been read; `exceeded` tells
// whether there was more. Nothing on a read error.
std::optional<std::string> readFrom(int fd, off_t offset, std::size_t limit, bool& exceeded) {
    std::string bytes;
    char buffer[16 * 1024];
    exceeded = false;
    for (;;) {
        const std::size_t want = std::min(sizeof buffer, limit + 1 - bytes.size());
        const ssize_t got = ::pread(fd, buffer, want, offset);
        if (got < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (got == 0) return bytes;
        bytes.append(buffer, static_cast<std::size_t>(got));
        offset += got;
        if (bytes.size() > limit) {
            bytes.resize(limit);
            exceeded = true;
            return bytes;
        }
    }
}

bool writeAllAt(int fd, std::string_view bytes, off_t offset) {
    while (!bytes.empty()) {
        const ssize_t written = ::pwrite(fd, bytes.data(), bytes.size(), offset);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
        offset += written;
    }
    return true;
}

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// Replaces the inbox's content by `kept` while we hold the lock on it. The new file goes in under the same
// name; a writer that opened the old one notices the swap once it has the lock and opens the new one.
// Where the folder does not allow the swap, the file is rewritten in place.
bool replaceContent(int fd, const std::filesystem::path& path, std::string_view kept) {
    if (kept.empty()) return ::ftruncate(fd, 0) == 0;
    if (platform::writeFileAtomically(path, kept)) return true;
    return writeAllAt(fd, kept, 0) && ::ftruncate(fd, static_cast<off_t>(kept.size())) == 0;
}

} // namespace

InboxItem FirstInboxItem(std::string_view content) {
    InboxItem item;
    std::size_t start = content.find_first_not_of(' ');
    if (start == std::string_view::npos) start = content.size();

    if (start < content.size() && content[start] == '"') {
        item.quoted = true;
        const std::size_t close = content.find('"', start + 1);
        if (close == std::string_view::npos) {
            item.text = content.substr(start + 1);
            item.end = content.size();
        } else {
            item.text = content.substr(start + 1, close - start - 1);
            item.end = close + 1;
        }
    } else {
        std::size_t stop = content.find_first_of(",\r\n", start);
        if (stop == std::string_view::npos) stop = content.size();
        item.text = content.substr(start, stop - start);
        item.end = stop;
    }
    std::replace(item.text.begin(), item.text.end(), '\0', ' ');
    return item;
}

InboxTake PlanInboxTake(std::string_view content) {
    InboxItem item = FirstInboxItem(content);
    InboxTake take;
    take.text = std::move(item.text);

    const std::size_t lineEnd = content.find('\n', item.end);
    const std::size_t nextLine = lineEnd == std::string_view::npos ? content.size() : lineEnd + 1;
    const std::string_view between = content.substr(item.end, nextLine - item.end);
    const bool aloneOnItsLine = item.quoted && (between == "\n" || between == "\r\n");

    if (aloneOnItsLine) {
        take.keepFrom = nextLine;
    } else {
        for (std::size_t line = nextLine; line < content.size();) {
            if (content[line] == '"') {
                take.keepFrom = line;
                break;
            }
            const std::size_t end = content.find('\n', line);
            if (end == std::string_view::npos) break;
            line = end + 1;
        }
    }
    take.consumes = !take.text.empty() || (take.keepFrom && *take.keepFrom < content.size());
    return take;
}

std::string FormatInboxRecord(std::string_view text) {
    std::string record;
    record.reserve(text.size() + 3);
    record += '"';
    for (const char c : text)
        record += c == '"' ? '\'' : c == '\0' ? ' ' : c;
    record += "\"\n";
    return record;
}

Inbox::Inbox(std::filesystem::path file, std::function<void()> afterRead)
    : file_(std::move(file)), afterRead_(std::move(afterRead)) {}

void Inbox::report(Intruder found) {
    if (std::exchange(reported_, found) == found || found == Intruder::None || !report_) return;
    const char* what = "";
    switch (found) {
    case Intruder::SymbolicLink:
        what = "is a symbolic link";
        break;
    case Intruder::HardLink:
        what = "is a hard link (the file has another name as well)";
        break;
    case Intruder::OtherUsersFile:
        what = "belongs to another user";
        break;
    case Intruder::NotAFile:
        what = "is not a regular file";
        break;
    case Intruder::None:
        break;
    }
    report_(file_.string() + " " + what + "; it is left alone and nothing in it is spoken");
}

namespace {

Inbox::Intruder intruderOf(const struct stat& named) {
    if (S_ISLNK(named.st_mode)) return Inbox::Intruder::SymbolicLink;
    if (!S_ISREG(named.st_mode)) return Inbox::Intruder::NotAFile;
    if (named.st_uid != ::geteuid()) return Inbox::Intruder::OtherUsersFile;
    if (named.st_nlink != 1) return Inbox::Intruder::HardLink;
    return Inbox::Intruder::None;
}

Inbox::Intruder intruderOf(platform::FileRefusal refusal) {
    switch (refusal) {
    case platform::FileRefusal::SymbolicLink:
        return Inbox::Intruder::SymbolicLink;
    case platform::FileRefusal::HardLink:
        return Inbox::Intruder::HardLink;
    case platform::FileRefusal::NotOwned:
        return Inbox::Intruder::OtherUsersFile;
    case platform::FileRefusal::NotRegular:
        return Inbox::Intruder::NotAFile;
    default:
        return Inbox::Intruder::None;
    }
}

} // namespace

std::optional<std::string> Inbox::TakeNext() {
    // Most ticks find the file missing or empty: one lstat() and done.
    struct stat named {};
    const bool found = ::lstat(file_.c_str(), &named) == 0;
    const Intruder intruder = found ? intruderOf(named) : Intruder::None;
    report(intruder);
    if (!found || intruder != Intruder::None || named.st_size == 0) return std::nullopt;

    // Opened safely (never waiting, never through a link, only the user's own file with one name), so that
    // nothing put in the file's place since the look above is read or emptied.
    const platform::OpenedFile inbox = platform::openForWriting(file_, {O_RDWR, 0, true});
    if (!inbox) {
        report(intruderOf(inbox.refusal));
        return std::nullopt;
    }
    const FileHandle& fd = inbox.file;
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return std::nullopt;
    struct stat opened {};
    if (!stillNamedBy(fd.get(), file_, opened) || !S_ISREG(opened.st_mode)) return std::nullopt;
    const off_t sizeRead = opened.st_size;
    if (sizeRead == 0) return std::nullopt;

    bool longer = false;
    const auto window = readFrom(fd.get(), 0, InboxReadLimit, longer);
    if (!window) return std::nullopt;
    const InboxTake take = PlanInboxTake(*window);
    if (!take.consumes) return std::nullopt;
    if (afterRead_) afterRead_();

    // What stays: the queue, or else whatever was appended since the file was read.
    const off_t keepFrom = take.keepFrom ? static_cast<off_t>(*take.keepFrom) : sizeRead;
    bool flooded = false;
    auto kept = readFrom(fd.get(), keepFrom, InboxKeepLimit, flooded);
    if (!kept) return std::nullopt;
    if (flooded) kept->clear();

    // A writer that ignores the lock and rewrote the file from the start: what we read is stale.
    struct stat now {};
    if (::fstat(fd.get(), &now) != 0 || now.st_size < sizeRead) return std::nullopt;

    if (!replaceContent(fd.get(), file_, *kept)) return std::nullopt;
    if (take.text.empty()) return std::nullopt;
    // Each text decides its own encoding: writers of the queue may differ.
    return text::DecodeIncomingText(take.text);
}

InboxAppendResult AppendToInbox(const std::filesystem::path& path, std::string_view text,
                                std::chrono::milliseconds lockWait) {
    if (text.size() > InboxTextLimit) return InboxAppendResult::TooLong;
    const std::string record = FormatInboxRecord(text);
    const auto deadline = std::chrono::steady_clock::now() + lockWait;

    for (;;) {
        platform::OpenedFile file = platform::openForWriting(path, {O_RDWR | O_APPEND | O_CREAT, 0666, true});
        switch (file.refusal) {
        case platform::FileRefusal::None:
            break;
        case platform::FileRefusal::SymbolicLink:
            return InboxAppendResult::Link;
        case platform::FileRefusal::HardLink:
            return InboxAppendResult::HardLink;
        case platform::FileRefusal::NotOwned:
            return InboxAppendResult::NotOwned;
        default:
            return InboxAppendResult::Failed;
        }
        const FileHandle& fd = file.file;
        struct stat opened = file.status;

        // The reader holds the lock for microseconds; another writer as long as its write takes.
        while (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK && errno != EINTR) return InboxAppendResult::Failed;
            if (std::chrono::steady_clock::now() >= deadline) return InboxAppendResult::Busy;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (!stillNamedBy(fd.get(), path, opened)) continue; // the reader swapped the file: use the new one

        const off_t size = opened.st_size;
        std::string bytes;
        if (size > 0) {
            char last = '\n';
            if (::pread(fd.get(), &last, 1, size - 1) != 1) return InboxAppendResult::Failed;
            if (last != '\n') bytes += '\n';
        }
        bytes += record;
        if (static_cast<std::size_t>(size) + bytes.size() > InboxKeepLimit) return InboxAppendResult::Full;

        if (!writeAll(fd.get(), bytes)) {
            // Take the partial record back out before the lock goes (the disk being full is the usual cause).
            const bool undone = ::ftruncate(fd.get(), size) == 0;
            static_cast<void>(undone);
            return InboxAppendResult::Failed;
        }
        return InboxAppendResult::Appended;
    }
}

} // namespace quorp::core
