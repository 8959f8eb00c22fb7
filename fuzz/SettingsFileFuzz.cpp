// The settings file as read at start-up, and the profile format beneath it: loading never fails, and a key
// written into any file reads back as the value written.
#include "FuzzFile.h"
#include "settings/ProfileFile.h"
#include "settings/SettingsFile.h"
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

struct NoEffects final : quorp::settings::SettingsEffects {
    void setMayInterrupt(bool) override {}
    void setBackColor(std::uint32_t) override {}
    void clearOpacity() override {}
    void setOpacity(int alpha) override {
        if (alpha < 5 || alpha > 255) std::abort();
    }
    void setSecuritySwitches(const quorp::settings::SecuritySwitches&) override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static quorp::fuzz::FuzzFile file("quorp.ini");
    quorp::settings::Settings settings;
    NoEffects effects;
    quorp::settings::LoadSettings(file.write(data, size), settings, effects);

    // The first line names a section, a key and a value (split at the first two tabs); the rest is the file.
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t lineEnd = input.find('\n');
    if (lineEnd == std::string_view::npos) return 0;
    const std::string_view head = input.substr(0, lineEnd);
    const std::size_t tab1 = head.find('\t');
    const std::size_t tab2 = tab1 == std::string_view::npos ? tab1 : head.find('\t', tab1 + 1);
    if (tab2 == std::string_view::npos) return 0;
    const std::string_view section = head.substr(0, tab1), key = head.substr(tab1 + 1, tab2 - tab1 - 1);
    const std::string_view value = head.substr(tab2 + 1);
    // Names are trimmed and have no "]" or "=" in them, or they could not be found again at all.
    const auto usable = [](std::string_view name, char stop) {
        return !name.empty() && name.find(stop) == std::string_view::npos &&
               name.find_first_of("\r\n\0 \t;[", 0, 7) == std::string_view::npos;
    };
    if (!usable(section, ']') || !usable(key, '=') || value.find('\0') != std::string_view::npos ||
        value.find_first_of("\r\n") != std::string_view::npos)
        return 0;
    quorp::settings::ProfileFile profile(input.substr(lineEnd + 1));
    profile.write(section, key, value);
    if (profile.find(section, key) != std::string(value)) std::abort();
    if (quorp::settings::ProfileFile(profile.content()).find(section, key) != std::string(value))
        std::abort();
    return 0;
}
