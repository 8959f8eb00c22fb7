#include "tools/quorp-say/QuorpSay.h"

#include "core/inbox/Inbox.h"
#include "platform/posix/InstanceLockPath.h"
#include "platform/posix/ProgramFolder.h"

#include <cerrno>
#include <charconv>
#include <csignal>
#include <fstream>
#include <istream>
#include <ostream>
#include <unistd.h>

namespace quorp::tools {

namespace {

constexpr const char* Usage = R"(Usage: quorp-say [--] TEXT...
       command | quorp-say

Hands TEXT to the running quorp, which speaks it within a moment. Several words are joined with single
blanks. Without TEXT, the text is read from standard input (line ends at its end are dropped).

The text travels through quorp's inbox file quorpin.mip in quorp's folder (the folder of quorp-say
when it may be written, else $XDG_DATA_HOME/quorp, as for quorp itself), one quoted line per text, so
several quick calls are all spoken, one after the other, in order. A double quote cannot travel inside such a line: each one is
replaced by a single quote. The text is turned into Latin-1; characters beyond it become '?'. At most
65532 bytes make one text.

Options:
  -h, --help   show this help
  --           everything after it is text, even when it begins with '-'

Exit codes:
  0  the text was handed over
  1  usage error: unknown option, nothing to say, or a text too long
  2  quorp is not running for this user (nothing was written)
  3  the inbox holds too many texts waiting to be spoken (nothing was written)
  4  the inbox could not be locked or written, or is a symbolic link (nothing was written)
)";

bool onlyBlanks(std::string_view text) {
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// Reads at most `limit` + 1 bytes, so that a text too long is noticed without reading all of it.
std::string readInput(std::istream& input, std::size_t limit) {
    std::string text;
    char buffer[4096];
    while (text.size() <= limit) {
        input.read(buffer, sizeof buffer);
        if (input.gcount() <= 0) break;
        text.append(buffer, static_cast<std::size_t>(input.gcount()));
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

} // namespace

std::optional<pid_t> RunningInstance(const std::filesystem::path& lockPath) {
    std::ifstream lock(lockPath);
    std::string firstLine;
    if (!lock || !std::getline(lock, firstLine)) return std::nullopt;
    pid_t pid = 0;
    const auto [end, error] = std::from_chars(firstLine.data(), firstLine.data() + firstLine.size(), pid);
    if (error != std::errc{} || end != firstLine.data() + firstLine.size()) return std::nullopt;
    // 0 and negative numbers would address process groups: never a running copy.
    if (pid <= 0) return std::nullopt;
    if (::kill(pid, 0) == 0 || errno == EPERM) return pid;
    return std::nullopt; // a lock left behind by a copy that crashed
}

std::string Utf8ToLatin1(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = lead < 0x80             ? 1
                             : (lead & 0xE0) == 0xC0 ? 2
                             : (lead & 0xF0) == 0xE0 ? 3
                             : (lead & 0xF8) == 0xF0 ? 4
                                                     : 0;
        bool valid = length > 0 && i + length <= text.size();
        char32_t codePoint = length == 1   ? lead
                             : length == 2 ? lead & 0x1F
                             : length == 3 ? lead & 0x0F
                                           : lead & 0x07;
        for (std::size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            valid = (next & 0xC0) == 0x80;
            codePoint = (codePoint << 6) | (next & 0x3F);
        }
        // Overlong forms do not count as valid.
        valid = valid && !(length == 2 && codePoint < 0x80) && !(length == 3 && codePoint < 0x800) &&
                !(length == 4 && (codePoint < 0x10000 || codePoint > 0x10FFFF));
        if (!valid) {
            result += text[i];
            ++i;
            continue;
        }
        result += codePoint <= 0xFF ? static_cast<char>(codePoint) : '?';
        i += length;
    }
    return result;
}

int RunQuorpSay(const std::vector<std::string>& arguments, std::istream& input, std::ostream& out,
                std::ostream& err, const SayEnvironment& environment) {
    std::string text;
    bool textGiven = false;
    bool optionsEnded = false;
    for (const std::string& argument : arguments) {
        if (!optionsEnded && (argument == "-h" || argument == "--help")) {
            out << Usage;
            return Said;
        }
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (!optionsEnded && argument.size() > 1 && argument.front() == '-') {
            err << "quorp-say: unknown option " << argument << " (try --help)\n";
            return UsageError;
        }
        if (textGiven) text += ' ';
        text += argument;
        textGiven = true;
    }
    if (!textGiven) text = readInput(input, core::InboxTextLimit * 4); // UTF-8 may shrink to a quarter
    if (environment.utf8Terminal) text = Utf8ToLatin1(text);

    if (onlyBlanks(text)) {
        err << "quorp-say: nothing to say (try --help)\n";
        return UsageError;
    }
    if (text.size() > core::InboxTextLimit) {
        err << "quorp-say: the text is too long: " << text.size() << " bytes, at most "
            << core::InboxTextLimit << "\n";
        return UsageError;
    }

    const std::filesystem::path lockPath =
        platform::InstanceLockPath(environment.xdgRuntimeDir, environment.uid);
    if (!RunningInstance(lockPath)) {
        err << "quorp-say: quorp is not running, so nothing was said. Start quorp and try again.\n";
        return NotRunning;
    }

    const std::filesystem::path folder =
        platform::chooseProgramFolder(environment.executableFolder, environment.xdgDataHome, environment.home)
            .folder;
    const std::filesystem::path inbox = folder / core::InboxFileName;
    switch (core::AppendToInbox(inbox, text)) {
    case core::InboxAppendResult::Appended:
        return Said;
    case core::InboxAppendResult::TooLong:
        err << "quorp-say: the text is too long, at most " << core::InboxTextLimit << " bytes\n";
        return UsageError;
    case core::InboxAppendResult::Full:
        err << "quorp-say: too many texts are waiting in " << inbox.string()
            << " to be spoken; nothing was written. Try again later.\n";
        return InboxFull;
    case core::InboxAppendResult::Busy:
        err << "quorp-say: another program keeps " << inbox.string() << " locked; nothing was written.\n";
        return InboxFailed;
    case core::InboxAppendResult::Link:
        err << "quorp-say: " << inbox.string()
            << " is a symbolic link, not quorp's inbox; nothing was written. Remove the link and try "
               "again.\n";
        return InboxFailed;
    case core::InboxAppendResult::Failed:
        break;
    }
    err << "quorp-say: cannot write to " << inbox.string() << "; nothing was written.\n";
    return InboxFailed;
}

} // namespace quorp::tools
