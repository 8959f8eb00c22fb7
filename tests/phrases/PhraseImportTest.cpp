#include "phrases/PhraseImport.h"
#include "tests/support/OrdinaryUser.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace quorp::phrases {

void PrintTo(const ImportedPhrase& phrase, std::ostream* out) {
    *out << static_cast<int>(phrase.target) << ":\"" << phrase.text << "\"";
}

namespace {

namespace fs = std::filesystem;
using Texts = std::vector<std::string>;
using T = ImportTarget;

const fs::path Fixtures = QUORP_IMPORT_FIXTURES;

struct Lists {
    Texts greetings, randomPhrases, goodbyes;
    bool operator==(const Lists&) const = default;
};

Lists listsOf(const PhraseBook& book) {
    return {book.greetings.texts, book.randomPhrases.texts, book.goodbyes.texts};
}

PhraseBook startingBook() {
    PhraseBook book;
    book.greetings.texts = {"Hello!"};
    book.randomPhrases.texts = {"Old one.", "Old two."};
    book.goodbyes.texts = {"Goodbye."};
    return book;
}

TEST(PhraseImport, TheFilterEntryChosenDecidesTheFormat) {
    EXPECT_EQ(
        ImportFilter,
        "Phrase File (*.phraseFile)|*.phraseFile|Comma Delimited File (*.csv)|*.csv|Text File (*.txt)|*.txt");
    EXPECT_EQ(FormatOfFilterEntry(1), ImportFormat::Sections);
    EXPECT_EQ(FormatOfFilterEntry(2), ImportFormat::Pairs);
    EXPECT_EQ(FormatOfFilterEntry(3), ImportFormat::Pairs);
}

TEST(PhraseImport, SectionFormatSwitchesAtHeaderWordsComparedUntrimmed) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<ImportedPhrase> phrases;
    };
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
        {"the last line needs its end", "HELLO\nA\nB", {{T::Greetings, "A"}}},
        {"nothing", "", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadSectionPhrases(c.text), c.phrases) << c.what;
}

TEST(PhraseImport, PairFormatTakesCategoryAndPhraseFieldsTwoAtATime) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<ImportedPhrase> phrases;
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
        {"two pairs on one line", "GREETING,Hi,EXIT,Bye\n", {{T::Greetings, "Hi"}, {T::Goodbyes, "Bye"}}},
        {"blanks around unquoted fields", "  GREETING ,   Hi there  \n", {{T::Greetings, "Hi there"}}},
        {"blanks inside quotes stay", "GREETING,\"  Hi  \"\n", {{T::Greetings, "  Hi  "}}},
        {"other categories and small letters are skipped",
         "HELLO,x\ngreeting,y\nEXIT,z\n",
         {{T::Goodbyes, "z"}}},
        {"an empty phrase is kept", "GREETING,\nEXIT,\"\"\n", {{T::Greetings, ""}, {T::Goodbyes, ""}}},
        {"empty lines between pairs", "\r\n\r\nGREETING,Hi\r\n\r\n\r\n", {{T::Greetings, "Hi"}}},
        {"no line end at the end", "GREETING,Hi", {{T::Greetings, "Hi"}}},
        {"an open quote ends at its line",
         "EXIT,\"Bye\nGREETING,Hi\n",
         {{T::Goodbyes, "Bye"}, {T::Greetings, "Hi"}}},
        {"nothing", "", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadPairPhrases(c.text), c.phrases) << c.what;

    for (const char* cut : {"GREETING", "GREETING\r\n", "GREETING,Hi\nEXIT", "EXIT,Bye,RANDOMPHRASE  \n"}) {
        try {
            ReadPairPhrases(cut);
            ADD_FAILURE() << "read a pair cut short: " << cut;
        } catch (const ImportError& error) {
            EXPECT_EQ(error.number, InputPastEndError);
            EXPECT_EQ(ImportErrorMessage(error),
                      "An error #62 has occurred: Input past end of file happened while reading the file!");
        }
    }
}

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
