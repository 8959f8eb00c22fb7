/*
 * Implements the quorp-say command: it gathers a text from the arguments or standard input and
 * turns it into UTF-8. It then checks through the lock file that quorp runs for this user, and
 * appends the text to quorp's inbox file, mapping each outcome to an exit code and a message.
 * RunQuorpSay drives these steps in that order; RunningInstance and TerminalTextToUtf8 also stand
 * on their own. The length limit is checked on the UTF-8 text after conversion, since the inbox
 * counts UTF-8 bytes.
 */
#include "tools/quorp-say/QuorpSay.h"

#include "core/inbox/Inbox.h"
#include "platform/posix/InstanceLockPath.h"
#include "platform/posix/ProgramFolder.h"
#include "platform/posix/SafeFile.h"
#include "text/IncomingText.h"
#include "text/TextEdits.h"

#include <cerrno>
#include <charconv>
#include <csignal>
#include <iconv.h>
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
when it is yours alone and not under /usr, else $XDG_DATA_HOME/quorp, as for quorp itself), one
quoted line per text, so
several quick calls are all spoken, one after the other, in order. A double quote cannot travel inside such a line: each one is
replaced by a single quote. The text goes on as UTF-8: text that is not valid UTF-8 is converted from
the locale's character set, or else read as Windows-1252. At most 65532 bytes (of UTF-8) make one text.

Options:
  -h, --help   show this help
  --           everything after it is text, even when it begins with '-'

Exit codes:
  0  the text was handed over
  1  usage error: unknown option, nothing to say, or a text too long
  2  quorp is not running for this user (nothing was written)
  3  the inbox holds too many texts waiting to be spoken (nothing was written)
  4  the inbox could not be locked or written, or is a symbolic link, a hard link or another
     user's file (nothing was written)
)";

bool onlyBlanks(std::string_view text) {
    // Blank here means spaces, tabs and line ends; an empty text counts as blank too, since
    // find_first_not_of then gives npos.
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// Reads at most `limit` + 1 bytes, so that a text too long is noticed without reading all of it.
std::string readInput(std::istream& input, std::size_t limit) {
    std::string text;
    char buffer[4096];
    // The loop stops once more than `limit` bytes are held, which may be up to one buffer beyond
    // it: with a limit of 65532 it stops after the 16th full read, at 65536 bytes. The caller only
    // compares the size with the limit.
    while (text.size() <= limit) {
        input.read(buffer, sizeof buffer);
        // gcount is zero at the end of input or on a read error; a short last read still appends
        // its bytes, and the next round then stops.
        if (input.gcount() <= 0) break;
        text.append(buffer, static_cast<std::size_t>(input.gcount()));
    }
    // Only line ends at the very end go; those inside the text stay.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

// Character sets for which a text that is not valid UTF-8 has no better reading than Windows-1252: UTF-8
// itself, and plain ASCII, which the bare C locale names although terminals send UTF-8 under it.
bool namesUtf8OrAscii(std::string_view charsetName) {
    // Compared in lower case because locales spell the same codeset differently; an empty name
    // counts as UTF-8 as well.
    const std::string charset = text::LowerAscii(charsetName);
    return charset.empty() || charset == "utf-8" || charset == "utf8" || charset == "ansi_x3.4-1968" ||
           charset == "ascii" || charset == "us-ascii";
}

// The text converted from `charset` to UTF-8, or nothing when the character set is unknown or the text
// is not valid in it.
std::optional<std::string> convertToUtf8(std::string_view text, const std::string& charset) {
    const iconv_t converter = ::iconv_open("UTF-8", charset.c_str());
    if (converter == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    // Four output bytes per input byte plus some slack is a first guess. On E2BIG the buffer
    // doubles and iconv resumes where it stopped, because it has already advanced `in` and
    // `inLeft`.
    std::string out(text.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    std::size_t written = 0;
    bool ok = true;
    for (;;) {
        char* outPosition = out.data() + written;
        std::size_t outLeft = out.size() - written;
        const std::size_t result = ::iconv(converter, &in, &inLeft, &outPosition, &outLeft);
        // `written` is recomputed from the moved output pointer after every call, and the pointer
        // is rebuilt from out.data() each round, so both stay right after a resize moves the
        // buffer.
        written = static_cast<std::size_t>(outPosition - out.data());
        if (result != static_cast<std::size_t>(-1)) break;
        // Any other error, such as an invalid or cut-short sequence in the input, gives no result,
        // and the caller falls back to Windows-1252.
        if (errno != E2BIG) {
            ok = false;
            break;
        }
        out.resize(out.size() * 2);
    }
    ::iconv_close(converter);
    if (!ok) return std::nullopt;
    out.resize(written);
    return out;
}

} // namespace

std::optional<pid_t> RunningInstance(const std::filesystem::path& lockPath) {
    // Read safely: a pipe or another user's file in the lock's place says nothing (and cannot hold us up).
    const platform::OpenedFile lock = platform::openForReading(lockPath);
    // A lock that cannot be opened, or that belongs to another effective user, counts as no
    // running copy.
    if (!lock || lock.status.st_uid != ::geteuid()) return std::nullopt;
    const auto content = platform::readToEnd(lock.file.get(), 64);
    if (!content) return std::nullopt;
    const std::string firstLine = content->substr(0, content->find('\n'));
    pid_t pid = 0;
    const auto [end, error] = std::from_chars(firstLine.data(), firstLine.data() + firstLine.size(), pid);
    // The first line must be the bare decimal number: "1234\n..." gives 1234, while "1234 ",
    // "+1234" or an empty line give nothing.
    if (error != std::errc{} || end != firstLine.data() + firstLine.size()) return std::nullopt;
    // 0 and negative numbers would address process groups: never a running copy.
    if (pid <= 0) return std::nullopt;
    // Signal 0 only probes for the process. Success and EPERM (the process exists but belongs to
    // someone else) both count as alive.
    if (::kill(pid, 0) == 0 || errno == EPERM) return pid;
    return std::nullopt; // a lock left behind by a copy that crashed
}

std::string TerminalTextToUtf8(std::string_view text, const std::string& charset) {
    // Valid UTF-8 stays untouched whatever the locale names, so UTF-8 and ASCII input never reach
    // iconv.
    if (text::IsValidUtf8(text)) return std::string(text);
    // Only a locale that names some other character set is tried with iconv. When that fails, or
    // the locale names UTF-8 or ASCII, DecodeIncomingText reads the bytes as Windows-1252.
    if (!namesUtf8OrAscii(charset))
        if (auto converted = convertToUtf8(text, charset)) return std::move(*converted);
    return text::DecodeIncomingText(text);
}

int RunQuorpSay(const std::vector<std::string>& arguments, std::istream& input, std::ostream& out,
                std::ostream& err, const SayEnvironment& environment) {
    std::string text;
    bool textGiven = false;
    bool optionsEnded = false;
    // Options count only before "--". A lone "-" is text, because only arguments longer than one
    // character that start with '-' are options. Help wins as soon as it is met, even after words
    // of text.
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
        // Arguments are joined with one blank. An empty argument still counts as text, so
        // quorp-say "" reaches the blank check instead of reading standard input.
        if (textGiven) text += ' ';
        text += argument;
        textGiven = true;
    }
    // A text does not get shorter by becoming UTF-8: reading past the limit is enough to notice one too long.
    if (!textGiven) text = readInput(input, core::InboxTextLimit);
    // Argument text is converted as well, not only standard input.
    text = TerminalTextToUtf8(text, environment.charset);

    if (onlyBlanks(text)) {
        err << "quorp-say: nothing to say (try --help)\n";
        return UsageError;
    }
    // The limit applies to UTF-8 bytes: 40000 Windows-1252 bytes that are all accented letters
    // become 80000 bytes here and are refused.
    if (text.size() > core::InboxTextLimit) {
        err << "quorp-say: the text is too long: " << text.size() << " bytes, at most "
            << core::InboxTextLimit << "\n";
        return UsageError;
    }

    // An empty folder means that none could be chosen; the choice follows the same rules as quorp
    // itself, as the usage text lists.
    const std::filesystem::path folder =
        platform::chooseProgramFolder(environment.executableFolder, environment.xdgDataHome, environment.home)
            .folder;
    const std::optional<std::filesystem::path> runtime =
        platform::PrivateRuntimeFolder(environment.xdgRuntimeDir, environment.uid, false);
    // Whether quorp runs is judged only by the lock file. With neither a folder nor a private
    // runtime folder there is nowhere to look for one. An empty folder with a runtime folder still
    // has its lock checked, and then fails below because the inbox lives in the folder.
    if ((folder.empty() && !runtime) || !RunningInstance(platform::InstanceLockPath(
                                            environment.xdgRuntimeDir, environment.uid, folder, false))) {
        err << "quorp-say: quorp is not running, so nothing was said. Start quorp and try again.\n";
        return NotRunning;
    }
    if (folder.empty()) {
        err << "quorp-say: quorp's folder is unknown (there is no home folder); nothing was written.\n";
        return InboxFailed;
    }
    const std::filesystem::path inbox = folder / core::InboxFileName;
    // AppendToInbox does the locking and the link and ownership checks and reports each case
    // separately, so each case gets its own message here.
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
    case core::InboxAppendResult::HardLink:
        err << "quorp-say: " << inbox.string()
            << " has another name as well (a hard link), so it is not quorp's inbox; nothing was written. "
               "Remove it and try again.\n";
        return InboxFailed;
    case core::InboxAppendResult::NotOwned:
        err << "quorp-say: " << inbox.string()
            << " belongs to another user, so it is not your quorp's inbox; nothing was written.\n";
        return InboxFailed;
    // Failed, and any value the switch does not name, fall through to the general write error
    // below.
    case core::InboxAppendResult::Failed:
        break;
    }
    err << "quorp-say: cannot write to " << inbox.string() << "; nothing was written.\n";
    return InboxFailed;
}

} // namespace quorp::tools
