/*
 * Carries out command words on the running copy and, on a second start, sends one and turns the
 * answer into an exit status. A word is parsed into a CopyCommand; Menu is handled by the tray,
 * and every other command by choosing its menu entry.
 */
#include "core/qt/RunningCopyCommands.h"

#include "core/qt/frmQuorpMain.h"

#include <cstdio>

namespace quorp::core {

namespace {

// Menu is handled before this is reached; Exit and Menu both end at the Exit entry.
MenuEntry EntryFor(CopyCommand command) {
    switch (command) {
    case CopyCommand::SayIt:
        return MenuEntry::SayIt;
    case CopyCommand::ControlPanel:
        return MenuEntry::ControlPanel;
    case CopyCommand::Phrases:
        return MenuEntry::Phrases;
    case CopyCommand::QuietHour:
        return MenuEntry::QuietHour;
    case CopyCommand::Exit:
    case CopyCommand::Menu:
        break;
    }
    return MenuEntry::Exit;
}

} // namespace

bool PerformCommand(CopyCommand command, frmQuorpMain& window, platform::TrayIcon& tray) {
    if (command != CopyCommand::Menu) return window.chooseEntry(EntryFor(command));
    // False here becomes NotDone for the second start.
    if (tray.isShown()) return false;
    tray.showMenu();
    return true;
}

platform::CommandAnswer PerformCommand(const std::string& word, frmQuorpMain& window,
                                       platform::TrayIcon& tray) {
    const auto command = ParseCommandWord(word);
    if (!command) return platform::CommandAnswer::Refused;
    return PerformCommand(*command, window, tray) ? platform::CommandAnswer::Done
                                                  : platform::CommandAnswer::NotDone;
}

int ReachRunningCopy(platform::RunningCopy& runningCopy, std::optional<CopyCommand> action) {
    const auto answer = runningCopy.send(std::string(CommandWord(action.value_or(CopyCommand::Menu))));
    // Done is left empty for any other answer, such as none at all; Refused counts the same as
    // NotDone.
    std::optional<bool> done;
    if (answer == platform::CommandAnswer::Done) done = true;
    if (answer == platform::CommandAnswer::NotDone || answer == platform::CommandAnswer::Refused)
        done = false;
    switch (AfterAnswer(action, done)) {
    case SecondStartStep::Done:
        return 0;
    case SecondStartStep::ShowAlreadyRunning:
        ShowAlreadyRunning();
        return 0;
    case SecondStartStep::ActionNotDone:
        std::fprintf(stderr, "quorp: the running copy did not do \"%s\" (switched off in its settings)\n",
                     CommandWord(*action).data());
        return 1;
    // NotReached falls through to the does-not-answer message, with exit status 1.
    case SecondStartStep::NotReached:
        break;
    }
    std::fprintf(stderr, "quorp: Quorp is running but does not answer\n");
    return 1;
}

} // namespace quorp::core
