#pragma once
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <utility>

namespace quorp::platform {

// A file descriptor, closed when the object goes.
class FileHandle {
public:
    FileHandle() = default;
    explicit FileHandle(int fd) : fd_(fd) {}
    ~FileHandle() { reset(); }
    FileHandle(FileHandle&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    FileHandle& operator=(FileHandle&& other) noexcept {
        if (this != &other) reset(std::exchange(other.fd_, -1));
        return *this;
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    void reset(int fd = -1);
    // Gives the descriptor away: the caller closes it.
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_ = -1;
};

// Why a file was not opened.
enum class FileRefusal {
    None,         // it was opened
    Missing,      // nothing has that name
    NotRegular,   // a folder, pipe, device or socket: never opened, so it cannot hold anything up
    SymbolicLink, // a symbolic link where a file is written, or a link that leads nowhere
    HardLink,     // the file has other names as well, where that was refused
    NotOwned,     // the file belongs to another user, where it is written
    Failed,       // it could not be opened (no permission, ...): `error` says why
};

struct OpenedFile {
    FileHandle file;
    struct stat status {}; // of the file opened
    FileRefusal refusal = FileRefusal::Failed;
    int error = 0; // errno of the failure, for FileRefusal::Failed
    explicit operator bool() const { return file.valid(); }
};

// Every file the program opens by name goes through these two, so that nothing put in a file's place can
// hold the program up or be written through: files are opened without blocking (a pipe without a writer
// or a device never answers), and whatever is not a regular file is refused before and after opening.

// Opens a regular file for reading. Symbolic links are followed, but one that leads nowhere counts as a
// link, not as a missing file (it is not the program's to replace).
OpenedFile openForReading(const std::filesystem::path& path);

// How openForWriting opens a file.
struct WriteOpening {
    int flags;                // O_WRONLY or O_RDWR, with O_APPEND, O_CREAT, O_TRUNC as wished
    mode_t createMode = 0666; // for a file created (less the umask)
    bool singleLink = false;  // refuse a file that has other names too (its content is not only ours)
};

// Opens a regular file of this process's user for writing: a symbolic link in its place is never followed,
// and a file of another user is refused.
OpenedFile openForWriting(const std::filesystem::path& path, WriteOpening how);

// Reads from the file's current offset until its end, at most maxBytes; nothing on a read error.
std::optional<std::string> readToEnd(int fd, std::size_t maxBytes = std::size_t(-1));

// Creates `folder` and the folders above it that are missing, each with mode 0700 (a folder the user's
// files go into is theirs alone). True when `folder` is a folder afterwards.
bool createPrivateFolders(const std::filesystem::path& folder);

// True when `folder` is a folder owned by `uid` whose mode grants its group and others none of `denied`
// (by default: no other user may write to it). A symbolic link in its place counts only when `followLink`.
bool isFolderOfUserAlone(const std::filesystem::path& folder, uid_t uid, bool followLink,
                         mode_t denied = S_IWGRP | S_IWOTH);

} // namespace quorp::platform
