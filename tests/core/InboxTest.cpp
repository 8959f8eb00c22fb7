// The inbox: reading the first item, the queue of quoted lines, and the file on disk.
#include "core/inbox/Inbox.h"
#include "tests/support/OrdinaryUser.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <functional>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace quorp::core {
namespace {

using namespace std::string_literals;

// Each case gives the expected text, the offset just past what the item used, and whether it was
// quoted. An unquoted item ends at a comma or a line end and takes quotes literally. A quoted one
// may span lines, and without a closing quote it runs to the end. NUL bytes come out as spaces.
// Example: three blanks plus the ten bytes of the quoted Hi there give end 13, stopping before the
// comma.
TEST(InboxItemTest, FirstItemIsReadLikeOneStringItemOfListInput) {
    struct Case {
        std::string content;
        std::string text;
        std::size_t end;
        bool quoted;
    };
    for (const Case& c : {
             Case{"\"Hello, world\"", "Hello, world", 14, true},
             Case{"Hello, world", "Hello", 5, false},
             Case{"   Hello", "Hello", 8, false},
             Case{"   \"Hi there\", more", "Hi there", 13, true},
             Case{"\"line 1\r\nline 2\"\r\n", "line 1\r\nline 2", 16, true},
             Case{"Hello\r\nworld", "Hello", 5, false},
             Case{"Hello\nworld", "Hello", 5, false},
             Case{"\"no closing quote, to the end\n", "no closing quote, to the end\n", 30, true},
             Case{"say \"hi\", then", "say \"hi\"", 8, false},
             Case{"\tHello", "\tHello", 6, false}, // only spaces count as blanks
             Case{",second", "", 0, false},
             Case{"", "", 0, false},
             Case{"   ", "", 3, false},
             Case{"a\0b,c"s, "a b", 3, false},
             Case{"\"a\0b\""s, "a b", 5, true},
         }) {
        SCOPED_TRACE(c.content);
        const InboxItem item = FirstInboxItem(c.content);
        EXPECT_EQ(item.text, c.text);
        EXPECT_EQ(item.end, c.end);
        EXPECT_EQ(item.quoted, c.quoted);
    }
}

// keepFrom is the offset where the bytes that stay in the file begin, or nullopt when none stay.
// consumes tells whether the file is changed at all. After a quoted item alone on its line, the
// queue starts at the next line. Otherwise the rest of the first line and any following lines are
// dropped, up to a line that starts with a quote. Example: Hello and more with their line ends
// take 6 plus 5 bytes, so the queue starts at 11.
TEST(InboxItemTest, AQuotedItemAloneOnItsLineLeavesTheRestQueuedOtherwiseQuotedLinesStartTheQueue) {
    struct Case {
        std::string content;
        std::string text;
        std::optional<std::size_t> keepFrom;
        bool consumes;
    };
    for (const Case& c : {
             // A CRLF line end is skipped whole, so in the CRLF case the second record starts at
             // 5. An empty item with nothing quoted behind it leaves consumes false, as in the
             // last two cases.
             Case{"\"Hi\"\n", "Hi", 5, true},
             Case{"\"Hi\"", "Hi", std::nullopt, true},
             Case{"\"a\"\n\"b\"\n", "a", 4, true},
             Case{"\"a\"\r\n\"b\"\r\n", "a", 5, true},
             Case{"\"x\"\nHello, world\n", "x", 4, true},
             Case{"Hello, world\nsecond line\n", "Hello", std::nullopt, true},
             Case{"Hello\n\"x\"\n", "Hello", 6, true},
             Case{"Hello\nmore\n\"x\"\n\"y\"\n", "Hello", 11, true},
             Case{"\"a\", \"b\"\n\"c\"\n", "a", 9, true},
             Case{"\"a\" trailing\n", "a", std::nullopt, true},
             Case{"\n\"x\"\n", "", 1, true},         // an empty line in front of the queue is dropped
             Case{"\"\"\n\"x\"\n", "", 3, true},     // so is an empty quoted item
             Case{"   \n", "", std::nullopt, false}, // an empty item alone leaves the file as it is
             Case{",x\n", "", std::nullopt, false},
         }) {
        SCOPED_TRACE(c.content);
        const InboxTake take = PlanInboxTake(c.content);
        EXPECT_EQ(take.text, c.text);
        EXPECT_EQ(take.keepFrom, c.keepFrom);
        EXPECT_EQ(take.consumes, c.consumes);
    }
}

// FormatInboxRecord puts the text in double quotes, turns inner double quotes into single ones and
// NUL into a space, keeps line breaks, and ends with a line end. The second check feeds two
// records to PlanInboxTake. The queue must start right after the first record, so one record is
// exactly one item.
TEST(InboxItemTest, RecordsCarryTheTextInQuotesOnALineOfTheirOwn) {
    struct Case {
        std::string text;
        std::string record;
    };
    for (const Case& c :
         {Case{"Hello, world", "\"Hello, world\"\n"}, Case{"He said \"hi\"", "\"He said 'hi'\"\n"},
          Case{"two\nlines", "\"two\nlines\"\n"}, Case{"a\0b"s, "\"a b\"\n"}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FormatInboxRecord(c.text), c.record);
        // For Hello, world the record is 1 + 12 + 1 + 1 = 15 bytes, so keepFrom must be 15.
        EXPECT_EQ(PlanInboxTake(FormatInboxRecord(c.text) + FormatInboxRecord("next")).keepFrom,
                  c.record.size());
    }
}

// Each test gets its own temporary folder. file is the inbox's path inside it, which a test may
// fill, lock, link or remove before an Inbox looks at it.
class InboxFileTest : public ::testing::Test {
protected:
    void write(const std::string& content) {
        // Binary mode and truncation make the file hold exactly these bytes, with no line end
        // translation.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << content;
    }
    // Appends through a plain O_APPEND descriptor and takes no flock, standing for a program that
    // writes without the inbox's lock.
    void appendUnlocked(const std::string& content) {
        const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        // The assertion requires the single write call to put down every byte, so the appended
        // text arrives whole.
        ASSERT_EQ(::write(fd, content.data(), content.size()), static_cast<ssize_t>(content.size()));
        ::close(fd);
    }
    std::string content() const {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Everything the inbox gives, tick after tick, until it gives nothing twice in a row.
    std::vector<std::string> drain(Inbox& inbox) {
        std::vector<std::string> texts;
        // The counter resets after every text, so the drain ends only after two ticks in a row
        // give nothing. A single tick that gives nothing does not end it.
        for (int emptyTicks = 0; emptyTicks < 2;) {
            if (auto text = inbox.TakeNext()) {
                texts.push_back(*text);
                emptyTicks = 0;
            } else {
                ++emptyTicks;
            }
        }
        return texts;
    }

    // temp is declared first because folder and file are initialised from it, and members are
    // initialised in declaration order.
    quorp::testing::TempFolder temp;
    const std::filesystem::path folder = temp.path();
    const std::filesystem::path file = temp.file(InboxFileName);
};

// Each case starts from fresh content and a new Inbox. left is what the file holds once the drain
// stops. Content with only blanks gives nothing and stays untouched, while content that yields a
// text leaves the file empty.
TEST_F(InboxFileTest, SpeaksTheFirstItemAndLeavesAnEmptyFile) {
    struct Case {
        std::string content;
        std::vector<std::string> spoken;
        std::string left;
    };
    for (const Case& c : {
             Case{"\"Hello, world\"\r\n", {"Hello, world"}, ""},
             Case{"Hello, world\r\n", {"Hello"}, ""},
             Case{"    Leading blanks", {"Leading blanks"}, ""},
             Case{"\"first\", \"second\"\r\n", {"first"}, ""},
             Case{"first line\nsecond line\n", {"first line"}, ""},
             Case{"", {}, ""},
             Case{"   \n", {}, "   \n"},
             Case{"\"one\"\n\"two\"\n\"three\"\n", {"one", "two", "three"}, ""},
             Case{"Hello\n\"queued\"\n", {"Hello", "queued"}, ""},
         }) {
        SCOPED_TRACE(c.content);
        write(c.content);
        Inbox inbox(file);
        EXPECT_EQ(drain(inbox), c.spoken);
        // Emptying keeps a regular file at the path rather than deleting it.
        ASSERT_TRUE(std::filesystem::is_regular_file(file));
        EXPECT_EQ(content(), c.left);
    }
}

// Each queued item is decoded on its own. UTF-8 and Windows-1252 items may therefore follow one
// another in one file, and all of them come out as UTF-8.
TEST_F(InboxFileTest, TextsComeOutAsUtf8WhetherWrittenAsUtf8OrWindows1252) {
    const std::string utf8 = "Caf\xC3\xA9 time with cr\xC3\xA8me br\xC3\xBBl\xC3\xA9\x65.";
    const std::string cp1252 = "Caf\xE9 time with cr\xE8me br\xFBl\xE9\x65.";
    // Each item of the queue decides for itself: writers may differ.
    write("\"" + utf8 + "\"\n\"" + cp1252 + "\"\n" + cp1252 + "\n\"\x93quoted\x94 \x80\"\n");
    Inbox inbox(file);
    EXPECT_EQ(drain(inbox),
              (std::vector<std::string>{utf8, utf8, utf8, "\xE2\x80\x9Cquoted\xE2\x80\x9D \xE2\x82\xAC"}));
}

// An unchanged inode after the take shows that the existing file was cut to zero length, not
// replaced by a new file under the same name.
TEST_F(InboxFileTest, TheFileIsTruncatedInPlaceNotReplacedWhenNothingStays) {
    write("\"Hello\"\n");
    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    Inbox inbox(file);
    EXPECT_EQ(inbox.TakeNext(), "Hello");
    struct stat after {};
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_size, 0);
}

// With no file at the path, TakeNext returns nothing and must not create the file while looking.
TEST_F(InboxFileTest, AMissingFileGivesNothingAndIsNotCreated) {
    Inbox inbox(file);
    EXPECT_EQ(inbox.TakeNext(), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(file));
}

// Another descriptor holds an exclusive flock. TakeNext does not wait for it: it gives nothing and
// leaves the bytes. Once the holder's descriptor is closed, which drops its lock, the next tick
// takes the text.
TEST_F(InboxFileTest, ALockedFileIsLeftForALaterTick) {
    write("\"Hello\"\n");
    const int holder = ::open(file.c_str(), O_RDONLY);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    Inbox inbox(file);
    EXPECT_EQ(inbox.TakeNext(), std::nullopt);
    EXPECT_EQ(content(), "\"Hello\"\n");
    ::close(holder);
    EXPECT_EQ(inbox.TakeNext(), "Hello");
}

// A named way to put something unusable at the inbox's path; the name labels failures.
struct UnusableInbox {
    std::string name;
    std::function<void(const std::filesystem::path&)> make;
};

// remove_all clears the path first, since it also removes a folder left by the case before. Both
// ticks on a fresh Inbox must give nothing, and the FIFO case only finishes if TakeNext does not
// wait for a writer.
void expectLeftAloneAndNotSpoken(const std::filesystem::path& file, const std::vector<UnusableInbox>& cases) {
    for (const UnusableInbox& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(file);
        c.make(file);
        Inbox inbox(file);
        EXPECT_EQ(inbox.TakeNext(), std::nullopt);
        EXPECT_EQ(inbox.TakeNext(), std::nullopt);
    }
}

TEST_F(InboxFileTest, WhatCannotBeReadIsLeftAloneAndNotSpoken) {
    expectLeftAloneAndNotSpoken(
        file,
        {
            {"a folder", [](const auto& path) { std::filesystem::create_directory(path); }},
            {"a FIFO without a writer", [](const auto& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
        });
}

// Root reads and writes every file: an ordinary user, who may write into the folder, tries these.
TEST_F(InboxFileTest, WhatWeMayNotReadOrEmptyIsLeftAloneAndNotSpoken) {
    // The first mode denies reading. The second allows reading but not writing, so the file cannot
    // be emptied. The folder is opened to everyone, so the ordinary user could even replace the
    // file. Both ticks must still give nothing, which the child reports as exit code 0.
    for (const auto& [name, mode] :
         {std::pair{"a file we may not read", std::filesystem::perms::none},
          std::pair{"a file we may read but not empty",
                    std::filesystem::perms::owner_read | std::filesystem::perms::others_read}}) {
        SCOPED_TRACE(name);
        std::ofstream(file, std::ios::trunc) << "\"secret\"\n";
        std::filesystem::permissions(file, mode);
        std::filesystem::permissions(folder, std::filesystem::perms::all);
        EXPECT_EQ(quorp::testing::RunAsOrdinaryUser([&] {
                      Inbox inbox(file);
                      return !inbox.TakeNext() && !inbox.TakeNext() ? 0 : 1;
                  }),
                  0);
        // Owner permissions come back so this process can check that the bytes are unchanged. The
        // file is then removed so the next case starts with none.
        std::filesystem::permissions(file, std::filesystem::perms::owner_all);
        EXPECT_EQ(content(), "\"secret\"\n");
        std::filesystem::remove(file);
    }
}

// A symbolic link in the inbox's place points at a file that is not the inbox: that file is neither read
// nor cut nor written, and nothing is created where a dangling link points. A link is reported once
// however often it is looked at, and again when it comes back after the inbox was gone.
TEST_F(InboxFileTest, ASymbolicLinkInTheInboxsPlaceIsLeftAloneAndReportedOnce) {
    // target holds another file's content; missing never exists, so a link to it dangles.
    const auto target = folder / "someone-elses.txt";
    const auto missing = folder / "missing.txt";
    const std::string precious = "\"first line of another file\"\nsecond line\n";
    std::ofstream(target, std::ios::binary) << precious;
    std::vector<std::string> reports;
    Inbox inbox(file);
    inbox.setReporter([&](const std::string& line) { reports.push_back(line); });

    std::size_t links = 0;
    // Rounds go to target, to missing, then to target again. Removing the link and ticking once
    // with nothing at the path makes each new link a fresh appearance, so the reports grow by
    // exactly one per round.
    for (const auto& pointsTo : {target, missing, target}) {
        SCOPED_TRACE(pointsTo);
        std::filesystem::remove(file);
        EXPECT_EQ(inbox.TakeNext(), std::nullopt);
        std::filesystem::create_symlink(pointsTo, file);
        ++links;
        // Five ticks at the same link must add no second report.
        for (int tick = 0; tick < 5; ++tick)
            EXPECT_EQ(inbox.TakeNext(), std::nullopt);
        // AppendToInbox refuses to write through the link and leaves the link itself in place.
        EXPECT_EQ(AppendToInbox(file, "through the link"), InboxAppendResult::Link);
        EXPECT_TRUE(std::filesystem::is_symlink(file));
        ASSERT_EQ(reports.size(), links);
        EXPECT_NE(reports.back().find(file.string()), std::string::npos) << reports.back();
        EXPECT_NE(reports.back().find("symbolic link"), std::string::npos) << reports.back();
    }
    std::ifstream in(target, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), precious);
    // symlink_status looks at the path itself, so even a dangling link created at missing would
    // count as existing.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(missing)));

    // A regular file in its place is read as usual.
    std::filesystem::remove(file);
    // After the links, a plain file at the same path is read by the same Inbox, with no new
    // report.
    write("\"Hello\"\n");
    EXPECT_EQ(inbox.TakeNext(), "Hello");
    EXPECT_EQ(reports.size(), links);
}

// A file with another name as well (a notes file hard-linked as the inbox), another user's file and a pipe
// are not the inbox: neither read, nor emptied, nor written to, and each is reported once while it stays.
TEST_F(InboxFileTest, AHardLinkAnotherUsersFileOrAPipeInTheInboxsPlaceIsLeftAloneAndReportedOnce) {
    // notes is a separate file whose bytes must survive every case. Each case puts a different
    // thing that is not the inbox at the inbox's path.
    const auto notes = folder / "notes.txt";
    const std::string precious = "\"first line of my notes\"\nsecond line\n";
    struct Case {
        const char* name;
        std::function<void()> make;
        const char* reported;
        InboxAppendResult appending;
    };
    const bool root = ::geteuid() == 0; // only root can give a file to another user
    // The hard link shares the inode of notes, so that file has two names. The pipe is refused
    // with Failed, not with a result of its own.
    std::vector<Case> cases{
        {"a hard link", [&] { std::filesystem::create_hard_link(notes, file); }, "hard link",
         InboxAppendResult::HardLink},
        {"a pipe", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }, "not a regular file",
         InboxAppendResult::Failed},
    };
    // This case is a copy of notes handed to a different owner by chown, which only root may do.
    if (root)
        cases.push_back({"another user's file",
                         [&] {
                             std::filesystem::copy_file(notes, file);
                             ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
                         },
                         "another user", InboxAppendResult::NotOwned});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // notes is rewritten for each case, so an earlier case cannot hide a change made by a
        // later one.
        std::ofstream(notes, std::ios::binary | std::ios::trunc) << precious;
        std::vector<std::string> reports;
        Inbox inbox(file);
        inbox.setReporter([&](const std::string& line) { reports.push_back(line); });
        std::filesystem::remove(file);
        c.make();
        for (int tick = 0; tick < 5; ++tick)
            EXPECT_EQ(inbox.TakeNext(), std::nullopt);
        EXPECT_EQ(AppendToInbox(file, "more"), c.appending);
        // Five ticks and one refused append still produce exactly one report, and it names the
        // path and the reason.
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_NE(reports[0].find(file.string()), std::string::npos) << reports[0];
        EXPECT_NE(reports[0].find(c.reported), std::string::npos) << reports[0];
        std::ifstream in(notes, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), precious);
        // The pipe is not read back, because opening a FIFO for reading with no writer waits for
        // one.
        if (std::string(c.name) != "a pipe") {
            EXPECT_EQ(content(), precious);
        }

        // Gone and back: reported again.
        std::filesystem::remove(file);
        // One tick with nothing at the path ends the first appearance. Making the object again
        // then counts as new and adds the second report.
        EXPECT_EQ(inbox.TakeNext(), std::nullopt);
        c.make();
        EXPECT_EQ(inbox.TakeNext(), std::nullopt);
        EXPECT_EQ(reports.size(), 2u);
        std::filesystem::remove(file);
    }
}

// The callback given to Inbox appends one late text without the lock, only on its first call;
// going by the test's name, it runs after the inbox has read the file. The late text must survive
// the cut: it comes out on a later tick, even behind dropped unquoted lines, and the file ends
// empty.
TEST_F(InboxFileTest, TextAppendedAfterTheReadingIsKeptForTheNextTick) {
    struct Case {
        std::string content;
        std::string late;
        std::vector<std::string> spoken;
    };
    for (const Case& c : {
             Case{"\"first\"\n", "\"late\"\n", {"first", "late"}},
             Case{"first, dropped\ndropped too\n", "late, from another program\n", {"first", "late"}},
             Case{"\"first\"\n\"second\"\n", "\"late\"\n", {"first", "second", "late"}},
         }) {
        SCOPED_TRACE(c.content);
        write(c.content);
        bool appended = false;
        Inbox inbox(file, [&] {
            // std::exchange returns the old value and stores true, so only the first call appends.
            if (!std::exchange(appended, true)) appendUnlocked(c.late);
        });
        EXPECT_EQ(drain(inbox), c.spoken);
        EXPECT_EQ(content(), "");
    }
}

// Three threads append 150 texts each through AppendToInbox while this thread polls. Texts from
// one writer must arrive in the order that writer sent them, though writers may interleave.
TEST_F(InboxFileTest, QuickAppendsFromSeveralWritersAreAllSpokenInTheirOrder) {
    constexpr int Writers = 3;
    constexpr int Texts = 150;
    std::vector<std::thread> writers;
    for (int w = 0; w < Writers; ++w)
        writers.emplace_back([this, w] {
            for (int i = 0; i < Texts; ++i)
                EXPECT_EQ(AppendToInbox(file, "writer " + std::to_string(w) + ", text " + std::to_string(i)),
                          InboxAppendResult::Appended);
        });

    Inbox inbox(file);
    std::vector<int> next(Writers, 0);
    int received = 0;
    // The ten-second deadline stops the loop if a text never arrives; the count checked after the
    // joins then shows the loss.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (received < Writers * Texts && std::chrono::steady_clock::now() < deadline) {
        const auto text = inbox.TakeNext();
        if (!text) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        int w = -1;
        int i = -1;
        // Every text must parse back into its writer and index, and the index must be the next one
        // expected from that writer.
        ASSERT_EQ(std::sscanf(text->c_str(), "writer %d, text %d", &w, &i), 2) << *text;
        ASSERT_TRUE(w >= 0 && w < Writers);
        EXPECT_EQ(i, next[w]) << "writer " << w;
        next[w] = i + 1;
        ++received;
    }
    for (auto& writer : writers)
        writer.join();
    EXPECT_EQ(received, Writers * Texts);
    // Once every writer has joined and every text has arrived, nothing is left and the file is
    // empty.
    EXPECT_EQ(inbox.TakeNext(), std::nullopt);
    EXPECT_EQ(content(), "");
}

TEST_F(InboxFileTest, AHugeOrBinaryFileIsReadOnlyInItsFirstPartAndEmptied) {
    // A fixed seed makes the 8 MiB of bytes the same on every run. About one byte in seven is
    // forced to NUL.
    std::mt19937 random(7);
    std::string binary(8 * 1024 * 1024, '\0');
    for (char& byte : binary)
        byte = static_cast<char>(random() % 7 == 0 ? 0 : random());
    binary[0] = 'B'; // a first item that is not empty
    // One unquoted item 100 bytes longer than InboxReadLimit, followed by a quoted line that would
    // otherwise stay queued.
    std::string unquotedOverLimit = std::string(InboxReadLimit + 100, 'a') + "\n\"queued\"\n";
    std::string longQueue;
    // Records of 1000 letters, each 1003 bytes with quotes and line end, are added until the queue
    // is more than 2000 bytes over InboxKeepLimit.
    while (longQueue.size() <= InboxKeepLimit + 2000)
        longQueue += FormatInboxRecord(std::string(1000, 'q'));

    struct Case {
        std::string name;
        std::string content;
        std::size_t firstSize; // size of the first text spoken
        std::size_t texts;     // how many texts come out in all
    };
    // Each case gives exactly one text and ends with an empty file. The queued line behind the
    // overlong item, and the queue over the keep limit, are dropped, not kept. A firstSize of 0
    // leaves the length unchecked, as for the random bytes.
    for (const Case& c : {
             Case{"8 MiB of random bytes", binary, 0, 1},
             Case{"a first line, then 8 MiB", "Hello\n" + binary, 5, 1},
             Case{"an unquoted item longer than the window", unquotedOverLimit, InboxReadLimit, 1},
             Case{"a queue longer than the keep limit", longQueue, 1000, 1},
         }) {
        SCOPED_TRACE(c.name);
        write(c.content);
        Inbox inbox(file);
        const auto texts = drain(inbox);
        ASSERT_EQ(texts.size(), c.texts);
        if (c.firstSize) {
            EXPECT_EQ(texts[0].size(), c.firstSize);
        }
        // Whatever the input, the first text fits within InboxReadLimit and holds no NUL.
        EXPECT_LE(texts[0].size(), InboxReadLimit);
        EXPECT_EQ(texts[0].find('\0'), std::string::npos);
        EXPECT_EQ(std::filesystem::file_size(file), 0u);
    }
}

TEST_F(InboxFileTest, AppendingWritesOneRecordALineAndRefusesWhatTheReaderCouldNotTake) {
    // Inner double quotes become single quotes in the record, the same change FormatInboxRecord
    // makes.
    EXPECT_EQ(AppendToInbox(file, "He said \"hi\", then left"), InboxAppendResult::Appended);
    EXPECT_EQ(content(), "\"He said 'hi', then left\"\n");

    write("Hello from another program"); // no line end at its end
    // A last line without a line end gets one before the record, so the record starts a line of
    // its own.
    EXPECT_EQ(AppendToInbox(file, "next"), InboxAppendResult::Appended);
    EXPECT_EQ(content(), "Hello from another program\n\"next\"\n");

    // A text over InboxTextLimit is refused as TooLong. A record that would push the file past
    // InboxKeepLimit is refused as Full, and the file keeps its size: here 10 bytes remain, and
    // the record for does not fit takes 15.
    EXPECT_EQ(AppendToInbox(file, std::string(InboxTextLimit + 1, 'x')), InboxAppendResult::TooLong);
    write(std::string(InboxKeepLimit - 10, 'x'));
    EXPECT_EQ(AppendToInbox(file, "does not fit"), InboxAppendResult::Full);
    EXPECT_EQ(std::filesystem::file_size(file), InboxKeepLimit - 10);

    // The longest text still comes out whole, also behind a line that had no line end.
    write("x");
    // The longest allowed text, written after a line with no line end, must still come out whole,
    // followed by the next text.
    const std::string longest(InboxTextLimit, 'L');
    EXPECT_EQ(AppendToInbox(file, longest), InboxAppendResult::Appended);
    EXPECT_EQ(AppendToInbox(file, "after it"), InboxAppendResult::Appended);
    Inbox inbox(file);
    EXPECT_EQ(drain(inbox), (std::vector<std::string>{"x", longest, "after it"}));
}

// An exclusive flock on another descriptor makes the append wait at most the given 50 ms and
// return Busy with the file untouched. Once the holder closes, the same call goes in.
TEST_F(InboxFileTest, AppendingWaitsForTheLockOnlyAsLongAsAllowed) {
    // Writing nothing still creates the file, so it can be opened and locked.
    write("");
    const int holder = ::open(file.c_str(), O_RDONLY);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    EXPECT_EQ(AppendToInbox(file, "waits", std::chrono::milliseconds(50)), InboxAppendResult::Busy);
    EXPECT_EQ(content(), "");
    ::close(holder);
    EXPECT_EQ(AppendToInbox(file, "goes in", std::chrono::milliseconds(50)), InboxAppendResult::Appended);
}

} // namespace
} // namespace quorp::core
