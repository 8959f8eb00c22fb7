#pragma once
#include <functional>
#include <optional>
#include <string>

namespace quorp::platform {

// What the running copy answers a command with: it did it, it did not (the menu has a tray to open from,
// the entry is switched off), or the word is not a command it takes.
enum class CommandAnswer { Done, NotDone, Refused };

// The channel between a second start of the program and the running copy, on this user's machine only.
// Commands are short words; nothing that comes through it is spoken or used as a path.
class RunningCopy {
public:
    using CommandHandler = std::function<CommandAnswer(const std::string& word)>;
    virtual ~RunningCopy() = default;
    // The running copy (only the one that holds the instance lock) takes commands from now on; each word
    // that passes the channel's own checks goes to `handler`, whose answer goes back. A channel left by a
    // copy that ended without closing it is taken over. False when it cannot listen.
    virtual bool listen(CommandHandler handler) = 0;
    // A second start: sends one command word and waits briefly for the answer. Nothing when no running copy
    // could be reached (none listens, or it does not answer).
    virtual std::optional<CommandAnswer> send(const std::string& word) = 0;
};

} // namespace quorp::platform
