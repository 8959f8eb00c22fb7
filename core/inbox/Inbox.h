#pragma once
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quorp::core {

// The inbox: a file in the program's folder into which other programs drop texts for the character to speak.
//
// Reading (once a tick): the first item of the file is read like one string item of list input (leading
// blanks skipped; an item that begins with a double quote runs to the next double quote, commas and line
// breaks included; otherwise it ends at the first comma or line end) and the file is emptied, truncated to
// length 0, not deleted. The rest of what the file held is dropped, with an exception that makes a queue,
// so that texts from several writers, or several quick calls of `quorp-say`, are all spoken one per tick:
// - an item in double quotes that stands alone on its line (the form `quorp-say` writes) is taken with its
//   line, and everything after that line stays in the file;
// - otherwise the lines after the item's line are dropped up to the first one that begins with a double
//   quote; that line and everything after it stay.
// An empty first item is not spoken and leaves the file as it is, unless a queue stands behind it. The
// text taken is UTF-8: the item as it stands when it is valid UTF-8, else decoded from Windows-1252.
//
// Writers that take an exclusive flock() on the file while they write (as `quorp-say` does) are never read
// half-written: the reader takes the same lock and, when it is held, tries again on the next tick. Text
// appended by any writer after the reader read the file and before it truncated it stays for the next
// tick; for writers that do not lock, the time between the reader's last look and the truncation is a few
// microseconds.
//
// Limits: only the first InboxReadLimit bytes are looked at in one tick; an item that does not end within
// them is cut there, and lines past them are not searched for a queue. The part that stays may hold at
// most InboxKeepLimit bytes; a larger one counts as a flood and is dropped. NUL bytes in an item become
// blanks. A file that is not a regular file, cannot be opened for reading and writing, or is locked is left
// alone for that tick; an item that cannot be removed from the file is not spoken (it would otherwise be
// spoken again on every tick).
//
// Only a regular file of the user's with a single name is the inbox, for the reader and the writer alike:
// a symbolic link named like the inbox points at a file that is not the inbox, and a hard link gives the
// inbox's name to a file that has another (notes, say), which must be neither spoken nor emptied nor
// written to; a file of another user is not the user's inbox. Such a file is left alone, and the reader
// reports it once (through its reporter) for as long as it stays.
inline constexpr const char* InboxFileName = "quorpin.mip";
inline constexpr std::size_t InboxReadLimit = 64 * 1024;
inline constexpr std::size_t InboxKeepLimit = 1024 * 1024;
// The longest text that fits into one record of the queue (two quotes and the line end around it, and a
// line end in front when the file did not end with one), so that a record is always read whole.
inline constexpr std::size_t InboxTextLimit = InboxReadLimit - 4;

// The first item of `content`, read like one string item of list input.
struct InboxItem {
    std::string text;    // NULs turned into blanks
    std::size_t end = 0; // offset just past the item: past its closing quote, or at the comma or line end
    bool quoted = false;
};
InboxItem FirstInboxItem(std::string_view content);

// What one reading of the inbox takes out of `content`, the beginning of the file.
struct InboxTake {
    std::string text; // the text to speak; may be empty
    // Where the part that stays in the file begins (it may be the end of `content`, when what stays lies
    // past it in the file); nullopt when nothing of the file as read stays.
    std::optional<std::size_t> keepFrom;
    // Whether the file changes at all: false for an empty first item with no queue behind it.
    bool consumes = false;
};
InboxTake PlanInboxTake(std::string_view content);

// One record of the queue as `quorp-say` appends it: the text in double quotes, then a line end. A double
// quote inside the text cannot be carried by a quoted item and becomes a single quote; NULs become blanks.
std::string FormatInboxRecord(std::string_view text);

class Inbox {
public:
    // `afterRead`, when given, runs after each reading of the file and before the file is cut, with the
    // lock held: tests let another writer append there.
    explicit Inbox(std::filesystem::path file, std::function<void()> afterRead = {});

    // Receives one line for the log about what keeps the inbox from being read: a symbolic link, a hard
    // link, a file of another user or something other than a file in its place, reported when a look
    // first finds it and not again until a look has found something else (no file, the inbox, or another
    // of these). Without a reporter nothing is reported.
    using Reporter = std::function<void(const std::string& line)>;
    void setReporter(Reporter report) { report_ = std::move(report); }

    // Takes the next text out of the inbox (see above), as UTF-8. Nothing when the file is missing, empty,
    // locked or unreadable, or when its first item is empty. Never throws for a bad file.
    std::optional<std::string> TakeNext();

    const std::filesystem::path& path() const { return file_; }

    // What stands in the inbox's place instead of the inbox.
    enum class Intruder { None, SymbolicLink, HardLink, OtherUsersFile, NotAFile };

private:
    void report(Intruder found);

    std::filesystem::path file_;
    std::function<void()> afterRead_;
    Reporter report_;
    Intruder reported_ = Intruder::None; // what stood in the inbox's place at the last look, reported
};

enum class InboxAppendResult {
    Appended,
    TooLong,  // the text is longer than InboxTextLimit
    Full,     // the inbox already holds InboxKeepLimit bytes or would then
    Busy,     // another program held the lock for the whole wait
    Link,     // a symbolic link stands in the inbox's place: nothing was written through it
    HardLink, // the file in the inbox's place has another name too: nothing was written to it
    NotOwned, // the file in the inbox's place belongs to another user: nothing was written to it
    Failed,   // the file could not be opened or written, or is no regular file (nothing was left behind)
};

// Appends `text` as one record, under an exclusive lock on the inbox file, creating the file when missing;
// a line end goes in front when the file holds text that does not end with one. Waits at most `lockWait`
// for the lock (it is held by the reader for microseconds). A failed write leaves the file as it was.
InboxAppendResult AppendToInbox(const std::filesystem::path& file, std::string_view text,
                                std::chrono::milliseconds lockWait = std::chrono::seconds(5));

} // namespace quorp::core
