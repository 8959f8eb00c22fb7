/*
 * Tests the reading of the update file and the choice of report, with no network at all.
 * UpdateCheckReport takes a fetch outcome and the raw reply and returns a report kind with its
 * title and text. ReadUpdateFile finds the version and notes, and ReportForVersionFile compares a
 * version with the program's own. UpdateHostFor picks the host to ask. The parameterised suite
 * feeds each reply in as a complete fetch and checks kind, title and text; offer() builds the text
 * expected when an update is offered.
 */
#include "net/UpdateCheck.h"
#include "text/IncomingText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorp::net {
namespace {

// A header block with no Content-Length. It is put before some files to show that the markers are
// found past the headers as well as in a bare reply.
const std::string Headers = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n\r\n";

// Expected offer text: the version, a line ending in two blanks and CR LF, an empty line, the
// notes as read, then the closing question.
std::string offer(const std::string& version, const std::string& notes) {
    return "The Quorp XP version " + version + " is now available!  \r\n\r\n" + notes +
           "\r\nWould you like to go to The Quorp website and download the update?";
}

using Kind = UpdateReport::Kind;

// One reply and the report it should give. `text` is checked only for UpdateAvailable, because the
// other two kinds always have fixed texts.
struct FileCase {
    const char* name;
    std::string reply;
    Kind kind;
    std::string text; // for an offered update
};

class VersionFile : public testing::TestWithParam<FileCase> {};

// The title and text of UpToDate and NotConnected never depend on the file; only the offer text
// carries the version and notes.
TEST_P(VersionFile, GivesTheRightMessage) {
    const FileCase& c = GetParam();
    const UpdateReport report = UpdateCheckReport(FetchOutcome::Complete, c.reply);
    ASSERT_EQ(report.kind, c.kind);
    switch (c.kind) {
    case Kind::UpToDate:
        EXPECT_EQ(report.title, "QuorpNet: Your version is up to date!");
        EXPECT_EQ(report.text, "You have the lastest version of The Quorp XP!");
        break;
    case Kind::UpdateAvailable:
        EXPECT_EQ(report.title, "QuorpNet: Update available!");
        EXPECT_EQ(report.text, c.text);
        break;
    case Kind::NotConnected:
        EXPECT_EQ(report.title, "QuorpNet: Not connected!");
        EXPECT_EQ(report.text, "There was a problem connecting to the server!");
        break;
    }
}

// Bytes 1 to 255 without the blank, 254 in all. Byte 0x80 stands without a lead byte, so the run
// is not valid UTF-8, and the notes are expected as the Windows-1252 conversion of the whole run.
std::string allByteValues() {
    std::string bytes;
    for (int b = 1; b < 256; ++b) {
        if (b != ' ') bytes.push_back(static_cast<char>(b));
    }
    return bytes;
}

// Each case goes through UpdateCheckReport as a complete fetch. Headers before the file are passed
// over, and leading blanks of the version and notes are dropped, as are blanks before ENDMNOTES.
// Versions compare as text, so 5.10, 5.0 and 5.1a all offer an update. Markers count only after
// CURRENTVERSION=, which must be upper case and end its line. A 33-character version is refused.
// Notes of exactly 4096 bytes stay whole; longer ones get "...", cut at 4095 when a two-byte é
// would cross byte 4096.
INSTANTIATE_TEST_SUITE_P(
    Files, VersionFile,
    testing::Values(
        FileCase{"same_version_crlf", Headers + "CURRENTVERSION=5.1\r\nMNOTES:\r\nFixes.\r\nENDMNOTES\r\n",
                 Kind::UpToDate, ""},
        FileCase{"same_version_lf", "CURRENTVERSION=5.1\nMNOTES:\nFixes.\nENDMNOTES", Kind::UpToDate, ""},
        FileCase{"blanks_before_the_version", "CURRENTVERSION=  5.1\r\nMNOTES:\r\nx\r\nENDMNOTES",
                 Kind::UpToDate, ""},
        FileCase{"newer_by_text", Headers + "CURRENTVERSION=5.10\r\nMNOTES:\r\nFaster.\r\nENDMNOTES",
                 Kind::UpdateAvailable, offer("5.10", "Faster.\r\n")},
        FileCase{"older_is_offered_too", Headers + "CURRENTVERSION=5.0\r\nMNOTES:\r\nOld.\r\nENDMNOTES",
                 Kind::UpdateAvailable, offer("5.0", "Old.\r\n")},
        FileCase{"trailing_letter", "CURRENTVERSION=5.1a\r\nMNOTES:\r\nBeta.\r\nENDMNOTES",
                 Kind::UpdateAvailable, offer("5.1a", "Beta.\r\n")},
        // Trimming happens while the carriage return still ends the text, so the blank stays.
        FileCase{"blank_before_crlf", "CURRENTVERSION=5.1 \r\nMNOTES:\r\nSame.\r\nENDMNOTES",
                 Kind::UpdateAvailable, offer("5.1 ", "Same.\r\n")},
        FileCase{"empty_version", "CURRENTVERSION=\r\nMNOTES:\r\nNone.\r\nENDMNOTES", Kind::UpdateAvailable,
                 offer("", "None.\r\n")},
        FileCase{
            "notes_over_several_lines_keep_their_breaks",
            Headers +
                "CURRENTVERSION=6.0\r\nMNOTES:\r\n   New voice.\r\nNew art.\r\n\r\nFixes.\r\n  ENDMNOTES\r\n",
            Kind::UpdateAvailable, offer("6.0", "New voice.\r\nNew art.\r\n\r\nFixes.\r\n")},
        FileCase{"empty_notes", "CURRENTVERSION=6.0\r\nMNOTES:\r\nENDMNOTES", Kind::UpdateAvailable,
                 offer("6.0", "")},
        // The notes come as UTF-8 when the reply is valid UTF-8, else from Windows-1252.
        FileCase{"every_byte_value_in_the_notes",
                 "CURRENTVERSION=6.0\nMNOTES:\r\n" + allByteValues() + "ENDMNOTES", Kind::UpdateAvailable,
                 offer("6.0", text::Windows1252ToUtf8(allByteValues()))},
        FileCase{"utf8_notes",
                 "CURRENTVERSION=6.0\r\nMNOTES:\r\nCaf\xc3\xa9 \xe2\x82\xac"
                 "5\r\nENDMNOTES",
                 Kind::UpdateAvailable,
                 offer("6.0", "Caf\xc3\xa9 \xe2\x82\xac"
                              "5\r\n")},
        FileCase{"windows_1252_notes",
                 "CURRENTVERSION=6.0\r\nMNOTES:\r\nCaf\xe9 \x80"
                 "5\r\nENDMNOTES",
                 Kind::UpdateAvailable,
                 offer("6.0", "Caf\xc3\xa9 \xe2\x82\xac"
                              "5\r\n")},
        FileCase{"no_currentversion", Headers + "VERSION=5.1\r\nMNOTES:\r\nx\r\nENDMNOTES",
                 Kind::NotConnected, ""},
        FileCase{"currentversion_in_lower_case", "currentversion=5.1\r\nMNOTES:\r\nx\r\nENDMNOTES",
                 Kind::NotConnected, ""},
        FileCase{"no_line_feed_after_the_version", "CURRENTVERSION=5.1 MNOTES: x ENDMNOTES",
                 Kind::NotConnected, ""},
        FileCase{"endmnotes_without_mnotes", "CURRENTVERSION=5.1\r\nNotes\r\nENDMNOTES\r\n",
                 Kind::NotConnected, ""},
        FileCase{"mnotes_without_endmnotes", "CURRENTVERSION=5.1\r\nMNOTES:\r\nNotes\r\n", Kind::NotConnected,
                 ""},
        FileCase{"markers_only_before_the_version", "MNOTES:\r\nx\r\nENDMNOTES\r\nCURRENTVERSION=5.1\r\n",
                 Kind::NotConnected, ""},
        FileCase{"separator_shorter_than_three", "CURRENTVERSION=5.1\r\nMNOTES\r\nENDMNOTES",
                 Kind::NotConnected, ""},
        FileCase{"empty_reply", "", Kind::NotConnected, ""},
        // A version is a few characters; a longer text there is no version file.
        FileCase{"version_of_32_characters",
                 "CURRENTVERSION=" + std::string(32, '9') + "\r\nMNOTES:\r\nx\r\nENDMNOTES",
                 Kind::UpdateAvailable, offer(std::string(32, '9'), "x\r\n")},
        FileCase{"version_of_33_characters",
                 "CURRENTVERSION=" + std::string(33, '9') + "\r\nMNOTES:\r\nx\r\nENDMNOTES",
                 Kind::NotConnected, ""},
        FileCase{"version_of_a_megabyte",
                 "CURRENTVERSION=" + std::string(1 << 20, '9') + "\r\nMNOTES:\r\nx\r\nENDMNOTES",
                 Kind::NotConnected, ""},
        // The notes shown are cut to 4 KB, and never inside a character's UTF-8 bytes.
        FileCase{"notes_of_4_KB", "CURRENTVERSION=6.0\r\nMNOTES:\r\n" + std::string(4096, 'n') + "ENDMNOTES",
                 Kind::UpdateAvailable, offer("6.0", std::string(4096, 'n'))},
        FileCase{"notes_of_a_megabyte",
                 "CURRENTVERSION=6.0\r\nMNOTES:\r\n" + std::string(1 << 20, 'n') + "ENDMNOTES",
                 Kind::UpdateAvailable, offer("6.0", std::string(4096, 'n') + "...")},
        FileCase{"notes_cut_before_a_character_that_straddles_the_cut",
                 "CURRENTVERSION=6.0\r\nMNOTES:\r\n" + std::string(4095, 'n') + "\xc3\xa9" + "more" +
                     "ENDMNOTES",
                 Kind::UpdateAvailable, offer("6.0", std::string(4095, 'n') + "...")}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(VersionFileReader, ReadsVersionAndNotes) {
    const auto file =
        ReadUpdateFile("junk CURRENTVERSION=7.2b\r\nMNOTES:\r\n Line 1\r\nLine 2 \r\nENDMNOTES");
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(file->version, "7.2b");
    EXPECT_EQ(file->notes, "Line 1\r\nLine 2 \r\n");
}

// The same readable file gives UpToDate only for Complete and NotClosed; every other outcome
// reports NotConnected whatever the reply holds.
TEST(UpdateCheck, OnlyACompleteOrUnclosedFetchIsRead) {
    const std::string good = "CURRENTVERSION=5.1\r\nMNOTES:\r\nx\r\nENDMNOTES";
    const std::vector<std::pair<FetchOutcome, Kind>> cases = {
        {FetchOutcome::Complete, Kind::UpToDate},        {FetchOutcome::NotClosed, Kind::UpToDate},
        {FetchOutcome::NoData, Kind::NotConnected},      {FetchOutcome::TooLarge, Kind::NotConnected},
        {FetchOutcome::CannotStart, Kind::NotConnected}, {FetchOutcome::Busy, Kind::NotConnected},
        {FetchOutcome::Cancelled, Kind::NotConnected},
    };
    for (const auto& [outcome, kind] : cases)
        EXPECT_EQ(UpdateCheckReport(outcome, good).kind, kind);
}

// There is no numeric comparison: "5.10" and "5.1 " differ from "5.1" as text, so each offers an
// update.
TEST(UpdateCheck, VersionIsComparedAsExactText) {
    const UpdateFile file{"5.1", ""};
    EXPECT_EQ(ReportForVersionFile(file, "5.1").kind, Kind::UpToDate);
    EXPECT_EQ(ReportForVersionFile(file, "5.10").kind, Kind::UpdateAvailable);
    EXPECT_EQ(ReportForVersionFile(file, "5.1 ").kind, Kind::UpdateAvailable);
    EXPECT_EQ(ReportForVersionFile({"5.1", ""}).kind, Kind::UpToDate); // the program's own "5.1"
}

// The value is used as the host only when it is a plain host name. Null, empty, one with a blank,
// or one with a line break falls back to the built-in host.
TEST(UpdateHost, TestVariableOverridesOnlyWithAUsableHostName) {
    const std::vector<std::pair<const char*, std::string>> cases = {
        {nullptr, "updates.quorp.example"},
        {"", "updates.quorp.example"},
        {"127.0.0.1", "127.0.0.1"},
        {"localhost", "localhost"},
        {"bad host", "updates.quorp.example"},
        {"evil\r\nHost: x", "updates.quorp.example"},
    };
    for (const auto& [value, host] : cases)
        EXPECT_EQ(UpdateHostFor(value), host);
}

} // namespace
} // namespace quorp::net
