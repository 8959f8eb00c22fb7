#pragma once
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace quorp::tools {

// Exit codes of quorp-say.
enum ExitCode : int {
    Said = 0,        // the text is in the inbox; the running quorp speaks it within a moment
    UsageError = 1,  // unknown option, nothing to say, or a text too long
    NotRunning = 2,  // no quorp runs for this user; nothing was written
    InboxFull = 3,   // too many texts are waiting already; nothing was written
    InboxFailed = 4, // the inbox could not be locked or written, or is not ours alone; nothing was written
};

// What quorp-say needs to know of its surroundings; main() reads it from the process.
struct SayEnvironment {
    std::filesystem::path executableFolder;
    std::string xdgRuntimeDir;
    std::string xdgDataHome;
    std::string home;
    uid_t uid = 0;
    std::string charset = "UTF-8"; // the locale's character set, as nl_langinfo(CODESET) names it
};

// The process id of the running quorp, when the lock file names a live process.
std::optional<pid_t> RunningInstance(const std::filesystem::path& lockPath);

// A text from the command line or standard input as UTF-8: valid UTF-8 stays as it is; anything else is
// converted from the locale's character set `charset` when that is another one and the text is valid in
// it, else decoded as Windows-1252.
std::string TerminalTextToUtf8(std::string_view text, const std::string& charset);

// The whole command: parses `arguments` (without the program name), reads `input` when no text is given,
// writes messages to `out` and `err`, and returns the exit code.
int RunQuorpSay(const std::vector<std::string>& arguments, std::istream& input, std::ostream& out,
                std::ostream& err, const SayEnvironment& environment);

} // namespace quorp::tools
