#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorp::settings {

// A private-profile ("INI") file held as its lines, for reading keys and changing them in place. The text
// is UTF-8: the settings file is decoded (text::DecodeIncomingText) before it is parsed here.
//
// Format:
// - A section line starts (after blanks) with '[' and names the section up to the first ']' (or the end
//   of the line when there is none); the name is trimmed of blanks.
// - In a section, a key line holds a name, '=' and a value. The name is the text before the first '=',
//   trimmed; the value is the text after it up to the end of the line or a NUL byte, trimmed, and without
//   one pair of matching single or double quotes around it.
// - Section and key names match without regard to case (ASCII and Latin-1 letters, in UTF-8).
// - Lines starting (after blanks) with ';' are comments. Lines without '=' or with an empty name, and lines
//   before the first section, are not keys. All of them are kept as they are.
// - When a name occurs more than once, the first occurrence in the file wins: a read looks through the
//   sections of that name in file order and takes the first matching key, and a write changes that same
//   line, so what is written is what is read next.
// Blanks here are spaces and tabs. Line ends may be LF, CRLF or a lone CR; every line keeps its own, and
// lines added by a write get the file's first line end (LF for a file that has none).
class ProfileFile {
public:
    ProfileFile() = default;
    explicit ProfileFile(std::string_view content);

    // The value of the key, or nothing when the section or the key is missing.
    std::optional<std::string> find(std::string_view section, std::string_view key) const;
    // The value of the key, or `fallback` when the section or the key is missing.
    std::string read(std::string_view section, std::string_view key, std::string_view fallback) const;

    // Sets the key's value: replaces the value of the existing line in place (a line whose value already
    // reads as `value` stays untouched), or adds "key=value" after the last key line of the section (right
    // after its section line when it has none), or adds the section with the key at the end of the file.
    // Every other line keeps its bytes. Line breaks and NUL bytes in names and values become blanks, and a
    // value that would not read back as itself (surrounding blanks, or already enclosed in a matching pair
    // of quotes) is written in double quotes, so that find() afterwards gives the value written.
    void write(std::string_view section, std::string_view key, std::string_view value);

    // The whole file as bytes.
    std::string content() const;

private:
    enum class Kind { Other, Section, Key };
    struct Line {
        std::string text; // without its line end
        std::string end;  // "\n", "\r\n", "\r" or "" for an unterminated last line
        Kind kind = Kind::Other;
        std::size_t nameBegin = 0, nameEnd = 0;   // section or key name, trimmed
        std::size_t valueBegin = 0, valueEnd = 0; // key value span, trimmed, quotes included
    };

    static Line parseLine(std::string text, std::string end);
    static std::string valueOf(const Line& line);
    std::optional<std::size_t> findKeyLine(std::string_view section, std::string_view key) const;
    void insertLine(std::size_t at, std::string text);

    std::vector<Line> lines_;
    std::string newline_ = "\n";
};

} // namespace quorp::settings
