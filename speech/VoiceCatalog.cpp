/*
 * Matches platform voice tokens against ";"-separated attribute queries, and derives a voice's
 * Language attribute for an espeak-ng language from a constant table of locale ids. selectVoices
 * keeps the voices that pass voiceMatches on the required query and orders them by the optional
 * one. voiceMatches splits a query into parts and hands each to conditionHolds, which reads the
 * attribute through attributeOf. Language values are compared as numbers through languageMatches
 * and hexNumber. No state is kept between calls.
 */
#include "speech/VoiceCatalog.h"

#include "text/TextEdits.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <optional>

namespace quorp::speech {

namespace {

struct LocaleEntry {
    std::string_view language;
    unsigned id;
};

// Locale ids of the languages espeak-ng speaks, where the platform's locale list has one.
constexpr LocaleEntry Locales[] = {
    {"af", 0x0436}, {"am", 0x045E},     {"ar", 0x0401},     {"as", 0x044D},    {"az", 0x042C},
    {"ba", 0x046D}, {"be", 0x0423},     {"bg", 0x0402},     {"bn", 0x0445},    {"bs", 0x141A},
    {"ca", 0x0403}, {"cmn", 0x0804},    {"cs", 0x0405},     {"cy", 0x0452},    {"da", 0x0406},
    {"de", 0x0407}, {"el", 0x0408},     {"en-029", 0x2409}, {"en-gb", 0x0809}, {"en-us", 0x0409},
    {"es", 0x0C0A}, {"es-419", 0x580A}, {"et", 0x0425},     {"eu", 0x042D},    {"fa", 0x0429},
    {"fi", 0x040B}, {"fr", 0x040C},     {"fr-be", 0x080C},  {"fr-ch", 0x100C}, {"fr-fr", 0x040C},
    {"ga", 0x083C}, {"gd", 0x0491},     {"gu", 0x0447},     {"he", 0x040D},    {"hi", 0x0439},
    {"hr", 0x041A}, {"hu", 0x040E},     {"hy", 0x042B},     {"id", 0x0421},    {"is", 0x040F},
    {"it", 0x0410}, {"ja", 0x0411},     {"ka", 0x0437},     {"kk", 0x043F},    {"kl", 0x046F},
    {"kn", 0x044B}, {"ko", 0x0412},     {"ky", 0x0440},     {"lb", 0x046E},    {"lt", 0x0427},
    {"lv", 0x0426}, {"mi", 0x0481},     {"mk", 0x042F},     {"ml", 0x044C},    {"mn", 0x0450},
    {"mr", 0x044E}, {"ms", 0x043E},     {"mt", 0x043A},     {"my", 0x0455},    {"nb", 0x0414},
    {"ne", 0x0461}, {"nl", 0x0413},     {"or", 0x0448},     {"pa", 0x0446},    {"pl", 0x0415},
    {"pt", 0x0816}, {"pt-br", 0x0416},  {"ro", 0x0418},     {"ru", 0x0419},    {"si", 0x045B},
    {"sk", 0x041B}, {"sl", 0x0424},     {"sq", 0x041C},     {"sr", 0x081A},    {"sv", 0x041D},
    {"sw", 0x0441}, {"ta", 0x0449},     {"te", 0x044A},     {"th", 0x041E},    {"tk", 0x0442},
    {"tn", 0x0432}, {"tr", 0x041F},     {"tt", 0x0444},     {"ug", 0x0480},    {"uk", 0x0422},
    {"ur", 0x0420}, {"uz", 0x0443},     {"vi", 0x042A},     {"yo", 0x046A},    {"yue", 0x0C04},
};

// Accepts 1 to 8 hex digits in either case, so the value always fits 32 bits; empty or longer
// text, blanks or a "0x" prefix give nothing. "409" gives 4*256+0*16+9 = 1033.
std::optional<unsigned> hexNumber(std::string_view text) {
    if (text.empty() || text.size() > 8) return std::nullopt;
    unsigned value = 0;
    for (char c : text) {
        const int lower = std::tolower(static_cast<unsigned char>(c));
        if (lower >= '0' && lower <= '9')
            value = value * 16 + static_cast<unsigned>(lower - '0');
        else if (lower >= 'a' && lower <= 'f')
            value = value * 16 + static_cast<unsigned>(lower - 'a' + 10);
        else
            return std::nullopt;
    }
    return value;
}

// Comparing numbers rather than text lets "0409" match "409". A wanted value that is not hex
// matches nothing. The "<=" condition also checks the last part, even an empty one after a
// trailing ";".
bool languageMatches(std::string_view voiceIds, std::string_view wanted) {
    const auto want = hexNumber(wanted);
    if (!want) return false;
    std::size_t pos = 0;
    while (pos <= voiceIds.size()) {
        const std::size_t end = std::min(voiceIds.find(';', pos), voiceIds.size());
        if (hexNumber(voiceIds.substr(pos, end - pos)) == want) return true;
        pos = end + 1;
    }
    return false;
}

// The value of a voice's attribute, or nothing when the voice has no such attribute.
std::optional<std::string> attributeOf(const platform::VoiceToken& voice, const std::string& key) {
    // Name is returned even when empty; Language counts as absent when empty.
    if (key == "name") return voice.name;
    if (key == "language" && !voice.language.empty()) return voice.language;
    return std::nullopt;
}

// Blank or empty parts, as from ";;" or a trailing ";", always hold.
bool conditionHolds(const platform::VoiceToken& voice, std::string_view condition) {
    while (!condition.empty() && condition.front() == ' ')
        condition.remove_prefix(1);
    if (condition.empty()) return true;
    const std::size_t equals = condition.find('=');
    // "!=" is recognised only when "!" directly precedes the first "="; the equals > 0 test keeps
    // the index in range. Trailing blanks are trimmed from the key, but nothing is trimmed from
    // the value.
    const bool negated = equals != std::string_view::npos && equals > 0 && condition[equals - 1] == '!';
    std::string_view keyText = condition.substr(0, negated ? equals - 1 : equals);
    while (!keyText.empty() && keyText.back() == ' ')
        keyText.remove_suffix(1);
    const std::string key = text::LowerAscii(keyText);
    const std::optional<std::string> value = attributeOf(voice, key);
    if (equals == std::string_view::npos) return value.has_value();
    const std::string_view wanted = condition.substr(equals + 1);
    bool equal = false;
    // A missing attribute leaves equal false, so "Key!=Value" holds for a voice without that
    // attribute.
    if (value) equal = key == "language" ? languageMatches(*value, wanted) : *value == wanted;
    return negated ? !equal : equal;
}

} // namespace

// Drops the last "-" part until a table entry matches. "fr-ca" falls back to "fr", 0x040C, giving
// "40C;C". "en-au" falls back to "en", which has no entry, so the result is empty.
std::string languageAttributeOf(std::string_view espeakLanguage) {
    std::string language = text::LowerAscii(espeakLanguage);
    for (;;) {
        for (const LocaleEntry& entry : Locales) {
            if (entry.language != language) continue;
            char text[32];
            // The low ten bits are the id of the language as a whole: 0x0409 & 0x3FF = 0x9 gives
            // "409;9".
            std::snprintf(text, sizeof text, "%X;%X", entry.id, entry.id & 0x3FFu);
            return text;
        }
        const std::size_t dash = language.rfind('-');
        if (dash == std::string::npos) return {};
        language.resize(dash);
    }
}

// Every part must hold. An empty query is one empty part, which holds.
bool voiceMatches(const platform::VoiceToken& voice, std::string_view query) {
    std::size_t pos = 0;
    while (pos <= query.size()) {
        const std::size_t end = std::min(query.find(';', pos), query.size());
        if (!conditionHolds(voice, query.substr(pos, end - pos))) return false;
        pos = end + 1;
    }
    return true;
}

// Voices failing required are dropped. Both groups keep the given order, and the result holds
// copies.
std::vector<platform::VoiceToken> selectVoices(const std::vector<platform::VoiceToken>& voices,
                                               std::string_view required, std::string_view optional) {
    std::vector<platform::VoiceToken> preferred;
    std::vector<platform::VoiceToken> others;
    for (const platform::VoiceToken& voice : voices) {
        if (!voiceMatches(voice, required)) continue;
        (voiceMatches(voice, optional) ? preferred : others).push_back(voice);
    }
    preferred.insert(preferred.end(), others.begin(), others.end());
    return preferred;
}

} // namespace quorp::speech
