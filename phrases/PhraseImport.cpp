/*
 * Turns a chosen file into phrases for the book, in either the section format or comma-delimited
 * category and phrase pairs. ReadImportFile checks the file's kind and size, reads at most one
 * byte past the limit and decodes it. ReadSectionPhrases then scans the text one character at a
 * time against the Headers table, while ReadPairPhrases walks it with FieldReader, a cursor that
 * keeps the line count. ImportPhrases runs a whole read twice through readAs, counting first and
 * then appending to a copy of the book, and puts the copy in place only when both passes agree.
 * ImportErrorMessage and SkippedLinesMessage turn a thrown ImportError or the returned report into
 * box text.
 */
#include "phrases/PhraseImport.h"

#include "platform/posix/SafeFile.h"
#include "text/IncomingText.h"
#include "text/TextEdits.h"

#include <algorithm>
#include <array>
#include <optional>

namespace quorp::phrases {

namespace {

// One keyword of the section format and what it does to the current list.
struct Header {
    std::string_view word;
    bool switches; // false for "PHRASES", which leaves the current list as it is
    int list;      // index into the targets below; -1 no list
};

// The section format's keywords. The nine event keywords switch to no list, so the lines under
// them are dropped until the next list keyword.
constexpr std::array<Header, 13> Headers{{
    {"PHRASES", false, -1},
    {"HELLO", true, 0},
    {"PAUSE", true, 1},
    {"GOODBYE", true, 2},
    {"EJECT DISK", true, -1},
    {"INSERT DISK", true, -1},
    {"TURN ON", true, -1},
    {"TURN OFF", true, -1},
    {"USER SWITCHED OUT", true, -1},
    {"USER SWITCHED IN", true, -1},
    {"MENU CHOICE", true, -1},
    {"PROCESS FINISHED", true, -1},
    {"PROCESS ABORTED", true, -1},
}};
// Indexed by Header::list, so HELLO, PAUSE and GOODBYE map to greetings, random phrases and
// goodbyes. The order also matches ImportTarget's values, which ImportPhrases uses as indexes into
// its counts.
constexpr std::array<ImportTarget, 3> Targets = {ImportTarget::Greetings, ImportTarget::RandomPhrases,
                                                 ImportTarget::Goodbyes};
// The length of the longest keyword, "USER SWITCHED OUT" (17 characters); gathered text longer
// than this can match no keyword.
constexpr std::size_t LongestHeader = 17;

bool isLineEnd(char c) {
    return c == '\r' || c == '\n';
}

// Passes one line end at `at` (CR LF counts as one); false when there is none.
bool passLineEnd(std::string_view text, std::size_t& at) {
    if (at >= text.size() || !isLineEnd(text[at])) return false;
    // A CR followed by LF is passed as one line end; a lone CR or a lone LF is passed alone.
    if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') ++at;
    ++at;
    return true;
}

// Takes the phrase's line so the box can name it.
ImportError phraseTooLong(int line) {
    return {PhraseTooLongError, ImportErrorSource, "Phrase too long (over 64 KiB)",
            "The phrase on line " + std::to_string(line) + " is longer than 64 KiB; nothing was imported."};
}

// Reads comma-delimited fields one after the other, keeping count of the lines.
class FieldReader {
public:
    // Keeps only a view, so the text must outlive the reader.
    explicit FieldReader(std::string_view text) : text_(text) {}

    // Skips blanks and empty lines before the next pair; false at the end of the text.
    bool startPair() {
        // Spaces are passed one by one and line ends through nextLine, so the line count stays
        // right across empty lines.
        while (at_ < text_.size() && (text_[at_] == ' ' || isLineEnd(text_[at_])))
            if (text_[at_] == ' ')
                ++at_;
            else
                nextLine();
        return at_ < text_.size();
    }

    int line() const { return line_; }

    // The category: a field that ends at a comma or a line end. Throws at the end of the text.
    std::string category(int pairLine) {
        startField(pairLine);
        std::string value;
        // For a quoted category, whatever follows its closing quote up to the comma or line end is
        // passed over without being listed.
        if (text_[at_] == '"') {
            value = quoted();
            skipToFieldEnd();
        } else {
            const std::size_t start = at_;
            skipToFieldEnd();
            value = text::TrimTrailingBlanks(text_.substr(start, at_ - start));
        }
        // The comma is consumed. A category that ends its line passes the line end too, so the
        // phrase is read from the next line: "GREETING" and then "Hi" on the line after give the
        // greeting "Hi".
        if (at_ < text_.size() && text_[at_] == ',')
            ++at_;
        else if (at_ < text_.size())
            nextLine();
        return value;
    }

    // The phrase: the rest of its line, commas included, or a quoted field (what follows its closing quote
    // on the line is passed over, and `leftOut` says whether it held more than blanks). Throws at the end of
    // the text and for a phrase over the limit.
    std::string phrase(int pairLine, bool& leftOut) {
        startField(pairLine);
        // The line the phrase starts on, which differs from pairLine when the category ended its
        // line.
        const int phraseLine = line_;
        std::string value;
        leftOut = false;
        if (text_[at_] == '"') {
            value = quoted();
            // Any character other than a space after the closing quote marks the rest of the line
            // as left out.
            for (; at_ < text_.size() && !isLineEnd(text_[at_]); ++at_)
                if (text_[at_] != ' ') leftOut = true;
        } else {
            const std::size_t start = at_;
            while (at_ < text_.size() && !isLineEnd(text_[at_]))
                ++at_;
            value = text::TrimTrailingBlanks(text_.substr(start, at_ - start));
        }
        // The limit is checked on the text as read, after each "" has become one quote, so a
        // phrase of 65,537 bytes throws.
        if (value.size() > MaxImportPhraseBytes) throw phraseTooLong(phraseLine);
        // Passing the line end keeps line_ in step for the next pair.
        if (at_ < text_.size()) nextLine();
        return value;
    }

private:
    void startField(int pairLine) {
        while (at_ < text_.size() && text_[at_] == ' ')
            ++at_;
        // Raised when only spaces remain, which means the pair is cut short; the message names the
        // pair's first line.
        if (at_ >= text_.size())
            throw ImportError{InputPastEndError, ImportErrorSource, "Input past end of file",
                              "The pair that begins on line " + std::to_string(pairLine) +
                                  " has no phrase; nothing was imported."};
    }

    // A field in double quotes, from its opening quote to its closing one or the line end.
    std::string quoted() {
        // "" adds one quote, a lone quote closes the field and is passed, and a line end or the
        // end of the text stops the field without being passed. For example, "a ""b"", c" gives a
        // "b", c.
        std::string value;
        ++at_;
        while (at_ < text_.size() && !isLineEnd(text_[at_])) {
            if (text_[at_] == '"') {
                if (at_ + 1 < text_.size() && text_[at_ + 1] == '"') {
                    value += '"';
                    at_ += 2;
                    continue;
                }
                ++at_;
                break;
            }
            value += text_[at_++];
        }
        return value;
    }

    // Stops at a comma or a line end without passing it; the caller decides what to do with it.
    void skipToFieldEnd() {
        while (at_ < text_.size() && text_[at_] != ',' && !isLineEnd(text_[at_]))
            ++at_;
    }

    void nextLine() {
        // Counts a line only when a line end was really passed.
        if (passLineEnd(text_, at_)) ++line_;
    }

    std::string_view text_;
    std::size_t at_ = 0;
    int line_ = 1;
};

ImportReading readAs(const std::filesystem::path& file, ImportFormat format) {
    // Every call reads and decodes the file anew, so two calls can see different content.
    const std::string text = ReadImportFile(file);
    return format == ImportFormat::Sections ? ReadSectionPhrases(text) : ReadPairPhrases(text);
}

// Goodbyes, and any other value, give the goodbyes list.
PhraseList& listOf(PhraseBook& book, ImportTarget target) {
    switch (target) {
    case ImportTarget::Greetings:
        return book.greetings;
    case ImportTarget::RandomPhrases:
        return book.randomPhrases;
    case ImportTarget::Goodbyes:
        break;
    }
    return book.goodbyes;
}

} // namespace

// Entry 1 reads sections; any other number, such as 2, 3 or 0, reads pairs.
ImportFormat FormatOfFilterEntry(int entry) {
    return entry == 1 ? ImportFormat::Sections : ImportFormat::Pairs;
}

ImportReading ReadSectionPhrases(std::string_view text) {
    ImportReading reading;
    std::string gathered;
    // An index into Targets. It is -1 while no list is current: before the first keyword and under
    // an event keyword.
    int list = -1;
    int line = 1;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (!isLineEnd(c)) {
            gathered += c;
            // Past 17 bytes no keyword can match, so the comparison is skipped for the rest of the
            // line.
            if (gathered.size() > LongestHeader) continue;
            // The text is compared after every added character, so "PAUSED" switches to the random
            // phrases at "PAUSE", and the "D" left over becomes a random phrase at the line end.
            for (const Header& header : Headers)
                if (gathered == header.word) {
                    if (header.switches) list = header.list;
                    gathered.clear();
                    break;
                }
            continue;
        }
        // The number of the line this character ends, kept for the error message before line moves
        // on.
        const int ended = line;
        if (c == '\n' || at + 1 >= text.size() || text[at + 1] != '\n') ++line; // CR LF ends one line
        // Nothing is cleared here, so "  " on one line and "HELLO" on the next gather "  HELLO",
        // which matches no keyword.
        if (gathered.find_first_not_of(' ') == std::string::npos) continue;     // carried into the next line
        // The text is stored exactly as gathered, leading and trailing spaces included; with no
        // list it is dropped.
        if (list >= 0) {
            if (gathered.size() > MaxImportPhraseBytes) throw phraseTooLong(ended);
            reading.phrases.push_back({Targets[static_cast<std::size_t>(list)], gathered});
        }
        // Emptied whether the text was stored or dropped.
        gathered.clear();
    }
    // Text left after the last line end is listed only while a list is current; with no list it
    // goes unmentioned.
    if (list >= 0 && gathered.find_first_not_of(' ') != std::string::npos)
        reading.skipped.push_back({line, SkipReason::NoLineEnd});
    return reading;
}

ImportReading ReadPairPhrases(std::string_view text) {
    ImportReading reading;
    FieldReader reader(text);
    while (reader.startPair()) {
        // The pair's first line, used both for skips and for the error when the pair is cut short.
        const int line = reader.line();
        const std::string category = reader.category(line);
        bool leftOut = false;
        // The phrase is read even for an unknown category, so the reader moves past it before the
        // pair is skipped.
        std::string phrase = reader.phrase(line, leftOut);
        ImportTarget target;
        if (category == "GREETING")
            target = ImportTarget::Greetings;
        else if (category == "RANDOMPHRASE")
            target = ImportTarget::RandomPhrases;
        else if (category == "EXIT")
            target = ImportTarget::Goodbyes;
        else {
            reading.skipped.push_back({line, SkipReason::UnknownCategory});
            continue;
        }
        reading.phrases.push_back({target, std::move(phrase)});
        // The quoted phrase is still taken; only the text after its quote is listed.
        if (leftOut) reading.skipped.push_back({line, SkipReason::AfterQuote});
    }
    return reading;
}

std::string ReadImportFile(const std::filesystem::path& file) {
    std::error_code error;
    // The error_code form does not throw. A lookup that fails for another reason than a missing
    // file gives file_type::none, which the next check reports as an access error.
    const auto status = std::filesystem::status(file, error);
    if (status.type() == std::filesystem::file_type::not_found)
        throw ImportError{FileNotFoundError, ImportErrorSource, "File not found", {}};
    // Folders, devices, pipes and any path whose status could not be read end here.
    if (status.type() != std::filesystem::file_type::regular)
        throw ImportError{FileAccessError, ImportErrorSource, "Path/File access error", {}};
    // One error value serves both size checks below.
    const ImportError tooLarge{FileTooLargeError, ImportErrorSource, "File too large (over 16 MiB)",
                               "Files of up to 16 MiB can be imported; nothing was imported."};
    // When the size cannot be read this check is passed, and the bounded read below still keeps
    // the limit.
    if (std::filesystem::file_size(file, error) > MaxImportFileBytes && !error) throw tooLarge;
    platform::OpenedFile opened = platform::openForReading(file); // never waits on a pipe swapped in
    if (!opened) throw ImportError{PermissionDeniedError, ImportErrorSource, "Permission denied", {}};
    // Never read past the limit, however much the file grows meanwhile.
    std::optional<std::string> bytes = platform::readToEnd(opened.file.get(), MaxImportFileBytes + 1);
    if (!bytes) throw ImportError{FileAccessError, ImportErrorSource, "Path/File access error", {}};
    // Getting MaxImportFileBytes + 1 bytes, that is 16,777,217, means the file holds more than 16
    // MiB.
    if (bytes->size() > MaxImportFileBytes) throw tooLarge;
    // Decoding comes last, so the limits apply to the bytes as stored.
    return text::DecodeIncomingText(*bytes);
}

ImportReport ImportPhrases(const std::filesystem::path& file, ImportFormat format, PhraseBook& book) {
    // The first pass counts, the second stores; the book changes only once both have succeeded.
    std::array<int, 3> counts{book.greetings.count(), book.randomPhrases.count(), book.goodbyes.count()};
    // Kept to work out how many phrases this import added.
    const std::array<int, 3> before = counts;
    // This first pass may throw for a missing, malformed or oversized file, and nothing has
    // changed yet.
    for (const ImportedPhrase& phrase : readAs(file, format).phrases)
        ++counts[static_cast<std::size_t>(phrase.target)];

    // All stores go to this copy, so a throw below leaves book as it was.
    PhraseBook grown = book;
    // Reserved to the final counts, so the second pass appends without growing the lists again.
    for (const ImportTarget target : Targets)
        listOf(grown, target)
            .texts.reserve(static_cast<std::size_t>(counts[static_cast<std::size_t>(target)]));
    ImportReading second = readAs(file, format);
    for (ImportedPhrase& phrase : second.phrases)
        listOf(grown, phrase.target).texts.push_back(std::move(phrase.text));
    // A second pass that found a different number of phrases for any list means the file changed
    // in between.
    for (const ImportTarget target : Targets)
        if (listOf(grown, target).count() != counts[static_cast<std::size_t>(target)])
            throw ImportError{FileChangedError, ImportErrorSource, "The file changed while it was read", {}};
    book = std::move(grown);
    // For example, lists of 2, 3 and 1 and a file with 4 greetings and 1 goodbye give counts of 6,
    // 3 and 2, so 11 - 6 = 5 phrases were added. The skips come from the second pass.
    return {counts[0] + counts[1] + counts[2] - before[0] - before[1] - before[2], std::move(second.skipped)};
}

std::string ImportErrorMessage(const ImportError& error) {
    std::string message = "An error #" + std::to_string(error.number) +
                          " has occurred: " + error.description + " happened while reading the file!";
    if (!error.detail.empty()) message += "\n\n" + error.detail;
    return message;
}

namespace {

// "Line 4", "Lines 2 and 7", "Lines 2, 5 and 7", "Lines 1, 2, ... 20 and 3 more".
std::string linesText(const std::vector<int>& lines) {
    std::string text = lines.size() == 1 ? "Line " : "Lines ";
    const std::size_t shown = std::min(lines.size(), MaxListedLines);
    for (std::size_t i = 0; i < shown; ++i) {
        // " and " stands only before the last number of the whole list, so when some numbers are
        // cut off, all the shown ones are joined with commas.
        if (i > 0) text += i + 1 == lines.size() ? " and " : ", ";
        text += std::to_string(lines[i]);
    }
    // With 25 lines, the first 20 are shown, followed by " and 5 more".
    if (shown < lines.size()) text += " and " + std::to_string(lines.size() - shown) + " more";
    return text;
}

} // namespace

std::string SkippedLinesMessage(const ImportReport& report) {
    // No skipped lines means no box, not even one with the count.
    if (report.skipped.empty()) return {};
    struct Group {
        SkipReason reason;
        const char* why;
    };
    // The groups are listed in this order, whatever order the skips came in; each group lists its
    // lines in the order they were recorded.
    constexpr std::array<Group, 3> groups{{
        {SkipReason::UnknownCategory, ": not imported; the category is not GREETING, RANDOMPHRASE or EXIT."},
        {SkipReason::AfterQuote, ": the text after the phrase's closing quote was left out."},
        {SkipReason::NoLineEnd, ": not imported; the last line of a phrase file needs a line end."},
    }};
    // Only an added count of exactly 1 uses the singular; 0 gives "0 phrases were imported."
    std::string message = report.added == 1 ? "1 phrase was imported."
                                            : std::to_string(report.added) + " phrases were imported.";
    for (const Group& group : groups) {
        std::vector<int> lines;
        for (const SkippedLine& skipped : report.skipped)
            if (skipped.reason == group.reason) lines.push_back(skipped.line);
        if (!lines.empty()) message += "\n\n" + linesText(lines) + group.why;
    }
    return message;
}

} // namespace quorp::phrases
