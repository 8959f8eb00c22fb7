#pragma once
#include "core/TimeText.h"
#include "phrases/PhraseBook.h"
#include "settings/Settings.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace quorp::core {

// The program-wide state that every part of the character shares. One instance lives for the whole run,
// owned by main() and handed to whoever needs it.
struct ProgramState {
    settings::Settings Settings;
    phrases::PhraseBook PhraseBook;

    // Character state flags.
    bool VoiceFailed = false;    // speech failed: the sick picture is up, the goodbye is skipped
    bool MayInterrupt = true;    // a new utterance may cut into a running one
    bool StartupRunning = false; // from the first step of start-up to its last successful one
    bool PhonemeCapture = false; // the markup editor is capturing phonemes
    std::string CapturedPhonemes;
    std::string LastPhrase; // last random phrase or weather report, repeated by Shift+click

    int WeatherFailCount = 0;
    TimeResults Time;

    // Where settings, phrases, the error log and the inbox live.
    std::filesystem::path ProgramFolder;
    std::filesystem::path file(std::string_view name) const { return ProgramFolder / name; }
};

inline constexpr const char* SettingsFileName = "quorp.ini";
inline constexpr const char* ErrorLogFileName = "quorperr.log";

} // namespace quorp::core
