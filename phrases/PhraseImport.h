#pragma once
#include "phrases/PhraseBook.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace quorp::phrases {

// The open-file dialog's filter for an import; the entry chosen decides the format read.
inline constexpr std::string_view ImportFilter =
    "Phrase File (*.phraseFile)|*.phraseFile|Comma Delimited File (*.csv)|*.csv|Text File (*.txt)|*.txt";

enum class ImportFormat {
    Sections, // the phrase file's own format: keyword lines switch the list
    Pairs,    // comma-delimited fields, two at a time: category, phrase
};

// The format of a filter entry, numbered from 1: the first reads sections, the others pairs.
ImportFormat FormatOfFilterEntry(int entry);

enum class ImportTarget { Greetings, RandomPhrases, Goodbyes };

struct ImportedPhrase {
    ImportTarget target;
    std::string text;
    bool operator==(const ImportedPhrase&) const = default;
};

// Why a file could not be imported, in the terms of the error box and the error log. `detail` (where known,
// the line the reading stopped at) is shown in the box only.
struct ImportError {
    long number = 0;
    std::string source;
    std::string description;
    std::string detail;
};

// Error numbers of an import.
inline constexpr long FileNotFoundError = 53;     // "File not found"
inline constexpr long InputPastEndError = 62;     // "Input past end of file": a pair cut short
inline constexpr long PermissionDeniedError = 70; // "Permission denied"
inline constexpr long FileAccessError = 75;       // "Path/File access error": a folder, a device, ...
inline constexpr long FileChangedError = 57;      // "Device I/O error": the file changed between passes
inline constexpr long FileTooLargeError = 7;      // "Out of memory": a file over MaxImportFileBytes
inline constexpr long PhraseTooLongError = 14;    // "Out of string space": a phrase over MaxImportPhraseBytes
inline constexpr const char* ImportErrorSource = "quorp";

// The largest file an import reads (bytes as stored) and the longest phrase it takes (bytes of its text).
inline constexpr std::size_t MaxImportFileBytes = 16u << 20;
inline constexpr std::size_t MaxImportPhraseBytes = 64u << 10;

// Text of a file that an import read but could not take, by line (numbered from 1; CR LF is one line end).
enum class SkipReason {
    UnknownCategory, // a pair whose category is not GREETING, RANDOMPHRASE or EXIT
    AfterQuote,      // text after a quoted phrase's closing quote (the quoted phrase itself is taken)
    NoLineEnd,       // the section format's last line, which has no line end
};

struct SkippedLine {
    int line = 0;
    SkipReason reason = SkipReason::UnknownCategory;
    bool operator==(const SkippedLine&) const = default;
};

// What reading a file gives: the phrases it holds, in file order, and what it could not take.
struct ImportReading {
    std::vector<ImportedPhrase> phrases;
    std::vector<SkippedLine> skipped;
};

// The phrases of a file in the section format, in file order. A character other than CR and LF is added to
// the text gathered so far, which is then compared, untrimmed, with the headers "PHRASES" (ignored),
// "HELLO", "PAUSE", "GOODBYE" and the nine event headers (no list): a match switches the list and empties
// the text, so a header word at a line's start switches even when more text follows on that line. At CR or
// LF, a gathered text of spaces alone is carried on into the next line; any other is a phrase of the current
// list (dropped with no list) and is emptied. Text after the last line end is not taken (it is listed as
// skipped). Throws ImportError (PhraseTooLongError) for a phrase over MaxImportPhraseBytes.
ImportReading ReadSectionPhrases(std::string_view text);

// The phrases of a comma-delimited file of category and phrase pairs, in file order. Fields end at a comma
// or a line end (CR LF, LF or CR); blanks before a field are skipped, and so are the blanks after an
// unquoted one. A phrase field runs to the end of its line, commas included, so that a phrase needs no
// quotes; a phrase in double quotes may hold commas, "" in it stands for one quote, and what follows its
// closing quote on that line is left out (and listed). A quote left open ends at the line end, so no phrase
// holds a line break (the phrase file could not keep it). Empty lines between pairs are skipped. Pairs whose
// category is not "GREETING", "RANDOMPHRASE" or "EXIT" are skipped and listed; the phrase is kept as read,
// even when empty. Throws ImportError: InputPastEndError when the file ends inside a pair,
// PhraseTooLongError for a phrase over MaxImportPhraseBytes.
ImportReading ReadPairPhrases(std::string_view text);

// Reads a file whole and decodes it (UTF-8 when valid, else Windows-1252); throws ImportError when it
// cannot be opened or read, or holds more than MaxImportFileBytes.
std::string ReadImportFile(const std::filesystem::path& file);

// What an import added, and what of the file it could not take.
struct ImportReport {
    int added = 0;
    std::vector<SkippedLine> skipped;
};

// Appends the phrases of `file` to the book's lists in two passes: the first counts what goes to each list,
// the second reads the file again and stores the phrases after the ones already there. Throws ImportError
// when the file cannot be read, is malformed or too large, or changed between the passes; the book is then
// left exactly as it was.
ImportReport ImportPhrases(const std::filesystem::path& file, ImportFormat format, PhraseBook& book);

// The error box's text: "An error #53 has occurred: File not found happened while reading the file!",
// followed by the error's detail, if any, as a paragraph of its own.
std::string ImportErrorMessage(const ImportError& error);

// The text of the box that ends an import which could not take everything: how many phrases were added and
// the lines left out, grouped by reason (at most MaxListedLines numbers each, then how many more). Empty
// when nothing was skipped.
inline constexpr std::size_t MaxListedLines = 20;
std::string SkippedLinesMessage(const ImportReport& report);

} // namespace quorp::phrases
