/*
 * Holds the about box's fixed texts and its behaviour apart from any window. Each handler acts
 * only through the Parts callbacks and the shared ProgramState: it speaks, changes MayInterrupt or
 * the style, and rebuilds frames. Load must run first, because it creates the InterruptOverride
 * that OkClick restores and that the destructor or a later Load tells to keep.
 */
#include "about/AboutBox.h"

namespace quorp::about {

const char* const HistoryText =
    "The Quorp first landed on a single office computer, where it was meant to read the lunch menu aloud and "
    "ended up reading everything else too. Word of the green head with the antennae spread from desk to "
    "desk, "
    "it picked up new faces, a voice of its own and strong opinions about the weather, and it has been "
    "popping "
    "up in the corner of screens ever since.";

// Line ends are CRLF here; the dialog converts them before showing the text.
const char* const LicenceText =
    "THE QUORP - LICENCE AGREEMENT\r\n"
    "\r\n"
    "Please read this agreement before you use The Quorp. By installing, copying or using The Quorp you "
    "agree "
    "to be bound by its terms. If you do not agree, do not install or use it.\r\n"
    "\r\n"
    "1. Licence. You may install and use The Quorp on any number of computers, for yourself or for others, "
    "free of charge.\r\n"
    "\r\n"
    "2. Copies. You may copy and give away The Quorp, provided you pass it on whole and unchanged, with this "
    "agreement, and ask nothing for it.\r\n"
    "\r\n"
    "3. Restrictions. You may not sell The Quorp, rent it out, or pass off its character, pictures or "
    "phrases "
    "as your own.\r\n"
    "\r\n"
    "4. Your files. The Quorp keeps its settings, its phrases and its lists in its own folder. They are "
    "yours; "
    "back them up as you would any other file.\r\n"
    "\r\n"
    "5. No warranty. The Quorp is provided as it is, without warranty of any kind, express or implied, "
    "including fitness for a particular purpose. It may speak at inconvenient moments.\r\n"
    "\r\n"
    "6. Limitation of liability. In no event shall the authors be liable for any damages whatsoever arising "
    "out of the use of, or the inability to use, The Quorp, even if they have been told that such damages "
    "may "
    "occur.\r\n"
    "\r\n"
    "7. End. This agreement ends when you remove The Quorp and all copies of it from your computers.\r\n"
    "\r\n"
    "Moof!";

// Each name is the object name the dialog gives its link button; the url becomes that button's
// tooltip and the address passed to openUrl.
const std::array<Link, 5> Links = {{
    {"lblwebsite", "The Quorp Website", "https://www.quorp.example/"},
    {"lblsearchforquorp", "In Search of The Quorp!", "https://www.quorp.example/history/"},
    {"lblzandopage", "Zando Pilkwater", "https://www.quorp.example/people/zando/"},
    {"lblmabelpage", "Mabel Quist", "https://www.quorp.example/people/mabel/"},
    {"lblorrinpage", "Orrin Tubb", "https://www.quorp.example/people/orrin/"},
}};

// interrupt_ is empty unless Load ran, and then nothing happens here.
AboutBox::~AboutBox() {
    if (interrupt_) interrupt_->keep();
}

void AboutBox::Load() {
    // A repeated Load keeps the earlier override before emplace replaces it, so the new override
    // captures the flag as it stands now.
    if (interrupt_) interrupt_->keep();
    interrupt_.emplace(p_.mod.MayInterrupt, true);
    // The greeting is spoken only after the override exists, so it already gets the forced
    // setting.
    p_.speak(LoadText);
}

void AboutBox::OkClick() {
    // The flag is set before speaking so that "Moof!" cuts in even after ReadEulaClick cleared it.
    // Only then does restore bring back the value captured at loading.
    p_.mod.MayInterrupt = true;
    p_.speak(MoofText);
    // interrupt_ stays engaged after restore, so the destructor still calls keep on it.
    if (interrupt_) interrupt_->restore();
}

void AboutBox::ReadEulaClick(const std::string& licence) {
    p_.speak(licence);
    // The flag is cleared after the speak call, so the licence starts with the flag as it was, and
    // only what is queued after it is barred from cutting in.
    p_.mod.MayInterrupt = false;
}

void AboutBox::PictureClick() {
    p_.randSay();
}

void AboutBox::AuthorClick() {
    // The style must be set before loadFrames, which rebuilds from Settings.Style.
    p_.mod.Settings.Style = AuthorStyle;
    p_.loadFrames();
    p_.speak(AuthorCredit);
}

} // namespace quorp::about
