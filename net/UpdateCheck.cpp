#include "net/UpdateCheck.h"

#include "text/IncomingText.h"
#include "text/TextEdits.h"

#include <algorithm>

namespace quorp::net {

namespace {

// 1-based position of the first `what` in `text`, 0 when absent.
std::size_t positionOf(std::string_view text, std::string_view what) {
    const auto found = text.find(what);
    return found == std::string_view::npos ? 0 : found + 1;
}

// The notes as the message box shows them: cut after UpdateNotesShownMax bytes, at the start of a
// character (a UTF-8 sequence is not split), with the cut mark after them.
std::string notesShown(std::string_view notes) {
    if (notes.size() <= UpdateNotesShownMax) return std::string(notes);
    std::size_t cut = UpdateNotesShownMax;
    const auto continues = [&](std::size_t at) {
        return (static_cast<unsigned char>(notes[at]) & 0xC0) == 0x80;
    };
    for (int back = 0; back < 3 && cut > 0 && continues(cut); ++back)
        --cut;
    return std::string(notes.substr(0, cut)) + UpdateNotesCutMark;
}

} // namespace

std::optional<UpdateFile> ReadUpdateFile(std::string_view reply) {
    const std::size_t start = positionOf(reply, "CURRENTVERSION=");
    if (start == 0) return std::nullopt;
    const std::string_view text = reply.substr(start - 1);

    // The version runs from after the first "=" up to the first line feed.
    const std::size_t lf = positionOf(text, "\n");
    const std::size_t eq = positionOf(text, "=") + 1;
    if (lf < eq) return std::nullopt;
    UpdateFile file;
    file.version = std::string(text::TrimBlanks(text.substr(eq - 1, lf - eq)));
    std::erase_if(file.version, [](char c) { return c == '\r' || c == '\n'; });
    if (file.version.size() > UpdateVersionMaxLength) return std::nullopt;

    // The notes begin three characters after the first "MNOTES" and end before the first "ENDMNOTES".
    const std::size_t notesStart = positionOf(text, "MNOTES") + 9;
    const std::size_t notesEnd = positionOf(text, "ENDMNOTES");
    if (notesEnd < notesStart) return std::nullopt;
    file.notes = std::string(text::TrimBlanks(text.substr(notesStart - 1, notesEnd - notesStart)));
    return file;
}

UpdateReport NotConnectedReport() {
    return {UpdateReport::Kind::NotConnected, "QuorpNet: Not connected!",
            "There was a problem connecting to the server!"};
}

UpdateReport ReportForVersionFile(const UpdateFile& file, std::string_view ownVersion) {
    if (file.version == ownVersion) {
        return {UpdateReport::Kind::UpToDate, "QuorpNet: Your version is up to date!",
                "You have the lastest version of The Quorp XP!"};
    }
    std::string text = "The Quorp XP version ";
    text.append(file.version).append(" is now available!  ").append("\r\n\r\n");
    text.append(notesShown(file.notes)).append("\r\n");
    text.append("Would you like to go to The Quorp website and download the update?");
    return {UpdateReport::Kind::UpdateAvailable, "QuorpNet: Update available!", std::move(text)};
}

UpdateReport UpdateCheckReport(FetchOutcome outcome, std::string_view reply, std::string_view ownVersion) {
    if (!ReplyUsable(outcome, true)) return NotConnectedReport();
    // The notes are shown as they were written, in UTF-8 or in Windows-1252.
    const auto file = ReadUpdateFile(text::DecodeIncomingText(reply));
    return file ? ReportForVersionFile(*file, ownVersion) : NotConnectedReport();
}

std::string UpdateHostFor(const char* testOverride) {
    if (testOverride != nullptr && CanStartFetch(testOverride, UpdateFilePath)) return testOverride;
    return UpdateHost;
}

} // namespace quorp::net
