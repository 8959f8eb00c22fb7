#pragma once
// The tray's pop-up menu, the one home of its entries: what the program calls each one (MenuEntry), its
// object name (what screen readers and the tests find it by; never change one) and its caption.
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace quorp::core {

enum class MenuEntry {
    About,
    Weather,
    ControlPanel,
    Phrases,
    ReadClipboard,
    SayIt,
    Psychic,
    Games,
    CheckForUpdates,
    QuietHour,
    Exit,
};
inline constexpr std::size_t MenuEntryCount = static_cast<std::size_t>(MenuEntry::Exit) + 1;

struct TrayMenuRow {
    std::optional<MenuEntry> entry; // none: a separator
    const char* objectName;
    const char* caption;
};

// The menu, in order.
inline constexpr TrayMenuRow TrayMenu[] = {
    {MenuEntry::About, "mnuAbout", "&About"},
    {MenuEntry::Weather, "mnuWeather", "Get Weather!"},
    {MenuEntry::ControlPanel, "mPopSysPanel", "&Control Panel"},
    {MenuEntry::Phrases, "mnuphrases", "Quorp &Phrases"},
    {MenuEntry::ReadClipboard, "mnureadclip", "&Read Clipboard Contents"},
    {MenuEntry::SayIt, "mnusayit", "&Say it!"},
    {MenuEntry::Psychic, "mnupsyquorp", "&The Psychic Quorp!"},
    {MenuEntry::Games, "mnuGames", "&Zudu Rozo!"},
    {MenuEntry::CheckForUpdates, "mnuupdchk", "Check for Updates"},
    {std::nullopt, "mpopsyssep1", ""},
    {MenuEntry::QuietHour, "mnuQuietHour", "Quiet for an &hour"},
    {MenuEntry::Exit, "mPopSysExit", "E&xit"},
};

// True when `rows` hold every MenuEntry exactly once and no two rows share an object name.
constexpr bool HoldsEveryEntryOnce(std::span<const TrayMenuRow> rows) {
    for (std::size_t value = 0; value < MenuEntryCount; ++value) {
        int found = 0;
        for (const TrayMenuRow& row : rows)
            if (row.entry == static_cast<MenuEntry>(value)) ++found;
        if (found != 1) return false;
    }
    for (std::size_t i = 0; i < rows.size(); ++i)
        for (std::size_t j = i + 1; j < rows.size(); ++j)
            if (std::string_view(rows[i].objectName) == rows[j].objectName) return false;
    return true;
}
static_assert(HoldsEveryEntryOnce(TrayMenu), "every menu entry needs exactly one row in TrayMenu");

} // namespace quorp::core
