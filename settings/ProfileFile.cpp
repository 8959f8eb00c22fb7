/*
 * Keeps a profile file as a vector of lines, each holding its own text, its own line end and the
 * spans of its section or key name and value. Only those spans are read back. The constructor
 * splits the bytes and parseLine records the spans. findKeyLine walks the lines in order to find
 * where a section and key meet, and both find and write rely on it. write either edits one line's
 * text and parses it again, or inserts new lines through insertLine. content() joins each line's
 * text and end, so a file that was only read gives back its exact bytes.
 */
#include "settings/ProfileFile.h"

#include "text/TextEdits.h"

#include <algorithm>

namespace quorp::settings {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// Names compare without regard to the case of ASCII and Latin-1 letters. The text is UTF-8, where the
// Latin-1 capitals U+00C0..U+00DE (except U+00D7) are 0xC3 0x80..0x9E and their small letters 0xC3
// 0xA0..0xBE, so a byte after 0xC3 folds by itself; 0xC3 is never a continuation byte.
unsigned char foldCase(char c, char before) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 'A' && u <= 'Z') return static_cast<unsigned char>(u + 32);
    if (static_cast<unsigned char>(before) == 0xC3 && u >= 0x80 && u <= 0x9E && u != 0x97)
        return static_cast<unsigned char>(u + 32);
    return u;
}

// Folding never changes a byte count, so names of different lengths cannot match. Each side folds
// with its own previous byte, so "Quorp Settings" matches "QUORP SETTINGS", and "É" (0xC3 0x89)
// matches "é" (0xC3 0xA9).
bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (foldCase(a[i], i > 0 ? a[i - 1] : '\0') != foldCase(b[i], i > 0 ? b[i - 1] : '\0')) return false;
    }
    return true;
}

// A lone quote stays, and only the outer pair goes: 'abc' gives abc, "abc' stays as it is, and
// ""x"" gives "x".
std::string_view unquoted(std::string_view s) {
    if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front())
        return s.substr(1, s.size() - 2);
    return s;
}

// What a value text reads as: trimmed, then without one pair of matching quotes.
std::string_view readAs(std::string_view text) {
    return unquoted(text::TrimBlanksAndTabs(text));
}

// Names and values must stay on their one line.
std::string oneLine(std::string_view text) {
    // CR, LF or NUL in a written name or value would split the line or cut the value short when it
    // is read, so each becomes a space.
    std::string result(text);
    std::replace_if(
        result.begin(), result.end(), [](char c) { return c == '\r' || c == '\n' || c == '\0'; }, ' ');
    return result;
}

} // namespace

// Empty content gives no lines. A final line end leaves no empty line after it, and only an
// unterminated last line gets the end "". For example, "a\r\nb" gives "a" with "\r\n" and "b" with
// "".
ProfileFile::ProfileFile(std::string_view content) {
    lines_.reserve(std::size_t(std::count(content.begin(), content.end(), '\n')) + 1);
    bool sawLineEnd = false;
    std::size_t pos = 0;
    while (pos < content.size()) {
        const std::size_t stop = content.find_first_of("\r\n", pos);
        if (stop == std::string_view::npos) {
            lines_.push_back(parseLine(std::string(content.substr(pos)), ""));
            break;
        }
        // A CR followed by LF is one two-byte end, and any other CR or LF is a one-byte end.
        const std::size_t endLength =
            (content[stop] == '\r' && stop + 1 < content.size() && content[stop + 1] == '\n') ? 2 : 1;
        std::string end(content.substr(stop, endLength));
        if (!sawLineEnd) {
            newline_ = end;
            sawLineEnd = true;
        }
        lines_.push_back(parseLine(std::string(content.substr(pos, stop - pos)), std::move(end)));
        pos = stop + endLength;
    }
}

ProfileFile::Line ProfileFile::parseLine(std::string text, std::string end) {
    Line line;
    // The spans below are offsets into line.text, so the text is moved in before the view is
    // taken.
    line.text = std::move(text);
    line.end = std::move(end);
    const std::string_view view(line.text);
    std::size_t first = 0;
    while (first < view.size() && isBlank(view[first]))
        ++first;
    // Blank lines and ';' comments stay Other.
    if (first == view.size() || view[first] == ';') return line;

    if (view[first] == '[') {
        const std::size_t close = view.find(']', first + 1);
        const std::size_t stop = close == std::string_view::npos ? view.size() : close;
        const std::string_view name = text::TrimBlanksAndTabs(view.substr(first + 1, stop - first - 1));
        line.kind = Kind::Section;
        line.nameBegin = std::size_t(name.data() - view.data());
        line.nameEnd = line.nameBegin + name.size();
        return line;
    }

    // The first '=' splits the line. In "  Volume = 5 " the name spans 2..8 and the value spans
    // 11..12.
    const std::size_t equals = view.find('=');
    if (equals == std::string_view::npos) return line;
    const std::string_view name = text::TrimBlanksAndTabs(view.substr(0, equals));
    if (name.empty()) return line;
    line.kind = Kind::Key;
    line.nameBegin = std::size_t(name.data() - view.data());
    line.nameEnd = line.nameBegin + name.size();
    const std::string_view value = text::TrimBlanksAndTabs(view.substr(equals + 1));
    // An empty value gets an empty span just after '=', so write inserts the new value there.
    line.valueBegin = value.empty() ? equals + 1 : std::size_t(value.data() - view.data());
    line.valueEnd = line.valueBegin + value.size();
    return line;
}

// The value is trimmed again after the NUL cut, because the text before a NUL may end in blanks.
std::string ProfileFile::valueOf(const Line& line) {
    std::string_view value =
        std::string_view(line.text).substr(line.valueBegin, line.valueEnd - line.valueBegin);
    // The value ends at a NUL byte, as a C string would.
    value = value.substr(0, value.find('\0'));
    return std::string(readAs(value));
}

std::optional<std::size_t> ProfileFile::findKeyLine(std::string_view section, std::string_view key) const {
    // Each section line resets inSection, so key lines before the first section never match. Every
    // section of the wanted name is searched, and the first matching key in file order wins.
    bool inSection = false;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const Line& line = lines_[i];
        if (line.kind == Kind::Other) continue;
        const std::string_view name =
            std::string_view(line.text).substr(line.nameBegin, line.nameEnd - line.nameBegin);
        if (line.kind == Kind::Section)
            inSection = sameName(name, section);
        else if (inSection && sameName(name, key))
            return i;
    }
    return std::nullopt;
}

std::optional<std::string> ProfileFile::find(std::string_view section, std::string_view key) const {
    const auto index = findKeyLine(section, key);
    if (!index) return std::nullopt;
    return valueOf(lines_[*index]);
}

std::string ProfileFile::read(std::string_view section, std::string_view key,
                              std::string_view fallback) const {
    auto value = find(section, key);
    return value ? std::move(*value) : std::string(fallback);
}

void ProfileFile::insertLine(std::size_t at, std::string text) {
    // An unterminated previous line gets the file's line end first, or the new text would join
    // onto it.
    if (at > 0 && lines_[at - 1].end.empty()) lines_[at - 1].end = newline_;
    lines_.insert(lines_.begin() + std::ptrdiff_t(at), parseLine(std::move(text), newline_));
}

void ProfileFile::write(std::string_view section, std::string_view key, std::string_view value) {
    const std::string sectionName = oneLine(section);
    const std::string keyName = oneLine(key);
    const std::string plain = oneLine(value);
    // A value is quoted only when reading it back would change it. " 5" is written as " 5" in
    // double quotes and reads back with its blank. A value "x" that already has its own quotes
    // gets a second pair, so it reads back with those quotes.
    const std::string encoded = readAs(plain) == plain ? plain : '"' + plain + '"';

    if (const auto index = findKeyLine(sectionName, keyName)) {
        Line& line = lines_[*index];
        // When the value already reads as wanted, the line keeps its bytes, including any quotes
        // or spacing it had.
        if (valueOf(line) == plain) return;
        std::string text = line.text;
        text.replace(line.valueBegin, line.valueEnd - line.valueBegin, encoded);
        // The text's length changed, so the line is parsed again to get new spans. It keeps its
        // own line end.
        line = parseLine(std::move(text), std::move(line.end));
        return;
    }

    // The key goes after the last key line of the first section of that name.
    std::optional<std::size_t> insertAt;
    bool inSection = false;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const Line& line = lines_[i];
        if (line.kind == Kind::Section) {
            // Only the first section of that name takes new keys. A comment after its last key
            // stays below the new key.
            if (inSection) break;
            const std::string_view name =
                std::string_view(line.text).substr(line.nameBegin, line.nameEnd - line.nameBegin);
            inSection = sameName(name, sectionName);
            if (inSection) insertAt = i + 1;
        } else if (inSection && line.kind == Kind::Key) {
            insertAt = i + 1;
        }
    }
    if (insertAt) {
        insertLine(*insertAt, keyName + '=' + encoded);
        return;
    }
    // No such section exists, so the section line and the key are added at the end of the file.
    insertLine(lines_.size(), '[' + sectionName + ']');
    insertLine(lines_.size(), keyName + '=' + encoded);
}

std::string ProfileFile::content() const {
    // The total size is summed first so that the result is allocated once.
    std::size_t size = 0;
    for (const Line& line : lines_)
        size += line.text.size() + line.end.size();
    std::string result;
    result.reserve(size);
    for (const Line& line : lines_) {
        result += line.text;
        result += line.end;
    }
    return result;
}

} // namespace quorp::settings
