#include "phrases/PhraseFile.h"

#include "platform/posix/AtomicFile.h"
#include "platform/posix/SafeFile.h"
#include "text/IncomingText.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace quorp::phrases {

namespace {

// Where the lines that follow a keyword go.
enum class Section { None, RandomPhrases, Greetings, Goodbyes };

struct Keyword {
    std::string_view word;
    bool startsSection; // false for the header line, which leaves the current section as it is
    Section section;
};

constexpr std::array<Keyword, 13> Keywords{{
    {"PHRASES", false, Section::None},
    {"PAUSE", true, Section::RandomPhrases},
    {"HELLO", true, Section::Greetings},
    {"GOODBYE", true, Section::Goodbyes},
    {"EJECT DISK", true, Section::None},
    {"INSERT DISK", true, Section::None},
    {"TURN ON", true, Section::None},
    {"TURN OFF", true, Section::None},
    {"USER SWITCHED OUT", true, Section::None},
    {"USER SWITCHED IN", true, Section::None},
    {"MENU CHOICE", true, Section::None},
    {"PROCESS FINISHED", true, Section::None},
    {"PROCESS ABORTED", true, Section::None},
}};

// A keyword is recognised the moment the trimmed text gathered on a line equals it. Since no keyword begins
// with another one, that moment comes exactly when the text from the line's first non-space character on
// begins with a keyword, and at most one keyword can match there; the scan below relies on this.
consteval bool noKeywordBeginsAnother() {
    for (const Keyword& a : Keywords)
        for (const Keyword& b : Keywords)
            if (a.word != b.word && b.word.starts_with(a.word)) return false;
    return true;
}
static_assert(noKeywordBeginsAnother());

constexpr std::array<bool, 256> keywordInitials() {
    std::array<bool, 256> initials{};
    for (const Keyword& keyword : Keywords)
        initials[static_cast<unsigned char>(keyword.word[0])] = true;
    return initials;
}
constexpr std::array<bool, 256> KeywordInitials = keywordInitials();

const Keyword* keywordAtStart(std::string_view text) {
    if (text.size() < 2 || !KeywordInitials[static_cast<unsigned char>(text[0])]) return nullptr;
    for (const Keyword& keyword : Keywords)
        if (keyword.word[1] == text[1] && text.starts_with(keyword.word)) return &keyword;
    return nullptr;
}

// Offset of the first `c` at or after `from` in `text`, or text.size().
std::size_t findFrom(std::string_view text, char c, std::size_t from) {
    const void* found = std::memchr(text.data() + from, c, text.size() - from);
    return found == nullptr ? text.size()
                            : static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
}

// Cuts the file into lines as its pieces arrive and puts every text into its list.
class Scanner {
public:
    Scanner(PhraseBook& book, LoadProgress& progress) : book_(book), progress_(progress) {}

    // The next piece of the file; a line may run over several pieces. Every CR and every LF ends a line.
    void feed(std::string_view piece) {
        std::size_t position = 0;
        std::size_t nextCr = findFrom(piece, '\r', 0);
        std::size_t nextLf = findFrom(piece, '\n', 0);
        for (;;) {
            if (nextCr < position) nextCr = findFrom(piece, '\r', position);
            if (nextLf < position) nextLf = findFrom(piece, '\n', position);
            const std::size_t end = std::min(nextCr, nextLf);
            if (end == piece.size()) break;
            const std::string_view rest = piece.substr(position, end - position);
            if (unfinished_.empty()) {
                line(rest);
            } else {
                unfinished_.append(rest);
                line(unfinished_);
                unfinished_.clear();
            }
            position = end + 1;
        }
        unfinished_.append(piece.substr(position));
    }

    // What remains unfinished at the end of the file is a last line without a line end: it is dropped.

    // From now on the file counts as Windows-1252: the texts stored so far are decoded, and so is every
    // text stored after them. Lines are cut at the same bytes either way, since line ends and keywords are
    // ASCII.
    void switchToWindows1252() {
        if (windows1252_) return;
        windows1252_ = true;
        for (PhraseList* list : {&book_.randomPhrases, &book_.greetings, &book_.goodbyes})
            for (std::string& phrase : list->texts)
                phrase = text::Windows1252ToUtf8(phrase);
    }

private:
    // One line without its line end: keywords at its start switch sections, the rest is one text.
    void line(std::string_view line) {
        for (;;) {
            const std::size_t first = line.find_first_not_of(' ');
            if (first == std::string_view::npos) break;
            const Keyword* keyword = keywordAtStart(line.substr(first));
            if (keyword == nullptr) break;
            if (keyword->startsSection) section_ = keyword->section;
            line.remove_prefix(first + keyword->word.size());
        }
        if (line.empty()) return;
        PhraseList* list = current();
        if (list == nullptr) return;
        if (windows1252_)
            list->texts.push_back(text::Windows1252ToUtf8(line));
        else
            list->texts.emplace_back(line);
        progress_.setCount(++stored_);
    }

    PhraseList* current() {
        switch (section_) {
        case Section::RandomPhrases:
            return &book_.randomPhrases;
        case Section::Greetings:
            return &book_.greetings;
        case Section::Goodbyes:
            return &book_.goodbyes;
        case Section::None:
            break;
        }
        return nullptr;
    }

    PhraseBook& book_;
    LoadProgress& progress_;
    Section section_ = Section::None;
    int stored_ = 0;
    bool windows1252_ = false;
    std::string unfinished_;
};

void appendLine(std::string& out, std::string_view line) {
    out.append(line);
    out.append("\r\n");
}

void appendTexts(std::string& out, const PhraseList& list) {
    for (const std::string& text : list.texts)
        appendLine(out, text);
}

} // namespace

PhraseFileState LoadPhrases(const std::filesystem::path& phraseFile, PhraseBook& book,
                            LoadProgress& progress) {
    book = PhraseBook{};
    // Only a regular file is read: a folder, a pipe or a device in its place must not hold up the program.
    const platform::OpenedFile file = platform::openForReading(phraseFile);
    if (file.refusal == platform::FileRefusal::Missing) return PhraseFileState::Missing;
    if (!file) return PhraseFileState::Unreadable;

    const std::unique_ptr<char[]> piece(new char[PhraseFilePieceSize]);
    progress.show();
    Scanner scanner(book, progress);
    // The texts are kept as they are in the file while it may still be UTF-8 as a whole, and decoded from
    // Windows-1252 as soon as it cannot be.
    text::Utf8Check utf8;
    bool failed = false;
    for (bool first = true;;) {
        const ssize_t got = ::read(file.file.get(), piece.get(), PhraseFilePieceSize);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            failed = got < 0;
            break;
        }
        std::string_view bytes(piece.get(), static_cast<std::size_t>(got));
        utf8.feed(bytes);
        // A byte order mark at the start of a UTF-8 file only marks the encoding.
        if (first && !utf8.failed() && bytes.starts_with(text::Utf8ByteOrderMark))
            bytes.remove_prefix(text::Utf8ByteOrderMark.size());
        first = false;
        if (utf8.failed()) scanner.switchToWindows1252();
        scanner.feed(bytes);
    }
    if (!utf8.valid()) scanner.switchToWindows1252(); // it ended inside a character
    if (failed) book = PhraseBook{};                  // a file that cannot be read gives no phrases
    progress.close();
    return failed ? PhraseFileState::Unreadable : PhraseFileState::Read;
}

std::string FormatPhrases(const PhraseBook& book) {
    std::size_t size = 64;
    for (const PhraseList* list : {&book.randomPhrases, &book.greetings, &book.goodbyes})
        for (const std::string& text : list->texts)
            size += text.size() + 2;
    std::string out;
    out.reserve(size);
    appendLine(out, "PHRASES");
    appendLine(out, "PAUSE");
    appendTexts(out, book.randomPhrases);
    appendLine(out, "");
    appendLine(out, "HELLO");
    appendTexts(out, book.greetings);
    appendLine(out, "");
    appendLine(out, "GOODBYE");
    appendTexts(out, book.goodbyes);
    return out;
}

bool SavePhrases(const std::filesystem::path& phraseFile, const PhraseBook& book) {
    return platform::writeFileAtomically(phraseFile, FormatPhrases(book));
}

std::filesystem::path OldPhraseFile(const std::filesystem::path& phraseFile) {
    std::filesystem::path old = phraseFile;
    old += ".old";
    return old;
}

bool SavePhrasesKeepingOld(const std::filesystem::path& phraseFile, const PhraseBook& book) {
    const std::string content = FormatPhrases(book);
    const platform::OpenedFile file = platform::openForReading(phraseFile);
    if (file.refusal != platform::FileRefusal::Missing) {
        if (!file) return false; // there, but not a file that can be read: never replaced
        const auto size = static_cast<std::uintmax_t>(file.status.st_size);
        if (size == content.size()) {
            const auto old = platform::readToEnd(file.file.get());
            if (!old) return false;
            if (*old == content) return true;
        }
        if (size > 0 && !platform::copyFileAtomically(phraseFile, OldPhraseFile(phraseFile))) return false;
    }
    return platform::writeFileAtomically(phraseFile, content);
}

} // namespace quorp::phrases
