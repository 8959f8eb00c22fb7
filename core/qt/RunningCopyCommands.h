#pragma once
// Both ends of the channel to the running copy, as the program uses them (platform/RunningCopy.h).
#include "core/CommandLine.h"
#include "platform/RunningCopy.h"
#include "platform/TrayIcon.h"

#include <optional>
#include <string>

namespace quorp::core {

class frmQuorpMain;

// The running copy: does what a command word from a second start asks. "menu" opens the tray menu at the
// pointer, only while no tray shows the icon (where one does, the second start says "already running"); the
// other words choose their menu entry as the menu would, unless the Security settings switched it off.
// Anything else is refused. The entry's work starts after the answer has gone back.
platform::CommandAnswer PerformCommand(const std::string& word, frmQuorpMain& window,
                                       platform::TrayIcon& tray);
bool PerformCommand(CopyCommand command, frmQuorpMain& window, platform::TrayIcon& tray);

// A second start (another copy holds the instance lock): sends `action`, or "menu" for a plain start, to the
// running copy and shows the "already running" box where the plain start's menu was not opened. Messages for
// an action go to standard error. Returns the program's exit status.
int ReachRunningCopy(platform::RunningCopy& runningCopy, std::optional<CopyCommand> action);

} // namespace quorp::core
