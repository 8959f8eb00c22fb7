/*
 * Reads a small file into a buffer the caller owns. The file is opened through openForReading and
 * read with plain read calls, in 16 KiB pieces, until end of file or maxBytes.
 */
#include "platform/posix/SmallFile.h"

#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace quorp::platform {

bool readSmallFile(const std::filesystem::path& path, std::string& content, std::size_t maxBytes,
                   FileRefusal* refusal) {
    const OpenedFile opened = openForReading(path);
    if (refusal) *refusal = opened.refusal;
    if (!opened) return false;
    const int fd = opened.file.get();
    constexpr std::size_t Piece = 16 * 1024;
    std::size_t size = 0;
    bool ok = true;
    for (;;) {
        const std::size_t want = std::min(Piece, maxBytes - size);
        if (want == 0) break;
        // The buffer grows only when it is too short. A buffer already larger is reused and cut to
        // the bytes read at the end.
        if (content.size() < size + want) content.resize(size + want);
        const ssize_t got = ::read(fd, content.data() + size, want);
        if (got < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        if (got == 0) break;
        size += static_cast<std::size_t>(got);
    }
    // On a read error the content is emptied rather than left holding a partial file.
    content.resize(ok ? size : 0);
    if (!ok && refusal) *refusal = FileRefusal::Failed;
    return ok;
}

} // namespace quorp::platform
