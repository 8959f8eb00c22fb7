/*
 * Tests loading, formatting and saving the phrase file with real files in a temporary folder. The
 * fixture writes the given bytes and loads them into a book that already holds a leftover
 * greeting. It also records every progress call, so each test can check both the resulting lists
 * and what the progress window was told. Load cases cover the keyword scan, line ends, choosing
 * one encoding for the whole file and characters split across read pieces. Save cases cover the CR
 * LF layout, round trips, keeping old content beside the file at start-up, and failures caused by
 * paths, special files and permissions checked through RunAsOrdinaryUser.
 */
#include "phrases/PhraseFile.h"
#include "tests/support/OrdinaryUser.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace quorp::phrases {
namespace {

namespace fs = std::filesystem;
using Texts = std::vector<std::string>;

using quorp::testing::TempFolder;

// Binary mode writes CR and LF bytes exactly as given, which the line-end cases depend on.
void writeFile(const fs::path& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary);
    out << content;
}

// Reads the whole file as raw bytes so saved output can be compared byte for byte.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Records what the loader tells the window: "show", "close" and every count.
class RecordingProgress : public LoadProgress {
public:
    using Event = std::variant<std::string, int>;
    void show() override { events.emplace_back(std::string("show")); }
    void setCount(int storedSoFar) override { events.emplace_back(storedSoFar); }
    void close() override { events.emplace_back(std::string("close")); }
    // One variant vector keeps show, counts and close in the order they happened.
    std::vector<Event> events;
};

class PhraseFileTest : public ::testing::Test {
protected:
    // Seeding greetings before the load makes every case that expects no greetings also prove that
    // the load cleared what was there.
    PhraseBook load(const std::string& content) {
        writeFile(file, content);
        PhraseBook book;
        book.greetings.texts = {"left over from before"};
        LoadPhrases(file, book, progress);
        return book;
    }

    TempFolder folder;
    // folder is declared before file, so it is already constructed when this initialiser calls
    // folder.path().
    fs::path file = folder.path() / PhraseFileName;
    RecordingProgress progress;
};

// The same sentence in UTF-8 and in Windows-1252 bytes; decoding the second is expected to give
// the first.
const std::string BruleeUtf8 = "Caf\xC3\xA9 time with cr\xC3\xA8me br\xC3\xBBl\xC3\xA9\x65.";
const std::string BruleeCp1252 = "Caf\xE9 time with cr\xE8me br\xFBl\xE9\x65.";

struct LoadCase {
    const char* name;
    std::string content; // line ends written as "\n" are used as they stand
    Texts randomPhrases;
    Texts greetings;
    Texts goodbyes;
};

// Makes gtest print a failing parameter by its name instead of dumping its byte content.
void PrintTo(const LoadCase& c, std::ostream* out) {
    *out << c.name;
}

class PhraseFileLoadTest : public PhraseFileTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(PhraseFileLoadTest, FillsTheListsByTheScanRules) {
    const LoadCase& c = GetParam();
    const PhraseBook book = load(c.content);
    EXPECT_EQ(book.randomPhrases.texts, c.randomPhrases);
    EXPECT_EQ(book.greetings.texts, c.greetings);
    EXPECT_EQ(book.goodbyes.texts, c.goodbyes);
}

// From the expectations, keywords count only at a line start, after spaces but not tabs, and are
// case-sensitive. Text following a keyword on the same line becomes a text of the new section, and
// PHRASES never switches section. Lines before any section or under an event keyword are dropped,
// and so are empty lines and an unterminated last line.
INSTANTIATE_TEST_SUITE_P(
    Scan, PhraseFileLoadTest,
    ::testing::Values(
        LoadCase{"HeaderAndTwoPhrases", "PHRASES\r\nPAUSE\r\nOne.\r\nTwo.\r\n", {"One.", "Two."}, {}, {}},
        LoadCase{"AllThreeSections",
                 "PHRASES\r\nPAUSE\r\nr1\r\nr2\r\n\r\nHELLO\r\ng1\r\n\r\nGOODBYE\r\nb1\r\nb2\r\n",
                 {"r1", "r2"},
                 {"g1"},
                 {"b1", "b2"}},
        LoadCase{"SectionsMayRepeatAndComeInAnyOrder",
                 "GOODBYE\nb1\nPAUSE\nr1\nGOODBYE\nb2\nHELLO\ng1\n",
                 {"r1"},
                 {"g1"},
                 {"b1", "b2"}},
        LoadCase{"TextsKeepTheirSpaces", "HELLO\n  Hi there!  \n", {}, {"  Hi there!  "}, {}},
        LoadCase{"LineOfSpacesIsAText", "HELLO\n   \n", {}, {"   "}, {}},
        LoadCase{"TabIsNotASpace", "PAUSE\n\tHELLO\n", {"\tHELLO"}, {}, {}},
        LoadCase{"KeywordBetweenSpacesSwitchesAndTheSpacesAfterItAreAText",
                 "PAUSE\nr1\n  GOODBYE  \nb1\n",
                 {"r1"},
                 {},
                 {"  ", "b1"}},
        LoadCase{"KeywordAtLineStartThenWordsGivesATextOfTheNewSection",
                 "PAUSE\nHELLO world\n",
                 {},
                 {" world"},
                 {}},
        LoadCase{"CharactersRightAfterAKeywordStartANewLine", "PAUSE\nGOODBYE.\n", {}, {}, {"."}},
        LoadCase{"TwoKeywordsOnOneLine", "HELLOGOODBYE bye\n", {}, {}, {" bye"}},
        LoadCase{"HeaderOnALineWithTextLeavesTheSection", "PAUSE\nPHRASES text\n", {" text"}, {}, {}},
        LoadCase{"KeywordAfterOtherTextIsPartOfTheText", "PAUSE\nsay HELLO\n", {"say HELLO"}, {}, {}},
        LoadCase{"LowerCaseKeywordIsAText", "GOODBYE\ngoodbye\nHello\n", {}, {}, {"goodbye", "Hello"}},
        LoadCase{"BeginningOfAKeywordIsAText", "PAUSE\nHELL\nTURN O\n", {"HELL", "TURN O"}, {}, {}},
        LoadCase{"HeaderDoesNotChangeTheSection", "HELLO\ng1\nPHRASES\ng2\n", {}, {"g1", "g2"}, {}},
        LoadCase{
            "LinesBeforeTheFirstSectionAreDropped", "stray\nPHRASES\nstray too\nPAUSE\nr1\n", {"r1"}, {}, {}},
        LoadCase{"EventSectionLinesAreDropped",
                 "PAUSE\nr1\nEJECT DISK\na\nINSERT DISK\nb\nTURN ON\nc\nTURN OFF\nd\nUSER SWITCHED OUT\ne\n"
                 "USER SWITCHED IN\nf\nMENU CHOICE\ng\nPROCESS FINISHED\nh\nPROCESS ABORTED\ni\nHELLO\ng1\n",
                 {"r1"},
                 {"g1"},
                 {}},
        LoadCase{
            "EventKeywordWithSpacesAroundIt", "PAUSE\nr1\n  TURN ON  x\nc\nHELLO\ng1\n", {"r1"}, {"g1"}, {}},
        LoadCase{"EmptyLinesMeanNothing", "\n\n\rPAUSE\r\n\r\n\n\nr1\n\n\r\r", {"r1"}, {}, {}},
        LoadCase{"UnterminatedLastLineIsDropped", "PAUSE\nr1\nGOODBYE\nb1\nb2", {"r1"}, {}, {"b1"}},
        LoadCase{"EmptyFile", "", {}, {}, {}},
        LoadCase{"ControlBytesStayAsTheyAre",
                 std::string("PAUSE\nCaf \x01\0x\n", 14),
                 {std::string("Caf \x01\0x", 7)},
                 {},
                 {}},
        // Texts come out as UTF-8, whether the file was written as UTF-8 or as Windows-1252.
        LoadCase{"Utf8FileKeepsItsText", "PAUSE\r\n" + BruleeUtf8 + "\r\n", {BruleeUtf8}, {}, {}},
        LoadCase{
            "Utf8ByteOrderMarkIsNoText", "\xEF\xBB\xBFPAUSE\r\n" + BruleeUtf8 + "\r\n", {BruleeUtf8}, {}, {}},
        LoadCase{"Windows1252FileIsDecoded",
                 "PAUSE\r\n" + BruleeCp1252 + "\r\nHELLO\r\n\x93Hi\x94 \x80\r\n",
                 {BruleeUtf8},
                 {"\xE2\x80\x9CHi\xE2\x80\x9D \xE2\x82\xAC"},
                 {}},
        // One line that is not UTF-8 makes the whole file Windows-1252, lines that look like UTF-8 too.
        LoadCase{"FileIsDecodedAsAWhole",
                 "PAUSE\nCaf\xC3\xA9\nCaf\xE9\n",
                 {"Caf\xC3\x83\xC2\xA9", "Caf\xC3\xA9"},
                 {},
                 {}}),
    [](const ::testing::TestParamInfo<LoadCase>& param) { return std::string(param.param.name); });

// Line ends are used in rotation, line i getting ends[i % ends.size()], so a mixed set puts every
// kind of end after different lines. Each variant must match the CR LF reference exactly.
TEST_F(PhraseFileTest, AnyMixOfLineEndsGivesTheSameListsAsCrLf) {
    const std::vector<std::string> lines = {"PHRASES", "PAUSE", " r1",     "r2 ", "",  "HELLO",
                                            "g1",      "",      "GOODBYE", "b1",  "b2"};
    auto join = [&](const std::vector<std::string>& ends) {
        std::string out;
        for (std::size_t i = 0; i < lines.size(); ++i)
            out += lines[i] + ends[i % ends.size()];
        return out;
    };
    const PhraseBook expected = load(join({"\r\n"}));
    // Makes sure the reference load found phrases, so two empty results cannot pass as equal.
    ASSERT_EQ(expected.randomPhrases.count(), 2);
    for (const std::vector<std::string>& ends : {std::vector<std::string>{"\n"},
                                                 {"\r"},
                                                 {"\r\n", "\n", "\r"},
                                                 {"\n\r"},
                                                 {"\r", "\n\n", "\r\n\r\n"}}) {
        const PhraseBook book = load(join(ends));
        EXPECT_EQ(book.randomPhrases.texts, expected.randomPhrases.texts);
        EXPECT_EQ(book.greetings.texts, expected.greetings.texts);
        EXPECT_EQ(book.goodbyes.texts, expected.goodbyes.texts);
    }
}

TEST_F(PhraseFileTest, LargeFileGivesTheSameListsWhereverItsLinesFall) {
    // Over half a megabyte of groups of 22 bytes; padding lines of 1 to 22 characters shift every group
    // through each possible position, so keywords, texts and CR LF pairs land on every byte offset.
    const std::string group = "HELLO\r\ng\r\nGOODBYE\r\nb\r\n";
    constexpr int Groups = 30000;
    std::string groups;
    for (int i = 0; i < Groups; ++i)
        groups += group;
    for (std::size_t pad = 1; pad <= group.size(); ++pad) {
        SCOPED_TRACE(pad);
        // The padding line is the only random phrase: the closing "PAUSE" is followed by "last"
        // with no line end, and that line is dropped.
        const PhraseBook book = load("PAUSE\r\n" + std::string(pad, 'p') + "\r\n" + groups + "PAUSE\r\nlast");
        EXPECT_EQ(book.randomPhrases.texts, Texts{std::string(pad, 'p')});
        EXPECT_EQ(book.greetings.texts, Texts(Groups, "g"));
        EXPECT_EQ(book.goodbyes.texts, Texts(Groups, "b"));
    }
    // A 700 KiB text ended by a lone CR must come back as one whole text.
    const std::string longText(700 * 1024, 'L');
    EXPECT_EQ(load("GOODBYE\n" + longText + "\r").goodbyes.texts, Texts{longText});
}

TEST_F(PhraseFileTest, WhatComesLaterInTheFileDecidesForTheTextsBeforeIt) {
    // A byte that is not UTF-8 in a later piece of the file, or a character cut short at its very end.
    const std::string filler(300 * 1024, 'x');
    // The 300 KiB filler puts the deciding line far from the first text. Its last byte is not
    // UTF-8, so the earlier UTF-8 text is decoded as Windows-1252 as well.
    EXPECT_EQ(load("PAUSE\nCaf\xC3\xA9\n" + filler + "\ncaf\xE9\n").randomPhrases.texts,
              (Texts{"Caf\xC3\x83\xC2\xA9", filler, "caf\xC3\xA9"}));
    // A UTF-8 lead byte cut off at the end of the file also forces Windows-1252, even though that
    // unterminated line is itself dropped.
    EXPECT_EQ(load("PAUSE\nCaf\xC3\xA9\n" + filler + "\nlast \xC3").randomPhrases.texts,
              (Texts{"Caf\xC3\x83\xC2\xA9", filler}));
    // Once the character is complete, the whole file stays UTF-8.
    EXPECT_EQ(load("PAUSE\nCaf\xC3\xA9\n" + filler + "\nlast \xC3\xA9").randomPhrases.texts,
              (Texts{"Caf\xC3\xA9", filler}));
}

TEST_F(PhraseFileTest, Utf8CharacterAcrossTheReadPiecesStaysWhole) {
    // Characters of two to four bytes straddle the first boundary between the pieces the file is read in.
    for (const std::string character : {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80"}) {
        for (std::size_t before = 1; before < character.size(); ++before) {
            // head is PhraseFilePieceSize minus before bytes long, so the first before bytes of
            // the character end the first piece and the rest begin the next. For a 3-byte
            // character with before 1, one byte falls in the first piece and two in the second.
            const std::string head = "PAUSE\n" + std::string(PhraseFilePieceSize - 6 - before, 'x');
            // The expected text is head without its six-byte "PAUSE\n" line, followed by the
            // character and " end".
            const std::string text = head.substr(6) + character + " end";
            EXPECT_EQ(load(head + character + " end\n").randomPhrases.texts, Texts{text});
        }
    }
}

TEST_F(PhraseFileTest, CounterCountsStoredTextsOverAllListsWhileTheWindowIsShown) {
    // The stray first line, the line under TURN ON and the unterminated last line are dropped. r1,
    // g1, g2 and b1 then count 1 to 4 across all lists, between show and close.
    load("stray\nPAUSE\nr1\nTURN ON\ndropped\nHELLO\ng1\ng2\nGOODBYE\nb1\nunterminated");
    using E = RecordingProgress::Event;
    EXPECT_EQ(progress.events, (std::vector<E>{std::string("show"), 1, 2, 3, 4, std::string("close")}));
}

// An absent file or folder is reported as Missing; a directory, a FIFO, a device and a dangling
// link are Unreadable. Every case leaves the book empty, and no progress event is recorded.
TEST_F(PhraseFileTest, MissingOrUnreadableFileEmptiesTheBookAndShowsNoWindow) {
    const fs::path pipe = folder.path() / "pipe";
    // The FIFO case only means something if mkfifo succeeded, so the test stops here otherwise.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    fs::create_symlink(folder.path() / "nowhere", folder.path() / "dangling");
    const struct {
        fs::path path;
        PhraseFileState state;
    } cases[] = {
        {folder.path() / "absent.phraseFile", PhraseFileState::Missing},
        {folder.path() / "absent" / PhraseFileName, PhraseFileState::Missing},
        {folder.path(), PhraseFileState::Unreadable},
        {pipe, PhraseFileState::Unreadable},
        {fs::path("/dev/zero"), PhraseFileState::Unreadable},
        {folder.path() / "dangling", PhraseFileState::Unreadable}, // its target may only be away for now
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.string());
        PhraseBook book;
        book.randomPhrases.texts = {"left over"};
        EXPECT_EQ(LoadPhrases(c.path, book, progress), c.state);
        EXPECT_EQ(book.randomPhrases.count() + book.greetings.count() + book.goodbyes.count(), 0);
    }
    EXPECT_TRUE(progress.events.empty());
}

// The file loses all permissions while the folder stays open, and the load runs as an ordinary
// user, since a privileged user could read the file anyway. The lambda returns 0 only when the
// load reports Unreadable and stored nothing.
TEST_F(PhraseFileTest, FileWithoutReadPermissionIsUnreadable) {
    writeFile(file, "PHRASES\r\nPAUSE\r\nsecret\r\n");
    fs::permissions(file, fs::perms::none);
    fs::permissions(folder.path(), fs::perms::all);
    const int result = testing::RunAsOrdinaryUser([&] {
        PhraseBook book;
        SilentProgress silent;
        return LoadPhrases(file, book, silent) == PhraseFileState::Unreadable &&
                       book.randomPhrases.count() == 0
                   ? 0
                   : 1;
    });
    EXPECT_EQ(result, 0);
}

TEST_F(PhraseFileTest, ReadableFileIsRead) {
    // Read describes whether the file could be read, not whether it held phrases: an empty file
    // and bytes with no keywords both count.
    for (const std::string& content :
         {std::string(), std::string("PAUSE\r\nr1\r\n"), std::string(3000, '\xff')}) {
        writeFile(file, content);
        PhraseBook book;
        EXPECT_EQ(LoadPhrases(file, book, progress), PhraseFileState::Read);
    }
}

// Start-up's save of the defaults keeps what the file held beside it, and never makes that copy twice.
TEST_F(PhraseFileTest, StartUpSaveKeepsTheOldContentBeside) {
    PhraseBook defaults;
    defaults.randomPhrases.texts = {"The more you run over a dead cat, the flatter it gets."};
    defaults.greetings.texts = {"Hello!"};
    defaults.goodbyes.texts = {"Goodbye."};
    // The exact bytes each start-up save must leave in the file.
    const std::string formatted = FormatPhrases(defaults);
    // Bytes derived from each index by a multiply and shift; they are fixed between runs and are
    // no phrase layout, so the copy must keep them byte for byte.
    std::string randomBytes(20 * 1024, '\0');
    for (std::size_t i = 0; i < randomBytes.size(); ++i)
        randomBytes[i] = static_cast<char>((i * 2654435761u) >> 13);
    const fs::path old = folder.path() / "phrases.phraseFile.old";
    // OldPhraseFile names the copy's path beside the phrase file.
    EXPECT_EQ(OldPhraseFile(file), old);

    // An absent or empty file leaves no copy. Random bytes get one, and so do the same phrases
    // written with LF ends, since they differ from the formatted defaults.
    const struct {
        const char* name;
        std::optional<std::string> before; // none: no phrase file
        std::optional<std::string> oldAfter;
    } cases[] = {
        {"no file", std::nullopt, std::nullopt},
        {"empty file", "", std::nullopt},
        {"random bytes", randomBytes, randomBytes},
        {"the same phrases with other line ends",
         "PAUSE\nThe more you run over a dead cat, the flatter it "
         "gets.\nHELLO\nHello!\nGOODBYE\nGoodbye.\n",
         "PAUSE\nThe more you run over a dead cat, the flatter it gets.\nHELLO\nHello!\nGOODBYE\nGoodbye.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both files are removed first so each case starts with only what it writes.
        fs::remove(file);
        fs::remove(old);
        if (c.before) writeFile(file, *c.before);
        ASSERT_TRUE(SavePhrasesKeepingOld(file, defaults));
        EXPECT_EQ(readFile(file), formatted);
        EXPECT_EQ(fs::exists(old), c.oldAfter.has_value());
        if (c.oldAfter) {
            EXPECT_TRUE(readFile(old) == *c.oldAfter);
        }

        // The next start finds the defaults it wrote: nothing changes, the copy of the old content stays.
        ASSERT_TRUE(SavePhrasesKeepingOld(file, defaults));
        EXPECT_EQ(fs::exists(old), c.oldAfter.has_value());
        if (c.oldAfter) {
            EXPECT_TRUE(readFile(old) == *c.oldAfter);
        }
    }
}

// Each case makes the old content impossible to keep, and the save must then fail and leave the
// phrase file as it was.
TEST_F(PhraseFileTest, StartUpSaveLeavesAFileWhoseContentCannotBeKept) {
    PhraseBook defaults;
    defaults.greetings.texts = {"Hello!"};
    fs::create_directories(folder.path() / "phrases.phraseFile.old" / "inside"); // no copy can go there
    writeFile(file, "garbage");
    EXPECT_FALSE(SavePhrasesKeepingOld(file, defaults));
    EXPECT_EQ(readFile(file), "garbage");

    const fs::path folderInPlace = folder.path() / "elsewhere" / PhraseFileName;
    fs::create_directories(folderInPlace / "inside");
    // The phrase file path is itself a directory with content, and it must still be there
    // afterwards.
    EXPECT_FALSE(SavePhrasesKeepingOld(folderInPlace, defaults));
    EXPECT_TRUE(fs::is_directory(folderInPlace / "inside"));

    fs::remove_all(folder.path() / "phrases.phraseFile.old");
    fs::permissions(file, fs::perms::none);
    fs::permissions(folder.path(), fs::perms::all);
    // Run as an ordinary user so the file cannot be read; the lambda returns 0 when the save
    // reports failure.
    EXPECT_EQ(testing::RunAsOrdinaryUser([&] { return SavePhrasesKeepingOld(file, defaults) ? 1 : 0; }), 0);
    EXPECT_EQ(readFile(file), "garbage");
    // A file that could not be read leaves no copy behind.
    EXPECT_FALSE(fs::exists(folder.path() / "phrases.phraseFile.old"));
}

// The greeting seeded by load() is gone, because a section missing from the file comes back empty.
TEST_F(PhraseFileTest, LoadReplacesEverythingThatWasThere) {
    const PhraseBook book = load("PAUSE\nr1\n");
    EXPECT_EQ(book.greetings.count(), 0);
    EXPECT_EQ(book.randomPhrases.texts, Texts{"r1"});
}

// Every section header is written even when its list is empty, each section but the last is
// followed by an empty line, and texts keep their spaces.
TEST_F(PhraseFileTest, SaveWritesTheLayoutWithCrLf) {
    PhraseBook book;
    book.randomPhrases.texts = {"r1", " r2 "};
    book.greetings.texts = {"Hello!"};
    book.goodbyes.texts = {"b1", "b2"};
    ASSERT_TRUE(SavePhrases(file, book));
    EXPECT_EQ(readFile(file),
              "PHRASES\r\nPAUSE\r\nr1\r\n r2 \r\n\r\nHELLO\r\nHello!\r\n\r\nGOODBYE\r\nb1\r\nb2\r\n");

    ASSERT_TRUE(SavePhrases(file, PhraseBook{}));
    EXPECT_EQ(readFile(file), "PHRASES\r\nPAUSE\r\n\r\nHELLO\r\n\r\nGOODBYE\r\n");
}

TEST_F(PhraseFileTest, SavedBookLoadsBackUnchanged) {
    PhraseBook saved;
    // The texts test the scan rules: surrounding spaces, markup, non-ASCII text, spaces only, a
    // lower-case keyword at a line start and a keyword after other text. All of them must load
    // back unchanged.
    saved.randomPhrases.texts = {"The more you run over a dead cat, the flatter it gets.", "  spaced  ",
                                 "<pitch middle=\"5\">Markup</pitch> stays", BruleeUtf8, "   "};
    saved.greetings.texts = {"Hello!", "hello world"};
    saved.goodbyes.texts = {"Goodbye.", "See you, PAUSE"};
    ASSERT_TRUE(SavePhrases(file, saved));

    PhraseBook loaded;
    LoadPhrases(file, loaded, progress);
    EXPECT_EQ(loaded.randomPhrases.texts, saved.randomPhrases.texts);
    EXPECT_EQ(loaded.greetings.texts, saved.greetings.texts);
    EXPECT_EQ(loaded.goodbyes.texts, saved.goodbyes.texts);
}

TEST_F(PhraseFileTest, EventSectionsAreNotSavedAgain) {
    // The TURN ON section is dropped on load, so the save that follows writes only the three
    // phrase sections.
    PhraseBook book = load("PHRASES\r\nPAUSE\r\nr1\r\nTURN ON\r\nwake up\r\nHELLO\r\ng1\r\n");
    ASSERT_TRUE(SavePhrases(file, book));
    const std::string saved = readFile(file);
    EXPECT_EQ(saved.find("TURN ON"), std::string::npos);
    EXPECT_EQ(saved.find("wake up"), std::string::npos);
    EXPECT_EQ(saved, "PHRASES\r\nPAUSE\r\nr1\r\n\r\nHELLO\r\ng1\r\n\r\nGOODBYE\r\n");
}

TEST_F(PhraseFileTest, SaveReportsFailureAndLeavesNoFile) {
    PhraseBook book;
    book.greetings.texts = {"Hello!"};
    writeFile(folder.path() / "plain", "x");
    fs::create_directories(folder.path() / "busy" / PhraseFileName / "inside");
    // The failing paths are a missing folder, a plain file used as a folder, a directory standing
    // at the path, and /proc, where no file can be created.
    for (const fs::path& path :
         {folder.path() / "missing" / PhraseFileName, folder.path() / "plain" / "x",
          folder.path() / "busy" / PhraseFileName, fs::path("/proc") / PhraseFileName}) {
        SCOPED_TRACE(path.string());
        EXPECT_FALSE(SavePhrases(path, book));
    }
    // No file may be left behind even though the save failed.
    EXPECT_FALSE(fs::exists(fs::path("/proc") / PhraseFileName));
}

TEST_F(PhraseFileTest, FailedSaveKeepsTheOldFile) {
    writeFile(file, "PAUSE\r\nold\r\n");
    fs::permissions(file, fs::perms::all);
    const fs::path readOnly = folder.path();
    // The folder becomes read-only while the file stays writable. The save must fail as an
    // ordinary user even though the file itself could be written, and the file must keep its old
    // bytes.
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                                  fs::perms::others_exec);
    PhraseBook book;
    book.randomPhrases.texts = {"new"};
    EXPECT_EQ(testing::RunAsOrdinaryUser([&] { return SavePhrases(file, book) ? 1 : 0; }), 0);
    // The owner gets full access back so the file can be read and the folder removed afterwards.
    fs::permissions(readOnly, fs::perms::owner_all);
    EXPECT_EQ(readFile(file), "PAUSE\r\nold\r\n");
}

} // namespace
} // namespace quorp::phrases
