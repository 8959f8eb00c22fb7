#pragma once
#include "phrases/PhraseBook.h"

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

// Why a file could not be imported, in the terms of the error box and the error log.
struct ImportError {
    long number = 0;
    std::string source;
    std::string description;
};

// Error numbers of an import.
inline constexpr long FileNotFoundError = 53;     // "File not found"
inline constexpr long InputPastEndError = 62;     // "Input past end of file": a pair cut short
inline constexpr long PermissionDeniedError = 70; // "Permission denied"
inline constexpr long FileAccessError = 75;       // "Path/File access error": a folder, a device, ...
inline constexpr long FileChangedError = 57;      // "Device I/O error": the file changed between passes
inline constexpr const char* ImportErrorSource = "quorp";

// The phrases of a file in the section format, in file order. A character other than CR and LF is added to
// the text gathered so far, which is then compared, untrimmed, with the headers "PHRASES" (ignored),
// "HELLO", "PAUSE", "GOODBYE" and the nine event headers (no list): a match switches the list and empties
// the text, so a header word at a line's start switches even when more text follows on that line. At CR or
// LF, a gathered text of spaces alone is carried on into the next line; any other is a phrase of the current
// list (dropped with no list) and is emptied. Text after the last line end is dropped.
std::vector<ImportedPhrase> ReadSectionPhrases(std::string_view text);

// The phrases of a comma-delimited file of category and phrase pairs, in file order. Fields end at a comma
// or a line end (CR LF, LF or CR); blanks before a field are skipped, and so are the blanks after an
// unquoted one; a field in double quotes may hold commas, "" in it stands for one quote, and what follows its
// closing quote up to the next comma or line end is dropped; a quote left open ends at the line end, so no
// phrase holds a line break (the phrase file could not keep it). Empty lines between pairs
// are skipped. Pairs whose category is not "GREETING", "RANDOMPHRASE" or "EXIT" are skipped; the phrase is
// kept as read, even when empty. Throws ImportError (InputPastEndError) when the file ends inside a pair.
std::vector<ImportedPhrase> ReadPairPhrases(std::string_view text);

// Reads a file whole and decodes it (UTF-8 when valid, else Windows-1252); throws ImportError when it
// cannot be opened or read.
std::string ReadImportFile(const std::filesystem::path& file);

// Appends the phrases of `file` to the book's lists in two passes: the first counts what goes to each list,
// the second reads the file again and stores the phrases after the ones already there. Throws ImportError
// when the file cannot be read, is malformed, or changed between the passes; the book is then left exactly
// as it was.
void ImportPhrases(const std::filesystem::path& file, ImportFormat format, PhraseBook& book);

// The error box's text: "An error #53 has occurred: File not found happened while reading the file!".
std::string ImportErrorMessage(const ImportError& error);

} // namespace quorp::phrases
