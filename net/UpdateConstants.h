#pragma once
#include <cstddef>

namespace quorp::net {

// The program's own version, compared as exact text with the update server's.
inline constexpr const char* QuorpVersion = "5.1";

// The update server: the program fetches UpdateFilePath from it over plain HTTP on port 80.
inline constexpr const char* UpdateHost = "updates.quorp.example";
inline constexpr const char* UpdateFilePath = "/quorp/quorp.upd";
// A version file is a version line and release notes: a reply longer than this is no version file, and
// the fetch drops it as soon as it grows past it.
inline constexpr std::size_t UpdateReplyMaxBytes = 64 * 1024;
// A version text longer than this is no version: the reply is read as no version file at all.
inline constexpr std::size_t UpdateVersionMaxLength = 32;
// The release notes shown in the message box are cut to this many bytes (at a character's start, with
// UpdateNotesCutMark after them): a message box takes seconds to lay out a text of a hundred kilobytes.
inline constexpr std::size_t UpdateNotesShownMax = 4 * 1024;
inline constexpr const char* UpdateNotesCutMark = "...";

// The product page, opened in the user's browser when the user wants the update.
inline constexpr const char* ProductPageUrl = "https://www.quorp.example/";

// For tests of the whole program only: when this environment variable holds a host name, the update
// check asks that host instead of UpdateHost (still on port 80). UpdateHostFor() is the one reader.
inline constexpr const char* UpdateHostTestVariable = "QUORP_TEST_UPDATE_HOST";

} // namespace quorp::net
