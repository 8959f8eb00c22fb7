#pragma once
#include "core/InterruptOverride.h"
#include "core/ProgramState.h"

#include <array>
#include <functional>
#include <optional>
#include <string>

namespace quorp::about {

// The about box's fixed texts.
inline constexpr const char* AboutTitle = "About The Quorp!";
inline constexpr const char* VersionText = "Version 5.1 by Zando Pilkwater, Mabel Quist and Orrin Tubb";
inline constexpr const char* LoadText = "It's all about me.  The Quorp.";
inline constexpr const char* MoofText = "Moof!";
inline constexpr const char* AuthorCredit =
    "Zando Pilkwater drew every one of my faces, and painted himself in his best coat and cravat.";
inline constexpr const char* HelpText =
    "THE QUORP QUICK HELP:            SYSTEM TRAY ICON:  Right click for Quorp Options.  Left click for "
    "random phrase.  Shift + left click to repeat last phrase.  Ctrl + left click for the date and time. ";
extern const char* const HistoryText;
extern const char* const LicenceText;

// The style that the author picture switches to, in memory only.
inline constexpr const char* AuthorStyle = "ZANDO";

// A link label: its control name, its caption and the address it opens.
struct Link {
    const char* name;
    const char* caption;
    const char* url;
};
extern const std::array<Link, 5> Links; // the product page, the history page, then the three authors

// What the about box does, without its window: the flag it keeps, what it says, the style it switches to.
class AboutBox {
public:
    struct Parts {
        core::ProgramState& mod;
        std::function<void(const std::string&)> speak; // the speaking pipeline's Speak
        std::function<void()> randSay;                 // the speaking pipeline's RandSay
        std::function<void()> loadFrames;              // rebuilds the character's frames for Settings.Style
    };
    explicit AboutBox(Parts parts) : p_(std::move(parts)) {}
    // The box closed without "Moof!" leaves MayInterrupt as it is then.
    ~AboutBox();
    AboutBox(const AboutBox&) = delete;
    AboutBox& operator=(const AboutBox&) = delete;

    // The box is loaded: it cuts into whatever is being said, whatever the settings say.
    void Load();
    // "Moof!": says it, cutting in, then brings back the interrupt setting found at loading.
    void OkClick();
    // "Read EULA": reads the licence, and lets no scheduled phrase cut into it until "Moof!".
    void ReadEulaClick(const std::string& licence);
    void PictureClick();
    // The author's picture: the hidden style for this run (the settings file is not written), and a credit.
    void AuthorClick();

private:
    Parts p_;
    std::optional<core::InterruptOverride> interrupt_; // from loading until "Moof!"
};

} // namespace quorp::about
