#include "phrases/PhraseImport.h"

#include "platform/posix/SafeFile.h"
#include "text/IncomingText.h"

#include <array>
#include <ext/stdio_filebuf.h>
#include <fstream>
#include <sstream>

namespace quorp::phrases {

namespace {

struct Header {
    std::string_view word;
    bool switches; // false for "PHRASES", which leaves the current list as it is
    int list;      // index into the targets below; -1 no list
};

constexpr std::array<Header, 13> Headers{{
    {"PHRASES", false, -1},
    {"HELLO", true, 0},
    {"PAUSE", true, 1},
    {"GOODBYE", true, 2},
    {"EJECT DISK", true, -1},
    {"INSERT DISK", true, -1},
    {"TURN ON", true, -1},
    {"TURN OFF", true, -1},
    {"USER SWITCHED OUT", true, -1},
    {"USER SWITCHED IN", true, -1},
    {"MENU CHOICE", true, -1},
    {"PROCESS FINISHED", true, -1},
    {"PROCESS ABORTED", true, -1},
}};
constexpr std::array<ImportTarget, 3> Targets = {ImportTarget::Greetings, ImportTarget::RandomPhrases,
                                                 ImportTarget::Goodbyes};
constexpr std::size_t LongestHeader = 17;

bool isLineEnd(char c) {
    return c == '\r' || c == '\n';
}

// Reads comma-delimited fields one after the other.
class FieldReader {
public:
    explicit FieldReader(std::string_view text) : text_(text) {}

    // Skips blanks and empty lines before the next pair; false at the end of the text.
    bool startPair() {
        while (at_ < text_.size() && (text_[at_] == ' ' || isLineEnd(text_[at_])))
            ++at_;
        return at_ < text_.size();
    }

    // The next field; throws at the end of the text.
    std::string field() {
        while (at_ < text_.size() && text_[at_] == ' ')
            ++at_;
        if (at_ >= text_.size())
            throw ImportError{InputPastEndError, ImportErrorSource, "Input past end of file"};
        std::string value;
        if (text_[at_] == '"') {
            ++at_;
            while (at_ < text_.size() && !isLineEnd(text_[at_])) {
                if (text_[at_] == '"') {
                    if (at_ + 1 < text_.size() && text_[at_ + 1] == '"') {
                        value += '"';
                        at_ += 2;
                        continue;
                    }
                    ++at_;
                    break;
                }
                value += text_[at_++];
            }
            while (at_ < text_.size() && text_[at_] != ',' && !isLineEnd(text_[at_]))
                ++at_;
        } else {
            const std::size_t start = at_;
            while (at_ < text_.size() && text_[at_] != ',' && !isLineEnd(text_[at_]))
                ++at_;
            value.assign(text_.substr(start, at_ - start));
            const std::size_t last = value.find_last_not_of(' ');
            value.erase(last == std::string::npos ? 0 : last + 1);
        }
        endField();
        return value;
    }

private:
    // Passes the field's end: a comma, or one line end (CR LF counts as one).
    void endField() {
        if (at_ >= text_.size()) return;
        if (text_[at_] == ',') {
            ++at_;
        } else if (text_[at_] == '\r') {
            ++at_;
            if (at_ < text_.size() && text_[at_] == '\n') ++at_;
        } else {
            ++at_;
        }
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

std::vector<ImportedPhrase> readAs(const std::filesystem::path& file, ImportFormat format) {
    const std::string text = ReadImportFile(file);
    return format == ImportFormat::Sections ? ReadSectionPhrases(text) : ReadPairPhrases(text);
}

PhraseList& listOf(PhraseBook& book, ImportTarget target) {
    switch (target) {
    case ImportTarget::Greetings:
        return book.greetings;
    case ImportTarget::RandomPhrases:
        return book.randomPhrases;
    case ImportTarget::Goodbyes:
        break;
    }
    return book.goodbyes;
}

} // namespace

ImportFormat FormatOfFilterEntry(int entry) {
    return entry == 1 ? ImportFormat::Sections : ImportFormat::Pairs;
}

std::vector<ImportedPhrase> ReadSectionPhrases(std::string_view text) {
    std::vector<ImportedPhrase> phrases;
    std::string gathered;
    int list = -1;
    for (const char c : text) {
        if (!isLineEnd(c)) {
            gathered += c;
            if (gathered.size() > LongestHeader) continue;
            for (const Header& header : Headers)
                if (gathered == header.word) {
                    if (header.switches) list = header.list;
                    gathered.clear();
                    break;
                }
            continue;
        }
        if (gathered.find_first_not_of(' ') == std::string::npos) continue; // carried into the next line
        if (list >= 0) phrases.push_back({Targets[static_cast<std::size_t>(list)], gathered});
        gathered.clear();
    }
    return phrases;
}

std::vector<ImportedPhrase> ReadPairPhrases(std::string_view text) {
    std::vector<ImportedPhrase> phrases;
    FieldReader reader(text);
    while (reader.startPair()) {
        const std::string category = reader.field();
        std::string phrase = reader.field();
        if (category == "GREETING")
            phrases.push_back({ImportTarget::Greetings, std::move(phrase)});
        else if (category == "RANDOMPHRASE")
            phrases.push_back({ImportTarget::RandomPhrases, std::move(phrase)});
        else if (category == "EXIT")
            phrases.push_back({ImportTarget::Goodbyes, std::move(phrase)});
    }
    return phrases;
}

std::string ReadImportFile(const std::filesystem::path& file) {
    std::error_code error;
    const auto status = std::filesystem::status(file, error);
    if (status.type() == std::filesystem::file_type::not_found)
        throw ImportError{FileNotFoundError, ImportErrorSource, "File not found"};
    if (status.type() != std::filesystem::file_type::regular)
        throw ImportError{FileAccessError, ImportErrorSource, "Path/File access error"};
    platform::OpenedFile opened = platform::openForReading(file); // never waits on a pipe swapped in
    if (!opened) throw ImportError{PermissionDeniedError, ImportErrorSource, "Permission denied"};
    __gnu_cxx::stdio_filebuf<char> buffer(opened.file.release(), std::ios::in | std::ios::binary);
    std::istream in(&buffer);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (in.bad()) throw ImportError{FileAccessError, ImportErrorSource, "Path/File access error"};
    return text::DecodeIncomingText(bytes.str());
}

void ImportPhrases(const std::filesystem::path& file, ImportFormat format, PhraseBook& book) {
    // The first pass counts, the second stores; the book changes only once both have succeeded.
    std::array<int, 3> counts{book.greetings.count(), book.randomPhrases.count(), book.goodbyes.count()};
    for (const ImportedPhrase& phrase : readAs(file, format))
        ++counts[static_cast<std::size_t>(phrase.target)];

    PhraseBook grown = book;
    for (const ImportTarget target : Targets)
        listOf(grown, target)
            .texts.reserve(static_cast<std::size_t>(counts[static_cast<std::size_t>(target)]));
    for (ImportedPhrase& phrase : readAs(file, format))
        listOf(grown, phrase.target).texts.push_back(std::move(phrase.text));
    for (const ImportTarget target : Targets)
        if (listOf(grown, target).count() != counts[static_cast<std::size_t>(target)])
            throw ImportError{FileChangedError, ImportErrorSource, "The file changed while it was read"};
    book = std::move(grown);
}

std::string ImportErrorMessage(const ImportError& error) {
    return "An error #" + std::to_string(error.number) + " has occurred: " + error.description +
           " happened while reading the file!";
}

} // namespace quorp::phrases
