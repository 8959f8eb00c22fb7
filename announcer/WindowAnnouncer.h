#pragma once
#include "announcer/WindowList.h"
#include "platform/FileChangeHint.h"
#include "platform/WindowTitles.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

namespace quorp::announcer {

// Passes after which the list file is read again even when no change was reported (five seconds).
inline constexpr int ListSafetyLookPasses = 50;

// Names listed windows aloud as they open: each pass reads the title list afresh, speaks the title of
// every listed window that has appeared since the slot's last look, and re-arms the slots whose window
// has gone.
class WindowAnnouncer {
public:
    struct Parts {
        std::filesystem::path listFile;                // QuorpWin.CfgFile in the program's folder
        platform::WindowTitles& windows;               // the desktop's top-level windows
        bool& startupRunning;                          // the program-wide StartupRunning flag
        std::function<void(const std::string&)> speak; // the speaking pipeline's Speak
        // Tells whether the list file may have changed; none: it is read on every pass. With it, a list that
        // was read whole is kept until the file changes (or a safety look every ListSafetyLookPasses), so
        // an idle program makes no file system calls for it.
        platform::FileChangeHint* listChanges = nullptr;
    };
    explicit WindowAnnouncer(Parts parts);

    // One pass of the watch. A list file that is missing is written with the default list (a write that
    // fails is tried again by the next pass); one that is not a title list is first copied to
    // "QuorpWin.CfgFile.old" and then replaced by the defaults (not replaced when the copy fails); one that
    // is there but cannot be read (no permission, not a regular file) is left as it is. In each case the
    // pass ends there, announcing nothing and leaving StartupRunning set. A new list file gets the
    // permissions of any new file (the umask's), never those of the file it replaces.
    void CheckWindows();

    // Where a list that is not a title list is kept before the defaults replace it.
    static std::filesystem::path OldListFile(const std::filesystem::path& listFile);

    // The titles of the last pass, slots 1.. at [0..].
    const std::vector<std::string>& WindowTitles() const { return titles_; }
    // Per slot: its title's window was there at the slot's last look.
    const std::array<bool, WindowSlotCount>& WindowSeen() const { return seen_; }

private:
    enum class ListState { Read, Missing, Unreadable, NotAList };
    ListState readList();
    void replaceWithDefaults(ListState state);
    void refreshOpenWindows();

    Parts p_;
    std::array<bool, WindowSlotCount> seen_{};
    std::vector<std::string> titles_;
    std::vector<std::string> foldedTitles_;
    std::string listBytes_;  // the file as last parsed: an unchanged file is not parsed again
    std::string readBuffer_; // the file as read by this pass
    bool listValid_ = false;
    int passesSinceRead_ = 0;
    std::unordered_set<std::string> openWindows_; // the windows' titles, case folded
    std::uint64_t windowsRevision_ = 0;
    bool windowsKnown_ = false;
};

} // namespace quorp::announcer
