#pragma once
#include "settings/Settings.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace quorp::settings {

// The Security section: which parts of the program the user may reach. Each one is off when its Disable key
// is ON; the keys are only read, never kept in Settings.
struct SecuritySwitches {
    bool exit = true;       // DisableExit
    bool phraseEdit = true; // DisablePhraseEdit
    bool panel = true;      // DisablePanel
    bool games = true;      // DisableGames
    bool operator==(const SecuritySwitches&) const = default;
};

// What loading the settings does at once to the rest of the program, in the order the keys are read.
class SettingsEffects {
public:
    virtual ~SettingsEffects() = default;
    virtual void setMayInterrupt(bool mayInterrupt) = 0; // after Interrupt
    virtual void setBackColor(std::uint32_t colour) = 0; // after BackColor
    virtual void clearOpacity() = 0;                     // after Transparency, then setOpacity
    virtual void setOpacity(int alpha) = 0;              // 5..255
    virtual void setSecuritySwitches(const SecuritySwitches& switches) = 0; // last: the Security keys
};

// How much of quorp.ini is read at most: a real one holds under a kilobyte, and a file at this size still
// loads in some tens of milliseconds. Loading uses the whole lines within this size and ignores the rest;
// saving refuses to rewrite a larger file, which it could not keep.
inline constexpr std::size_t kMaxSettingsFileBytes = 1024 * 1024;

// Reads quorp.ini into `settings` (defaults for whatever is missing or unreadable) and applies the
// immediate effects. Never fails: a missing, unreadable, huge or garbled file gives defaults. The file is
// read as UTF-8 when the whole of it is valid UTF-8, else as Windows-1252; values come out as UTF-8, and a
// value's length limit counts characters.
void LoadSettings(const std::filesystem::path& iniFile, Settings& settings, SettingsEffects& effects);

// Writes the settings back, replacing the file atomically; false when it could not be written. Lines of the
// existing file other than the keys written (the Security section, comments, unknown keys) are kept byte for
// byte, except that a file in Windows-1252 is rewritten in UTF-8 as a whole. An existing file that cannot be
// read, or is larger than kMaxSettingsFileBytes, is left alone: false.
bool SaveSettings(const std::filesystem::path& iniFile, const Settings& settings);

} // namespace quorp::settings
