// The tray menu of the main window under Qt's offscreen platform: its entries, what each one is connected to,
// and the Security switches that turn entries off.
#include "core/qt/TrayMenuEntries.h"
#include "core/qt/frmQuorpMain.h"

#include <QAction>
#include <QApplication>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace quorp::core {
namespace {

// Each test gets a fresh ProgramState and a main window built on it, while one QApplication is
// shared by the whole suite.
class TrayMenuTest : public ::testing::Test {
protected:
    // Creates the QApplication once, before any fixture builds a window, since Qt widgets need
    // one. argc and argv are static because QApplication keeps referring to them after
    // construction. The null check keeps a second instance from being made if one already exists
    // in the process.
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "tray_menu_test";
        static char* argv[] = {name, nullptr};
        if (QApplication::instance() == nullptr) app_ = new QApplication(argc, argv);
    }
    // Finds a menu action by its object name among the popup menu's children. A missing name
    // records a failure that names the entry but still returns null, so a caller that needs the
    // action asserts on it, as EveryEntryRunsItsOwnHandler does.
    QAction* entry(const char* objectName) {
        auto* found = window.popupMenu()->findChild<QAction*>(QString::fromLatin1(objectName));
        EXPECT_NE(found, nullptr) << objectName;
        return found;
    }

    // Set at most once and shared by every test of the suite.
    static inline QApplication* app_ = nullptr;
    ProgramState mod;
    // Declared after mod so that mod is constructed first and destroyed after the window that is
    // given it.
    frmQuorpMain window{mod};
};

// The object names are what screen readers and the end-to-end tests find the entries by.
struct EntryCase {
    MenuEntry entry;
    const char* objectName;
    const char* caption;
};
// One row per menu entry, the separator left out. The handler and switch tests walk this table in
// this order, so the expected lists of disabled names below follow it.
constexpr EntryCase Entries[] = {
    {MenuEntry::About, "mnuAbout", "&About"},
    {MenuEntry::Weather, "mnuWeather", "Get Weather!"},
    {MenuEntry::ControlPanel, "mPopSysPanel", "&Control Panel"},
    {MenuEntry::Phrases, "mnuphrases", "Quorp &Phrases"},
    {MenuEntry::ReadClipboard, "mnureadclip", "&Read Clipboard Contents"},
    {MenuEntry::SayIt, "mnusayit", "&Say it!"},
    {MenuEntry::Psychic, "mnupsyquorp", "&The Psychic Quorp!"},
    {MenuEntry::Games, "mnuGames", "&Zudu Rozo!"},
    {MenuEntry::CheckForUpdates, "mnuupdchk", "Check for Updates"},
    {MenuEntry::QuietHour, "mnuQuietHour", "Quiet for an &hour"},
    {MenuEntry::Exit, "mPopSysExit", "E&xit"},
};

// Every handler is installed before any entry is triggered, so an action wired to another entry's
// handler shows up as the wrong name in ran. Clearing ran each round makes a trigger that ran two
// handlers fail as well.
TEST_F(TrayMenuTest, EveryEntryRunsItsOwnHandler) {
    std::vector<std::string> ran;
    for (const EntryCase& c : Entries)
        window.setMenuHandler(c.entry, [&ran, name = std::string(c.objectName)] { ran.push_back(name); });
    for (const EntryCase& c : Entries) {
        ran.clear();
        QAction* action = entry(c.objectName);
        ASSERT_NE(action, nullptr);
        // The caption is compared as stored, & mnemonic marks included.
        EXPECT_EQ(action->text().toStdString(), c.caption);
        action->trigger();
        EXPECT_EQ(ran, std::vector<std::string>{c.objectName});
    }
}

// The separator has no entry name, so it is written as "-". That pins its place between the update
// check and the quiet hour, and the last check finds it by its own object name, mpopsyssep1.
TEST_F(TrayMenuTest, EntriesStandInOrderWithTheSeparatorBeforeTheQuietHour) {
    std::vector<std::string> names;
    for (const QAction* action : window.popupMenu()->actions())
        names.push_back(action->isSeparator() ? "-" : action->objectName().toStdString());
    EXPECT_EQ(names, (std::vector<std::string>{"mnuAbout", "mnuWeather", "mPopSysPanel", "mnuphrases",
                                               "mnureadclip", "mnusayit", "mnupsyquorp", "mnuGames",
                                               "mnuupdchk", "-", "mnuQuietHour", "mPopSysExit"}));
    EXPECT_EQ(entry("mpopsyssep1")->isSeparator(), true);
}

// A second handler for the same entry replaces the first instead of being added to it: one trigger
// leaves first at 0 and second at 1.
TEST_F(TrayMenuTest, AHandlerSetAgainReplacesTheFirst) {
    int first = 0, second = 0;
    window.setMenuHandler(MenuEntry::About, [&] { ++first; });
    window.setMenuHandler(MenuEntry::About, [&] { ++second; });
    entry("mnuAbout")->trigger();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

// All cases set their switches on the same window, so each case also shows that entries an earlier
// case turned off come back on. The default switches {} leave every entry enabled.
TEST_F(TrayMenuTest, SecuritySwitchesTurnTheirEntriesOff) {
    struct Case {
        settings::SecuritySwitches switches;
        std::vector<std::string> disabled;
    } cases[] = {
        {{}, {}},
        {{.exit = false}, {"mPopSysExit"}},
        {{.phraseEdit = false}, {"mnuphrases"}},
        {{.panel = false}, {"mPopSysPanel"}},
        {{.games = false}, {"mnupsyquorp", "mnuGames"}}, // both toys
        {{false, false, false, false},
         {"mPopSysPanel", "mnuphrases", "mnupsyquorp", "mnuGames", "mPopSysExit"}},
    };
    // The games switch covers two entries, so turning all four switches off disables five entries.
    for (const Case& c : cases) {
        window.setSecuritySwitches(c.switches);
        std::vector<std::string> disabled;
        for (const EntryCase& e : Entries)
            if (!entry(e.objectName)->isEnabled()) disabled.emplace_back(e.objectName);
        EXPECT_EQ(disabled, c.disabled) << ::testing::PrintToString(c.disabled);
    }
}

// HoldsEveryEntryOnce works both in constant expressions, through the static_asserts, and at run
// time on vectors. Each bad table differs from the complete one by a single change: the last row
// (Exit) dropped, a second About row added, or the second row given the first row's name. A
// separator row with no entry does not stop a table from passing.
TEST(TrayMenuRows, ATableWithoutEveryEntryOnceIsRefused) {
    // TrayMenu itself is checked when the program compiles (a static_assert); these are the faults it
    // catches.
    constexpr TrayMenuRow complete[] = {
        {MenuEntry::About, "a", ""},           {MenuEntry::Weather, "b", ""},
        {MenuEntry::ControlPanel, "c", ""},    {MenuEntry::Phrases, "d", ""},
        {MenuEntry::ReadClipboard, "e", ""},   {MenuEntry::SayIt, "f", ""},
        {MenuEntry::Psychic, "g", ""},         {MenuEntry::Games, "h", ""},
        {MenuEntry::CheckForUpdates, "i", ""}, {std::nullopt, "sep", ""},
        {MenuEntry::QuietHour, "j", ""},       {MenuEntry::Exit, "k", ""},
    };
    static_assert(HoldsEveryEntryOnce(complete));
    static_assert(HoldsEveryEntryOnce(TrayMenu));

    // std::end(complete) - 1 drops only the last row, Exit.
    std::vector<TrayMenuRow> missing(std::begin(complete), std::end(complete) - 1);
    EXPECT_FALSE(HoldsEveryEntryOnce(missing)) << "Exit has no row";
    std::vector<TrayMenuRow> twice(std::begin(complete), std::end(complete));
    twice.push_back({MenuEntry::About, "z", ""});
    EXPECT_FALSE(HoldsEveryEntryOnce(twice)) << "About has two rows";
    std::vector<TrayMenuRow> sameName(std::begin(complete), std::end(complete));
    sameName[1].objectName = "a";
    EXPECT_FALSE(HoldsEveryEntryOnce(sameName)) << "two rows named a";
}

// A MenuEntry made from MenuEntryCount names no row of the menu, so setMenuHandler must refuse it
// with std::invalid_argument.
TEST_F(TrayMenuTest, AnEntryThatIsNotInTheMenuIsAnError) {
    const auto unknown = static_cast<MenuEntry>(MenuEntryCount);
    EXPECT_THROW(window.setMenuHandler(unknown, [] {}), std::invalid_argument);
}

} // namespace
} // namespace quorp::core
