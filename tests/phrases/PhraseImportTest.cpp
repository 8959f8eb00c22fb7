/*
 * Checks the phrase import: the filter that picks a format, the two readers that turn file text
 * into phrases plus a list of skipped lines, ImportPhrases that appends a file's phrases to a
 * PhraseBook and returns a report, and the messages built from reports and ImportError values.
 * Reader tests pass strings straight to ReadSectionPhrases or ReadPairPhrases. File tests start
 * each case from startingBook, so both appended phrases and an unchanged book can be seen. Each
 * failing import is expected to throw ImportError and leave the book as it began.
 */
#include "phrases/PhraseImport.h"
#include "tests/support/OrdinaryUser.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace quorp::phrases {

// Lets GoogleTest print an ImportedPhrase in failure output as its target's number, a colon and
// the quoted text; it sits in the phrase namespace so argument-dependent lookup finds it.
void PrintTo(const ImportedPhrase& phrase, std::ostream* out) {
    *out << static_cast<int>(phrase.target) << ":\"" << phrase.text << "\"";
}

namespace {

namespace fs = std::filesystem;
using Texts = std::vector<std::string>;
using T = ImportTarget;

// Folder of the fixture files used below, taken from the QUORP_IMPORT_FIXTURES macro.
const fs::path Fixtures = QUORP_IMPORT_FIXTURES;

// The three lists of a book as plain vectors; the defaulted comparison lets one EXPECT_EQ check a
// whole book and show all three lists when it fails.
struct Lists {
    Texts greetings, randomPhrases, goodbyes;
    bool operator==(const Lists&) const = default;
};

Lists listsOf(const PhraseBook& book) {
    return {book.greetings.texts, book.randomPhrases.texts, book.goodbyes.texts};
}

// A book with known, non-empty lists, so an import can be seen to append after them and a failed
// one to leave them untouched.
PhraseBook startingBook() {
    PhraseBook book;
    book.greetings.texts = {"Hello!"};
    book.randomPhrases.texts = {"Old one.", "Old two."};
    book.goodbyes.texts = {"Goodbye."};
    return book;
}

// The filter is description|pattern pairs for three entries, and FormatOfFilterEntry counts
// entries from 1: the phrase-file entry reads sections, while the comma-delimited and the text
// entries both read pairs.
TEST(PhraseImport, TheFilterEntryChosenDecidesTheFormat) {
    EXPECT_EQ(
        ImportFilter,
        "Phrase File (*.phraseFile)|*.phraseFile|Comma Delimited File (*.csv)|*.csv|Text File (*.txt)|*.txt");
    EXPECT_EQ(FormatOfFilterEntry(1), ImportFormat::Sections);
    EXPECT_EQ(FormatOfFilterEntry(2), ImportFormat::Pairs);
    EXPECT_EQ(FormatOfFilterEntry(3), ImportFormat::Pairs);
}

using Skips = std::vector<SkippedLine>;
using R = SkipReason;

// A line starting with a capital header word chooses the list for the lines after it; PHRASES,
// MENU CHOICE and TURN ON choose none, so lines under them are dropped. The word is matched at the
// line's start, so the rest of the line is read on as a phrase, and a rest of blanks alone is
// carried into the next line instead.
TEST(PhraseImport, SectionFormatSwitchesAtHeaderWordsComparedUntrimmed) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<ImportedPhrase> phrases;
        Skips skipped = {};
    };
    // A CR followed by another CR ends two lines, so A\r\rB gives A, an empty line and B, and the
    // empty line adds nothing.
    const Case cases[] = {
        {"plain sections",
         "PHRASES\r\nPAUSE\r\nA\r\nB\r\nHELLO\r\nC\r\n",
         {{T::RandomPhrases, "A"}, {T::RandomPhrases, "B"}, {T::Greetings, "C"}}},
        {"no list before the first header",
         "Stray\r\nPHRASES\r\nStray too\r\nGOODBYE\r\nBye\r\n",
         {{T::Goodbyes, "Bye"}}},
        {"mixed line ends and empty lines",
         "HELLO\n\nA\r\rB\n\r\nGOODBYE\rC\n",
         {{T::Greetings, "A"}, {T::Greetings, "B"}, {T::Goodbyes, "C"}}},
        {"event section dropped until the next header",
         "HELLO\nA\nMENU CHOICE\nx\ny\nPAUSE\nB\n",
         {{T::Greetings, "A"}, {T::RandomPhrases, "B"}}},
        {"header word followed by words", "HELLO\nPAUSE and more\n", {{T::RandomPhrases, " and more"}}},
        // A leading blank keeps a header word from ever matching; a trailing one comes after the match,
        // and a blank left alone at a line's end is carried into the next line.
        {"header with a leading blank is a phrase",
         "HELLO\n PAUSE\nx\n",
         {{T::Greetings, " PAUSE"}, {T::Greetings, "x"}}},
        {"header with a trailing blank switches", "HELLO\nPAUSE \nx\n", {{T::RandomPhrases, " x"}}},
        {"small letters are a phrase", "HELLO\ngoodbye\n", {{T::Greetings, "goodbye"}}},
        {"a line of spaces runs into the next", "HELLO\n  \nA\n", {{T::Greetings, "  A"}}},
        // It is not taken, but listed, numbered as CR LF, CR and LF each end one line.
        {"the last line needs its end",
         "HELLO\r\nA\rB\n\r\nC",
         {{T::Greetings, "A"}, {T::Greetings, "B"}},
         {{5, R::NoLineEnd}}},
        {"a last line of blanks or of no list is not listed", "HELLO\nA\n  ", {{T::Greetings, "A"}}},
        {"", "TURN ON\nx", {}},
        {"nothing", "", {}},
    };
    for (const Case& c : cases) {
        const ImportReading reading = ReadSectionPhrases(c.text);
        EXPECT_EQ(reading.phrases, c.phrases) << c.what;
        EXPECT_EQ(reading.skipped, c.skipped) << c.what;
    }
}

// A category field comes first, then a phrase field; only the exact words GREETING, RANDOMPHRASE
// and EXIT name a list, and any other category is skipped and listed. An unquoted phrase runs to
// its line's end, keeping later commas, and loses its outer blanks; a quoted one keeps its blanks,
// and a doubled quote inside it stands for one quote.
TEST(PhraseImport, PairFormatTakesCategoryAndPhraseFieldsTwoAtATime) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<ImportedPhrase> phrases;
        Skips skipped = {};
    };
    const Case cases[] = {
        {"one pair a line",
         "GREETING,Hi\r\nRANDOMPHRASE,Hm\r\nEXIT,Bye\r\n",
         {{T::Greetings, "Hi"}, {T::RandomPhrases, "Hm"}, {T::Goodbyes, "Bye"}}},
        {"quotes keep commas", "EXIT,\"Bye, then\"\n", {{T::Goodbyes, "Bye, then"}}},
        {"doubled quotes inside quotes", "EXIT,\"a \"\"b\"\"\"\n", {{T::Goodbyes, "a \"b\""}}},
        {"a line end separates fields like a comma",
         "GREETING\nHi\nEXIT,Bye\n",
         {{T::Greetings, "Hi"}, {T::Goodbyes, "Bye"}}},
        // An unquoted phrase runs to the end of its line, commas and all, and the next line is a pair again.
        {"commas in a phrase",
         "GREETING,Good morning, sunshine!\nRANDOMPHRASE,Alpha one, alpha two.\nEXIT,Bye\n",
         {{T::Greetings, "Good morning, sunshine!"},
          {T::RandomPhrases, "Alpha one, alpha two."},
          {T::Goodbyes, "Bye"}}},
        {"the rest of the line is the phrase", "GREETING,Hi,EXIT,Bye\n", {{T::Greetings, "Hi,EXIT,Bye"}}},
        {"the phrase on the line after its category",
         "GREETING\n Hi, there \nEXIT,Bye\n",
         {{T::Greetings, "Hi, there"}, {T::Goodbyes, "Bye"}}},
        {"text after a closing quote is left out and listed",
         "EXIT,\"Bye, then\", said he\nGREETING,\"Hi\"   \n",
         {{T::Goodbyes, "Bye, then"}, {T::Greetings, "Hi"}},
         {{1, R::AfterQuote}}},
        {"blanks around unquoted fields", "  GREETING ,   Hi there  \n", {{T::Greetings, "Hi there"}}},
        {"blanks inside quotes stay", "GREETING,\"  Hi  \"\n", {{T::Greetings, "  Hi  "}}},
        {"other categories and small letters are skipped and listed",
         "HELLO,x\ngreeting,y\nEXIT,z\n",
         {{T::Goodbyes, "z"}},
         {{1, R::UnknownCategory}, {2, R::UnknownCategory}}},
        {"lines are numbered across CR LF, CR, LF and empty lines",
         "\r\n\r\nWHAT,x\rEXIT,y\n\nNOPE,z, zz\r\nGREETING\r\nHi\r\nNO\r\nway",
         {{T::Goodbyes, "y"}, {T::Greetings, "Hi"}},
         {{3, R::UnknownCategory}, {6, R::UnknownCategory}, {9, R::UnknownCategory}}},
        {"an empty phrase is kept", "GREETING,\nEXIT,\"\"\n", {{T::Greetings, ""}, {T::Goodbyes, ""}}},
        {"empty lines between pairs", "\r\n\r\nGREETING,Hi\r\n\r\n\r\n", {{T::Greetings, "Hi"}}},
        {"no line end at the end", "GREETING,Hi", {{T::Greetings, "Hi"}}},
        {"an open quote ends at its line",
         "EXIT,\"Bye\nGREETING,Hi\n",
         {{T::Goodbyes, "Bye"}, {T::Greetings, "Hi"}}},
        {"nothing", "", {}},
    };
    for (const Case& c : cases) {
        const ImportReading reading = ReadPairPhrases(c.text);
        EXPECT_EQ(reading.phrases, c.phrases) << c.what;
        EXPECT_EQ(reading.skipped, c.skipped) << c.what;
    }

    // The box names the line of the pair that was cut short.
    const std::pair<const char*, int> cuts[] = {{"GREETING", 1},
                                                {"GREETING\r\n", 1},
                                                {"GREETING,Hi\nEXIT", 2},
                                                {"EXIT,Bye\r\n\r\nRANDOMPHRASE  \n", 3}};
    for (const auto& [cut, line] : cuts) {
        try {
            ReadPairPhrases(cut);
            ADD_FAILURE() << "read a pair cut short: " << cut;
        } catch (const ImportError& error) {
            EXPECT_EQ(error.number, InputPastEndError);
            EXPECT_EQ(ImportErrorMessage(error),
                      "An error #62 has occurred: Input past end of file happened while reading the file!\n\n"
                      "The pair that begins on line " +
                          std::to_string(line) + " has no phrase; nothing was imported.");
        }
    }
}

// Each fixture's phrases are appended after the starting texts in the order the file holds them;
// the expected lists give the whole book after the import.
TEST(PhraseImport, FixtureFilesAreAppendedInFileOrderAfterTheExistingPhrases) {
    struct Case {
        const char* file;
        ImportFormat format;
        Lists after;
    };
    const Case cases[] = {
        {"sections.phraseFile",
         ImportFormat::Sections,
         {{"Hello!", "Hi from the import."},
          {"Old one.", "Old two.", "First imported phrase.", "Second, with a comma."},
          {"Goodbye."}}},
        {"events.phraseFile",
         ImportFormat::Sections,
         {{"Hello!", "Howdy."},
          {"Old one.", "Old two.", " and more words", "   PAUSE", "Spaces carried."},
          {"Goodbye.", "See you.", " HELLO"}}},
        {"pairs.csv",
         ImportFormat::Pairs,
         {{"Hello!", "Hello there", "padded"},
          {"Old one.", "Old two.", "Quoted \"twice\"", ""},
          {"Goodbye.", "Bye, for now"}}},
        {"pairs.txt",
         ImportFormat::Pairs,
         {{"Hello!", "Hi from a text file"}, {"Old one.", "Old two."}, {"Goodbye.", "Bye from a text file"}}},
        // Single-byte and UTF-8 files both come out as the same text.
        {"cp1252.csv",
         ImportFormat::Pairs,
         {{"Hello!", "Caf\xC3\xA9 cr\xC3\xA8me \xE2\x80\x9Cquoted\xE2\x80\x9D"},
          {"Old one.", "Old two."},
          {"Goodbye."}}},
        {"utf8.csv",
         ImportFormat::Pairs,
         {{"Hello!", "Caf\xC3\xA9 cr\xC3\xA8me"}, {"Old one.", "Old two."}, {"Goodbye."}}},
    };
    for (const Case& c : cases) {
        PhraseBook book = startingBook();
        ImportPhrases(Fixtures / c.file, c.format, book);
        EXPECT_EQ(listsOf(book), c.after) << c.file;
    }
}

TEST(PhraseImport, TheReportCountsWhatWasAddedAndListsWhatWasNot) {
    struct Case {
        const char* file;
        ImportFormat format;
        int added;
        Skips skipped;
        Texts greetings;
    };
    const Case cases[] = {
        {"pairs.csv", ImportFormat::Pairs, 5, {{3, R::UnknownCategory}}, {"Hello!", "Hello there", "padded"}},
        {"commas.csv",
         ImportFormat::Pairs,
         4,
         {{1, R::UnknownCategory}, {4, R::AfterQuote}},
         {"Hello!", "Good morning, sunshine!", "Hi"}},
        {"sections.phraseFile", ImportFormat::Sections, 3, {}, {"Hello!", "Hi from the import."}},
    };
    for (const Case& c : cases) {
        PhraseBook book = startingBook();
        const ImportReport report = ImportPhrases(Fixtures / c.file, c.format, book);
        EXPECT_EQ(report.added, c.added) << c.file;
        EXPECT_EQ(report.skipped, c.skipped) << c.file;
        EXPECT_EQ(book.greetings.texts, c.greetings) << c.file;
    }
}

// An empty string comes back when no line was skipped, whatever was added. Otherwise the count
// comes first, singular only for 1, then one paragraph per reason joining its line numbers with
// commas and a final "and"; an AfterQuote line says only its trailing text was left out.
TEST(PhraseImport, TheBoxThatEndsAnImportListsTheLinesLeftOutByReason) {
    struct Case {
        ImportReport report;
        std::string message;
    };
    // Twenty-three even line numbers from 2 to 46: the message names the first twenty and counts
    // the other 3.
    std::vector<SkippedLine> many;
    for (int line = 1; line <= 23; ++line)
        many.push_back({line * 2, R::UnknownCategory});
    const Case cases[] = {
        {{3, {}}, ""},
        {{1, {{7, R::UnknownCategory}}},
         "1 phrase was imported.\n\nLine 7: not imported; the category is not GREETING, RANDOMPHRASE or "
         "EXIT."},
        {{0, {{9, R::NoLineEnd}}},
         "0 phrases were imported.\n\nLine 9: not imported; the last line of a phrase file needs a line "
         "end."},
        {{4, {{1, R::UnknownCategory}, {4, R::AfterQuote}, {6, R::UnknownCategory}, {8, R::UnknownCategory}}},
         "4 phrases were imported.\n\nLines 1, 6 and 8: not imported; the category is not GREETING, "
         "RANDOMPHRASE "
         "or EXIT.\n\nLine 4: the text after the phrase's closing quote was left out."},
        {{2, many},
         "2 phrases were imported.\n\nLines 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30, 32, 34, "
         "36, 38, "
         "40 and 3 more: not imported; the category is not GREETING, RANDOMPHRASE or EXIT."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SkippedLinesMessage(c.report), c.message);
}

TEST(PhraseImport, APhraseOver64KiBIsRefusedWithTheLineItIsOn) {
    const std::string longest(MaxImportPhraseBytes, 'a');
    const std::string over = longest + "a";
    struct Case {
        const char* what;
        ImportFormat format;
        std::string text;
        int line; // 0: taken
    };
    const Case cases[] = {
        {"section phrase at the limit", ImportFormat::Sections, "HELLO\n" + longest + "\n", 0},
        {"section phrase over it", ImportFormat::Sections, "HELLO\nA\n" + over + "\n", 3},
        {"blanks carried into an over-long phrase", ImportFormat::Sections, "HELLO\n \n" + longest + "\n", 3},
        {"over-long text of no list is dropped", ImportFormat::Sections, "TURN ON\n" + over + "\n", 0},
        {"pair phrase at the limit", ImportFormat::Pairs, "EXIT," + longest + "\n", 0},
        {"pair phrase over it", ImportFormat::Pairs, "EXIT,Bye\nGREETING," + over + "\n", 2},
        {"quoted pair phrase over it", ImportFormat::Pairs, "EXIT,\"" + over + "\"\n", 1},
        {"phrase of a skipped pair over it", ImportFormat::Pairs, "\nOTHER\n" + over, 3},
    };
    for (const Case& c : cases) {
        try {
            const ImportReading reading =
                c.format == ImportFormat::Sections ? ReadSectionPhrases(c.text) : ReadPairPhrases(c.text);
            // Getting here means nothing was thrown, which only the cases marked 0 expect.
            EXPECT_EQ(c.line, 0) << c.what;
            for (const ImportedPhrase& phrase : reading.phrases)
                EXPECT_LE(phrase.text.size(), MaxImportPhraseBytes) << c.what;
        } catch (const ImportError& error) {
            EXPECT_EQ(error.number, PhraseTooLongError) << c.what;
            EXPECT_EQ(ImportErrorMessage(error),
                      "An error #14 has occurred: Phrase too long (over 64 KiB) happened while reading the "
                      "file!\n\nThe phrase on line " +
                          std::to_string(c.line) + " is longer than 64 KiB; nothing was imported.")
                << c.what;
        }
    }
}

// A file of exactly MaxImportFileBytes is read; one byte more throws FileTooLargeError for either
// format and the book keeps its starting lists.
TEST(PhraseImport, AFileOver16MiBIsRefusedAndLeavesTheBookAsItWas) {
    quorp::testing::TempFolder folder;
    // Empty lines up to exactly the limit, with one pair at the end, are read.
    const std::string pair = "GREETING,Hi\n";
    // The padding is the limit less the pair's 12 bytes, so the file holds exactly
    // MaxImportFileBytes.
    folder.write("largest.csv", std::string(MaxImportFileBytes - pair.size(), '\n') + pair);
    PhraseBook book = startingBook();
    EXPECT_EQ(ImportPhrases(folder.file("largest.csv"), ImportFormat::Pairs, book).added, 1);
    EXPECT_EQ(book.greetings.texts.back(), "Hi");

    for (const ImportFormat format : {ImportFormat::Pairs, ImportFormat::Sections}) {
        // Append mode creates over.csv on the first pass; resize_file then sets it to one byte
        // over the limit each time, so both formats meet a file of the same size.
        std::ofstream(folder.file("over.csv"), std::ios::app) << "\n";
        fs::resize_file(folder.file("over.csv"), MaxImportFileBytes + 1);
        book = startingBook();
        try {
            ImportPhrases(folder.file("over.csv"), format, book);
            ADD_FAILURE() << "imported a file over the limit";
        } catch (const ImportError& error) {
            EXPECT_EQ(error.number, FileTooLargeError);
            EXPECT_EQ(
                ImportErrorMessage(error),
                "An error #7 has occurred: File too large (over 16 MiB) happened while reading the file!"
                "\n\nFiles of up to 16 MiB can be imported; nothing was imported.");
        }
        EXPECT_EQ(listsOf(book), listsOf(startingBook()));
    }
}

// Each kind of read failure throws ImportError with its own number and description and the shared
// ImportErrorSource; the book is compared afterwards whether or not anything was thrown.
TEST(PhraseImport, AFileThatCannotBeReadLeavesTheBookAsItWas) {
    quorp::testing::TempFolder folder;
    struct Case {
        fs::path file;
        ImportFormat format;
        long number;
        const char* description;
    };
    const Case cases[] = {
        {folder.file("missing.csv"), ImportFormat::Pairs, FileNotFoundError, "File not found"},
        {folder.path(), ImportFormat::Sections, FileAccessError, "Path/File access error"},
        {Fixtures / "short-pair.csv", ImportFormat::Pairs, InputPastEndError, "Input past end of file"},
    };
    for (const Case& c : cases) {
        PhraseBook book = startingBook();
        try {
            ImportPhrases(c.file, c.format, book);
            ADD_FAILURE() << "imported " << c.file;
        } catch (const ImportError& error) {
            EXPECT_EQ(error.number, c.number) << c.file;
            EXPECT_EQ(error.description, c.description) << c.file;
            EXPECT_EQ(error.source, ImportErrorSource);
        }
        EXPECT_EQ(listsOf(book), listsOf(startingBook())) << c.file;
    }
}

TEST(PhraseImport, AFileTheUserMayNotReadIsReportedAsSuch) {
    quorp::testing::TempFolder folder;
    folder.write("locked.csv", "GREETING,Hi\r\n");
    // Nobody may read the file; the ordinary user may pass through its folder.
    fs::permissions(folder.file("locked.csv"), fs::perms::owner_write);
    fs::permissions(folder.path(), fs::perms::others_exec, fs::perm_options::add);
    // The lambda's result tells the outcome: 0 for PermissionDeniedError with the book unchanged,
    // 1 for another error or a changed book, 2 when nothing was thrown.
    const int result = quorp::testing::RunAsOrdinaryUser([&] {
        PhraseBook book = startingBook();
        try {
            ImportPhrases(folder.file("locked.csv"), ImportFormat::Pairs, book);
        } catch (const ImportError& error) {
            return error.number == PermissionDeniedError && listsOf(book) == listsOf(startingBook()) ? 0 : 1;
        }
        return 2;
    });
    EXPECT_EQ(result, 0);
}

} // namespace
} // namespace quorp::phrases
