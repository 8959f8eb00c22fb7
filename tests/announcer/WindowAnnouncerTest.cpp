// The window announcer's passes against a fake desktop, with the title list in a temporary folder.
#include "announcer/WindowAnnouncer.h"
#include "platform/posix/AtomicFile.h"
#include "tests/support/FakeWindowTitles.h"
#include "tests/support/OrdinaryUser.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace quorp::announcer {
namespace {

namespace fs = std::filesystem;

// Fixture that wires one WindowAnnouncer to a fake desktop, a list file in a temporary folder, a
// start-up flag and a callback that collects what is spoken. The members are declared in the order
// their initialisers need: listFile uses folder, and announcer uses all the others.
class WindowAnnouncerTest : public ::testing::Test {
protected:
    void writeList(const std::string& bytes) {
        // Binary mode and truncation leave exactly these bytes on disk, including every "\r\n", so
        // no earlier content is left behind.
        std::ofstream out(listFile, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    // Gives "<missing>" when the read returns no value, so a file that is gone can be compared
    // like any other content.
    std::string readList() { return platform::readFileBytes(listFile).value_or("<missing>"); }
    // One pass; returns what it spoke.
    std::vector<std::string> pass() {
        // Clearing first makes the return value hold only what this pass spoke, not text from
        // setup or earlier passes.
        spoken.clear();
        announcer.CheckWindows();
        return spoken;
    }

    quorp::testing::TempFolder folder;
    fs::path listFile = folder.file(WindowListFileName);
    quorp::testing::FakeWindowTitles desktop;
    bool startupRunning = false;
    std::vector<std::string> spoken;
    // Tests change desktop and startupRunning after construction and expect later passes to see
    // those changes.
    WindowAnnouncer announcer{
        {listFile, desktop, startupRunning, [this](const std::string& text) { spoken.push_back(text); }}};
};

using Spoken = std::vector<std::string>;

TEST_F(WindowAnnouncerTest, AMissingListIsWrittenWithTheDefaultsAndTheNextPassReadsIt) {
    desktop.open("Control Panel");
    startupRunning = true;
    // A missing list makes this pass write the defaults and speak nothing, even though a listed
    // window is open.
    EXPECT_EQ(pass(), Spoken{});
    EXPECT_TRUE(startupRunning) << "the failed pass leaves the flag alone";
    const std::string written = readList();
    // rfind with position 0 can only match at the start, so this checks that the file begins with
    // the first three default lines.
    EXPECT_EQ(written.rfind("\"My Computer\"\r\n\"My Documents\"\r\n\"Control Panel\"\r\n", 0), 0u);
    // The last 23 bytes are the closing line: 19 letters and blanks in the title, plus 2 quotes
    // and the 2-byte CR LF.
    EXPECT_EQ(written.substr(written.size() - 23), "\"Add Hardware Wizard\"\r\n");
    // 35 line ends, one per title, which matches the 35 titles loaded on the next pass.
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 35);

    // This pass reads the file written by the last one; with the flag set, the open Control Panel
    // is marked seen without being spoken, and the flag is cleared.
    EXPECT_EQ(pass(), Spoken{}) << "windows open at start-up are only marked";
    EXPECT_FALSE(startupRunning);
    EXPECT_EQ(announcer.WindowTitles().size(), 35u);
    EXPECT_EQ(announcer.WindowTitles()[34], "Add Hardware Wizard");
    // Index 2 is Control Panel, the third default line.
    EXPECT_TRUE(announcer.WindowSeen()[2]);
    EXPECT_EQ(pass(), Spoken{});
}

TEST_F(WindowAnnouncerTest, AnnouncedOnceWhileOpenAndAgainAfterItHasGone) {
    writeList(DefaultWindowListText());
    // A first pass with no window open arms every slot, so the next opening counts as new.
    EXPECT_EQ(pass(), Spoken{});
    desktop.open("Control Panel");
    EXPECT_EQ(pass(), Spoken{"Control Panel"});
    EXPECT_EQ(pass(), Spoken{});
    EXPECT_EQ(pass(), Spoken{});
    desktop.close("Control Panel");
    // Closing clears the slot's seen mark, which is what lets a reopening be spoken again.
    EXPECT_EQ(pass(), Spoken{});
    EXPECT_FALSE(announcer.WindowSeen()[2]);
    desktop.open("Control Panel");
    EXPECT_EQ(pass(), Spoken{"Control Panel"});
}

TEST_F(WindowAnnouncerTest, WindowsOpenBeforeTheFirstPassAreAnnouncedUnlessStartUpIsRunning) {
    writeList(DefaultWindowListText());
    desktop.open("Run");
    desktop.open("Fonts");
    // Fonts comes before Run in the default list, so the spoken order follows the list, not the
    // order the windows were opened in.
    EXPECT_EQ(pass(), (Spoken{"Fonts", "Run"})) << "in list order, in one pass";
}

TEST_F(WindowAnnouncerTest, TitlesMatchWholeAndWithoutRegardToCase) {
    // The final "" gives an empty title, which the last case shows matches nothing, not even a
    // window with an empty title.
    writeList("\"My Computer\"\r\n\"Control Panel\"\r\n\"Écran Ärger\"\r\n\"Свойства\"\r\n\"\"\r\n");
    struct Case {
        const char* window;
        Spoken expected;
    };
    const Case cases[] = {
        {"control panel", {"Control Panel"}}, // announced as the list spells it
        {"CONTROL PANEL", {"Control Panel"}},
        {"My Computer - Explorer", {}}, // not the whole title
        {"My Compute", {}},
        {" My Computer", {}},
        {"écran ärger", {"Écran Ärger"}}, // letters beyond ASCII fold too
        {"свойства", {"Свойства"}},
        {"", {}}, // an empty list entry names no window
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        // Closing everything and running a pass re-arms all slots, so each case starts with
        // nothing seen.
        desktop.closeAll();
        pass();
        desktop.open(c.window);
        EXPECT_EQ(pass(), c.expected);
    }
}

TEST_F(WindowAnnouncerTest, OnlyTheFirst256TitlesAreWatched) {
    std::string list;
    // 300 quoted titles, of which only "Window 1" to "Window 256" are loaded; 257 and 300 are
    // never matched.
    for (int i = 1; i <= 300; ++i)
        list += "\"Window " + std::to_string(i) + "\"\r\n";
    writeList(list);
    desktop.open("Window 256");
    desktop.open("Window 257");
    desktop.open("Window 300");
    EXPECT_EQ(pass(), Spoken{"Window 256"});
    EXPECT_EQ(announcer.WindowTitles().size(), 256u);
}

TEST_F(WindowAnnouncerTest, AMovedTitleMovesToAnotherSlotAndMayBeSpokenAgain) {
    writeList("\"Fonts\"\r\n\"Run\"\r\n");
    desktop.open("Run");
    EXPECT_EQ(pass(), Spoken{"Run"});
    // Seen marks stay with the slot index, not the title: Run moves into the first slot, which had
    // not seen it, and Fonts takes the second slot.
    writeList("\"Run\"\r\n\"Fonts\"\r\n");
    EXPECT_EQ(pass(), Spoken{"Run"}) << "slot 1 had not seen it";
    // The second slot now holds Fonts, which is closed, so its mark is cleared.
    EXPECT_FALSE(announcer.WindowSeen()[1]);
    EXPECT_EQ(pass(), Spoken{});
}

TEST_F(WindowAnnouncerTest, AnEditTakesEffectOnTheNextPass) {
    writeList("\"Fonts\"\r\n");
    desktop.open("Terminal");
    EXPECT_EQ(pass(), Spoken{});
    writeList("\"Fonts\"\r\n\"Terminal\"\r\n");
    // With no change hint, the list is read again on every pass, so the added title counts at once
    // and the already open window is spoken.
    EXPECT_EQ(pass(), Spoken{"Terminal"});
}

TEST_F(WindowAnnouncerTest, ADeletedListIsWrittenBackOnTheNextPass) {
    // The one-line list and the default list put Fonts in different slots, which decides whether
    // the rewritten defaults treat it as already seen.
    for (const std::string& before : {std::string("\"Fonts\"\r\n"), DefaultWindowListText()}) {
        SCOPED_TRACE(before);
        writeList(before);
        desktop.closeAll();
        pass();
        desktop.open("Fonts");
        EXPECT_EQ(pass(), Spoken{"Fonts"});
        fs::remove(listFile);
        desktop.close("Fonts");
        desktop.open("Fonts");
        // The pass that finds the list gone only writes the defaults back, so the reopened Fonts
        // is not spoken yet.
        EXPECT_EQ(pass(), Spoken{});
        EXPECT_EQ(readList(), DefaultWindowListText());
        // Its slot in the default list saw it last time only when that list was the one deleted.
        EXPECT_EQ(pass(), before == DefaultWindowListText() ? Spoken{} : Spoken{"Fonts"});
        desktop.close("Fonts");
        // A pass with Fonts closed clears its mark in the default list, so the next opening is
        // spoken in either case.
        pass();
        desktop.open("Fonts");
        EXPECT_EQ(pass(), Spoken{"Fonts"});
    }
}

// Where the desktop reports changes to the file, a list read whole is kept until it changes: an idle
// program reads nothing, and an edit or a deletion takes effect on the pass after it is reported.
TEST_F(WindowAnnouncerTest, AnUnchangedListIsNotReadAgainButLookedAtEveryFewSeconds) {
    // Reports one change and then none until the test sets changed again; it starts true so that
    // the first pass reads the list.
    struct Hint : platform::FileChangeHint {
        bool changed = true;
        bool mayHaveChanged() override { return std::exchange(changed, false); }
    } hint;
    WindowAnnouncer watching{{listFile, desktop, startupRunning,
                              [this](const std::string& text) { spoken.push_back(text); }, &hint}};
    writeList("\"Calculator\"\r\n");
    desktop.open("Control Panel");
    // Reads the one-title list, which does not name the open Control Panel.
    watching.CheckWindows();
    writeList("\"Control Panel\"\r\n"); // not reported
    // Together with the pass above, this makes ListSafetyLookPasses passes in all, none of which
    // reads the unreported edit.
    for (int passes = 1; passes < ListSafetyLookPasses; ++passes)
        watching.CheckWindows();
    EXPECT_EQ(spoken, Spoken{});
    watching.CheckWindows(); // the safety look
    EXPECT_EQ(spoken, Spoken{"Control Panel"});

    fs::remove(listFile);
    hint.changed = true;
    watching.CheckWindows();
    // Reporting the deletion is enough for the next pass to notice the file is gone and write the
    // defaults.
    EXPECT_NE(readList(), "<missing>") << "a deleted list is written back once the deletion is reported";
}

TEST_F(WindowAnnouncerTest, AListThatIsNoTitleListIsReplacedByTheDefaults) {
    // 10 MiB of one character on a single line.
    const std::string longLine(10 * 1024 * 1024, 'x');
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"binary bytes", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe", 18)},
        {"a 10 MB line", "\"Fonts\"\r\n" + longLine + "\r\n"},
        {"a quote never closed", "\"Fonts\"\r\n\"Run\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeList(c.bytes);
        desktop.closeAll();
        desktop.open("Fonts");
        startupRunning = true;
        // An unusable list is handled like a missing one: nothing is spoken, the flag is left set,
        // and the defaults take its place.
        EXPECT_EQ(pass(), Spoken{});
        EXPECT_TRUE(startupRunning);
        EXPECT_EQ(readList(), DefaultWindowListText());
        // What the user wrote is kept beside it.
        EXPECT_EQ(platform::readFileBytes(WindowAnnouncer::OldListFile(listFile)), c.bytes);
        // The next pass reads the defaults it just wrote, and like any pass that reads a list, it
        // clears the start-up flag.
        pass();
        EXPECT_FALSE(startupRunning);
    }
}

TEST_F(WindowAnnouncerTest, AListThatCannotBeCopiedAsideIsNotReplaced) {
    writeList("\"Fonts\"\r\n\"Run\r\n");
    fs::create_directory(WindowAnnouncer::OldListFile(listFile)); // a folder where the copy would go
    // When the copy aside fails, the unreadable list is not overwritten, so what the user wrote is
    // never lost.
    EXPECT_EQ(pass(), Spoken{});
    EXPECT_EQ(readList(), "\"Fonts\"\r\n\"Run\r\n");
}

// Something at the list's place that cannot be read is the user's to mend: it is left exactly as it is, on
// every pass, and no pass waits on it.
TEST_F(WindowAnnouncerTest, AListThatIsThereButCannotBeReadIsNeverReplaced) {
    struct Case {
        const char* what;
        std::function<void()> make;
        // Each case runs the same checks, and only this one needs a separate process.
        bool needsOrdinaryUser; // root reads files without read permission
    };
    const Case cases[] = {
        {"a pipe", [&] { ASSERT_EQ(::mkfifo(listFile.c_str(), 0644), 0); }, false},
        {"a folder", [&] { fs::create_directory(listFile); }, false},
        {"a link that leads nowhere", [&] { fs::create_symlink(folder.file("nowhere"), listFile); }, false},
        {"a file without read permission",
         [&] {
             writeList("\"Fonts\"\r\n");
             fs::permissions(folder.path(), fs::perms::all); // the ordinary user may write the folder
             // Write bits without any read bit: the file is there but cannot be opened for
             // reading.
             fs::permissions(listFile, fs::perms::owner_write | fs::perms::others_write);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears whatever the last case left at the list's path (file, fifo, empty folder or link)
        // before the next one is made.
        fs::remove(listFile);
        c.make();
        // lstat describes the object itself, so the dangling link is recorded as a link and not
        // followed.
        struct stat before {};
        ASSERT_EQ(::lstat(listFile.c_str(), &before), 0);
        // All checks are folded into one number, 0 for success, so the same callable can report
        // back from RunAsOrdinaryUser.
        auto passes = [&] {
            // A separate flag that stays true shows that no pass read a list.
            bool flag = true;
            WindowAnnouncer watcher({listFile, desktop, flag, [](const std::string&) {}});
            for (int i = 0; i < 3; ++i)
                watcher.CheckWindows();
            struct stat after {};
            // The same inode, mode and modification time mean the object was neither replaced,
            // retyped nor rewritten.
            const bool same = ::lstat(listFile.c_str(), &after) == 0 && after.st_ino == before.st_ino &&
                              after.st_mode == before.st_mode && after.st_mtime == before.st_mtime;
            return same && flag && watcher.WindowTitles().empty() ? 0 : 1;
        };
        if (c.needsOrdinaryUser) {
            EXPECT_EQ(quorp::testing::RunAsOrdinaryUser(passes), 0);
        } else {
            EXPECT_EQ(passes(), 0);
        }
        EXPECT_FALSE(fs::exists(WindowAnnouncer::OldListFile(listFile)));
        // No pass wrote through the dangling link, so its target was never created.
        EXPECT_FALSE(fs::exists(folder.file("nowhere")));
    }
}

// The defaults get the permissions of any new file, not those of the file they replace.
TEST_F(WindowAnnouncerTest, TheDefaultsAreWrittenWithTheUmask) {
    // A umask of 027 keeps group write and every others bit off new files; the previous mask is
    // restored at the end.
    const mode_t umask = ::umask(027);
    writeList("\"Run\r\n");
    // The bad file grants others write access, and the defaults must not inherit it: 0666 masked
    // by 027 gives 0640, which is owner read/write and group read.
    fs::permissions(listFile, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_write);
    pass();
    EXPECT_EQ(readList(), DefaultWindowListText());
    EXPECT_EQ(fs::status(listFile).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ::umask(umask);
}

TEST_F(WindowAnnouncerTest, WhatFollowsThe256thTitleIsIgnoredEvenWhenItIsHuge) {
    std::string list;
    for (int i = 1; i <= 256; ++i)
        list += "Window " + std::to_string(i) + "\r\n";
    // 3 MiB of zero bytes; a zero byte inside a field makes a list invalid, but here every byte
    // comes after the 256th title.
    list += std::string(3 * 1024 * 1024, '\0');
    writeList(list);
    desktop.open("window 7");
    EXPECT_EQ(pass(), Spoken{"Window 7"});
    // The file counted as a valid list, so it was not replaced.
    EXPECT_NE(readList(), DefaultWindowListText());
}

TEST_F(WindowAnnouncerTest, AnUnwritableFolderIsTriedAgainOnEveryPass) {
    const fs::path missingFolder = folder.path() / "gone";
    quorp::testing::FakeWindowTitles windows;
    bool flag = true;
    // The folder for the list does not exist, so writing the defaults fails on this pass.
    WindowAnnouncer lost({missingFolder / WindowListFileName, windows, flag, [](const std::string&) {}});
    lost.CheckWindows();
    EXPECT_FALSE(fs::exists(missingFolder / WindowListFileName));
    fs::create_directories(missingFolder);
    // Nothing waits between tries: the pass after the folder appears writes the defaults.
    lost.CheckWindows();
    EXPECT_EQ(platform::readFileBytes(missingFolder / WindowListFileName), DefaultWindowListText());
    // Neither pass read a list, so the flag is left untouched.
    EXPECT_TRUE(flag);
}

TEST_F(WindowAnnouncerTest, WithoutADesktopNothingIsFoundAndTheSlotsAreReArmed) {
    writeList("\"Fonts\"\r\n");
    desktop.open("Fonts");
    EXPECT_EQ(pass(), Spoken{"Fonts"});
    desktop.available = false;
    // With no desktop available, no window is found, so every slot loses its seen mark and Fonts
    // will be spoken again once the desktop returns.
    EXPECT_EQ(pass(), Spoken{});
    EXPECT_FALSE(announcer.WindowSeen()[0]);
    // Losing the desktop does not touch the list file.
    EXPECT_EQ(readList(), "\"Fonts\"\r\n");
}

TEST(WindowListTest, FieldsAreReadAsTheListFormatSays) {
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> titles;
    };
    const Case cases[] = {
        {"quoted, commas kept", "\"Printers, Faxes\"\r\n\"Run\"\r\n", {"Printers, Faxes", "Run"}},
        {"quoted, blanks kept", "\"  Run  \"\r\n", {"  Run  "}},
        {"unquoted, blanks trimmed", "  Run  \r\n\tFonts \r\n", {"Run", "Fonts"}},
        {"commas separate", "Run, Fonts,\"My Computer\"", {"Run", "Fonts", "My Computer"}},
        {"text after a closing quote dropped", "\"Run\" later,Fonts\n", {"Run", "Fonts"}},
        {"line ends LF, CR, CR LF", "a\nb\rc\r\nd", {"a", "b", "c", "d"}},
        {"an empty line is an empty field", "a\r\n\r\nb\r\n", {"a", "", "b"}},
        {"a trailing comma gives an empty field", "a,\r\n", {"a", ""}},
        {"an empty file", "", {}},
        {"Windows-1252", "\"Caf\xe9 \x80\"\r\n", {"Caf\xc3\xa9 \xe2\x82\xac"}},
        {"UTF-8 kept", "\"Caf\xc3\xa9\"\r\n", {"Caf\xc3\xa9"}},
        {"one Windows-1252 title makes the whole file so",
         "\"Caf\xc3\xa9\"\r\n\"Caf\xe9\"\r\n",
         {"Caf\xc3\x83\xc2\xa9", "Caf\xc3\xa9"}},
        {"a byte order mark dropped", "\xef\xbb\xbf\"Run\"\r\n", {"Run"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto titles = ReadWindowList(c.bytes);
        ASSERT_TRUE(titles.has_value());
        EXPECT_EQ(*titles, c.titles);
    }
    // The length 6 is given explicitly because the literal holds a zero byte, and that byte inside
    // a field rejects the whole list.
    EXPECT_FALSE(ReadWindowList(std::string("Ru\0n\r\n", 6)).has_value());
    EXPECT_FALSE(ReadWindowList("\"Run", false).has_value());
    // With the second argument true, a last field with no line end after it is rejected, although
    // the same shape is accepted without it, as the "commas separate" case shows.
    EXPECT_FALSE(ReadWindowList("Run\r\nFon", true).has_value()) << "a field cut off by the size limit";
}

} // namespace
} // namespace quorp::announcer
