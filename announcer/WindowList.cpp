#include "announcer/WindowList.h"

#include "text/IncomingText.h"
#include "text/TextEdits.h"

namespace quorp::announcer {

const std::array<const char*, 35> DefaultWindowTitles = {
    "My Computer",
    "My Documents",
    "Control Panel",
    "Accessibility Options",
    "Add or Remove Programs",
    "Administrative Tools",
    "Automatic Updates",
    "Date and Time Properties",
    "Display Properties",
    "Folder Options",
    "Fonts",
    "Game Controllers",
    "Internet Properties",
    "Keyboard Properties",
    "Mouse Properties",
    "Network Connections",
    "Phone and Modem Options",
    "Power Options Properties",
    "Printers and Faxes",
    "Regional and Language Options",
    "Scanners and Cameras",
    "Scheduled Tasks",
    "Windows Security Center",
    "Sounds and Audio Devices Properties",
    "Speech Properties",
    "System Properties",
    "Taskbar and Start Menu Properties",
    "User Accounts",
    "Windows Firewall",
    "Run",
    "Search Results",
    "My Network Places",
    "Recycle Bin",
    "Shared Documents",
    "Add Hardware Wizard",
};

std::string DefaultWindowListText() {
    std::string text;
    for (const char* title : DefaultWindowTitles) {
        text += '"';
        text += title;
        text += "\"\r\n";
    }
    return text;
}

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}
bool isLineEnd(char c) {
    return c == '\r' || c == '\n';
}

char32_t lowerCase(char32_t c) {
    if (c >= 'A' && c <= 'Z') return c + 32;
    if (c < 0xC0) return c;
    if (c <= 0xDE) return c == 0xD7 ? c : c + 32;              // Latin-1 letters
    if (c >= 0x100 && c <= 0x137) return c | 1U;               // Latin Extended-A, pairs
    if (c >= 0x139 && c <= 0x148) return (c & 1u) ? c + 1 : c; // odd capitals
    if (c >= 0x14A && c <= 0x177) return c | 1U;               // even capitals
    if (c == 0x178) return 0xFF;                               // Y with diaeresis
    if (c >= 0x179 && c <= 0x17E) return (c & 1u) ? c + 1 : c; // odd capitals
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 32; // Greek
    if (c >= 0x410 && c <= 0x42F) return c + 32;               // Cyrillic
    if (c >= 0x400 && c <= 0x40F) return c + 80;               // Cyrillic with marks
    return c;
}

} // namespace

std::string FoldCase(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t at = 0; at < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[at]);
        if (lead < 0x80) {
            out += static_cast<char>(lead >= 'A' && lead <= 'Z' ? lead + 32 : lead);
            ++at;
            continue;
        }
        const std::size_t start = at;
        const char32_t code = text::NextCodePoint(utf8, at);
        if (code == U'\uFFFD') { // not UTF-8 (or the replacement character itself): copied as it is
            out.append(utf8.substr(start, at - start));
            continue;
        }
        text::AppendUtf8(out, lowerCase(code));
    }
    return out;
}

std::optional<std::vector<std::string>> ReadWindowList(std::string_view bytes, bool truncated) {
    if (bytes.substr(0, text::Utf8ByteOrderMark.size()) == text::Utf8ByteOrderMark)
        bytes.remove_prefix(text::Utf8ByteOrderMark.size());
    std::vector<std::string> titles; // as read; decoded at the end, all in the same way
    std::size_t at = 0;
    const std::size_t end = bytes.size();
    bool fieldExpected = false; // a comma was read: a field follows, if only an empty one
    while (titles.size() < WindowSlotCount) {
        if (at >= end && !fieldExpected) break;
        while (at < end && isBlank(bytes[at]))
            ++at;
        std::string_view field;
        if (at < end && bytes[at] == '"') {
            const std::size_t close = bytes.find('"', at + 1);
            if (close == std::string_view::npos) return std::nullopt; // never closed (or cut off)
            field = bytes.substr(at + 1, close - at - 1);
            at = close + 1;
            while (at < end && bytes[at] != ',' && !isLineEnd(bytes[at]))
                ++at;
        } else {
            const std::size_t start = at;
            while (at < end && bytes[at] != ',' && !isLineEnd(bytes[at]))
                ++at;
            field = text::TrimTrailingBlanksAndTabs(bytes.substr(start, at - start));
        }
        if (at >= end && truncated) return std::nullopt; // the field may go on past what was read
        if (field.find('\0') != std::string_view::npos) return std::nullopt;
        titles.emplace_back(field);
        fieldExpected = false;
        if (at < end) {
            if (bytes[at] == ',') {
                fieldExpected = true;
                ++at;
            } else {
                if (bytes[at] == '\r' && at + 1 < end && bytes[at + 1] == '\n') ++at;
                ++at;
            }
        }
    }
    // The fields are the whole of the file as far as it counts (the separators are ASCII): UTF-8 when all of
    // them are, else Windows-1252.
    bool utf8 = true;
    for (const std::string& title : titles)
        utf8 = utf8 && text::IsValidUtf8(title);
    if (!utf8)
        for (std::string& title : titles)
            title = text::Windows1252ToUtf8(title);
    return titles;
}

} // namespace quorp::announcer
