#include "announcer/WindowAnnouncer.h"

#include "platform/posix/AtomicFile.h"
#include "platform/posix/SmallFile.h"

namespace quorp::announcer {

WindowAnnouncer::WindowAnnouncer(Parts parts) : p_(std::move(parts)) {}

WindowAnnouncer::ListState WindowAnnouncer::readList() {
    // A kept list stands while the file is reported unchanged; the hint is asked on every pass so that a
    // change reported meanwhile is not carried over to a later one.
    const bool mayHaveChanged = !p_.listChanges || p_.listChanges->mayHaveChanged();
    if (listValid_ && !mayHaveChanged && ++passesSinceRead_ < ListSafetyLookPasses) return ListState::Read;
    passesSinceRead_ = 0;
    // One byte past the limit tells whether the file goes on beyond it.
    platform::FileRefusal refusal = platform::FileRefusal::None;
    if (!platform::readSmallFile(p_.listFile, readBuffer_, WindowListMaxBytes + 1, &refusal))
        return refusal == platform::FileRefusal::Missing ? ListState::Missing : ListState::Unreadable;
    if (listValid_ && readBuffer_ == listBytes_) return ListState::Read; // unchanged since the last pass
    listValid_ = false;
    const bool truncated = readBuffer_.size() > WindowListMaxBytes;
    std::optional<std::vector<std::string>> titles =
        ReadWindowList(std::string_view(readBuffer_).substr(0, WindowListMaxBytes), truncated);
    if (!titles) return ListState::NotAList;
    titles_ = std::move(*titles);
    foldedTitles_.clear();
    for (const std::string& title : titles_)
        foldedTitles_.push_back(FoldCase(title));
    // A cut-off file is parsed again on each pass rather than kept whole in memory.
    if (!truncated) {
        std::swap(listBytes_, readBuffer_);
        listValid_ = true;
    }
    return ListState::Read;
}

std::filesystem::path WindowAnnouncer::OldListFile(const std::filesystem::path& listFile) {
    std::filesystem::path old = listFile;
    old += ".old";
    return old;
}

void WindowAnnouncer::replaceWithDefaults(ListState state) {
    titles_.clear();
    foldedTitles_.clear();
    listValid_ = false;
    // A file that is there but cannot be read is the user's to mend: writing over it would lose it (and a
    // copy that kept its permissions could not be read either).
    if (state == ListState::Unreadable) return;
    if (state == ListState::NotAList && !platform::copyFileAtomically(p_.listFile, OldListFile(p_.listFile)))
        return;
    // Failing: the next pass tries again.
    platform::writeFileAtomically(p_.listFile, DefaultWindowListText(), platform::FileMode::FromUmask);
}

void WindowAnnouncer::refreshOpenWindows() {
    if (!p_.windows.isAvailable()) {
        openWindows_.clear();
        windowsKnown_ = false;
        return;
    }
    const std::vector<std::string>& titles = p_.windows.titles(); // brings the list up to date first
    const std::uint64_t revision = p_.windows.revision();
    if (windowsKnown_ && revision == windowsRevision_) return;
    openWindows_.clear();
    for (const std::string& title : titles)
        openWindows_.insert(FoldCase(title));
    windowsRevision_ = revision;
    windowsKnown_ = true;
}

void WindowAnnouncer::CheckWindows() {
    ListState state = ListState::Unreadable;
    try {
        state = readList();
    } catch (...) {
    }
    if (state != ListState::Read) {
        replaceWithDefaults(state);
        return;
    }
    try {
        refreshOpenWindows();
        for (std::size_t slot = 0; slot < titles_.size(); ++slot) {
            // An empty title names no window.
            const bool found = !foldedTitles_[slot].empty() && openWindows_.count(foldedTitles_[slot]) > 0;
            if (!found) {
                seen_[slot] = false;
            } else if (!seen_[slot]) {
                seen_[slot] = true;
                if (!p_.startupRunning) p_.speak(titles_[slot]);
            }
        }
    } catch (...) {
        // The desktop failed, not the list: the list stays as it is.
        listValid_ = false;
        return;
    }
    p_.startupRunning = false;
}

} // namespace quorp::announcer
