/*
 * Maps the engine's phone ids to their symbols and mouth shapes, and translates between those
 * phones and espeak-ng phoneme mnemonics in both directions. Every lookup runs through fixed
 * tables and keeps no state between calls. Symbols gives each id its text and SoundVisemes gives
 * each sound a viseme. The two EspeakEntry tables turn a mnemonic into blank-separated symbols,
 * which listOfSymbols resolves back to ids through phoneId. espeakPhonemesOfSymbols goes the other
 * way: it parses symbols into ids, moves each stress mark in front of its vowel and joins the
 * espeak spellings with '|'.
 */
#include "speech/PhoneSet.h"

#include "text/TextEdits.h"

#include <utility>
#include <vector>

namespace quorp::speech {

namespace {

// Indexed directly by phone id. Entry 0 only pads the array: phoneSymbol and phoneId both start at
// FirstPhoneId. The sounds from 10 on are in alphabetical order, and SoundVisemes and
// espeakOfPhone's case numbers rely on that order.
constexpr std::array<std::string_view, LastPhoneId + 1> Symbols = {
    "",   "-",  "!",  "&",  ",",  ".",  "?",  "_",  "1",  "2",  // 0..9
    "aa", "ae", "ah", "ao", "aw", "ax", "ay", "b",  "ch", "d",  // 10..19
    "dh", "eh", "er", "ey", "f",  "g",  "h",  "ih", "iy", "jh", // 20..29
    "k",  "l",  "m",  "n",  "ng", "ow", "oy", "p",  "r",  "s",  // 30..39
    "sh", "t",  "th", "uh", "uw", "v",  "w",  "y",  "z",  "zh", // 40..49
};

// Viseme of each sound, in the order of Symbols from id 10 on.
constexpr std::array<int, LastPhoneId - FirstSoundPhoneId + 1> SoundVisemes = {
    2,  1,  1,  3,  9,  1,  11, 21, 16, 19, // aa ae ah ao aw ax ay b ch d
    17, 4,  5,  4,  18, 20, 12, 6,  6,  16, // dh eh er ey f g h ih iy jh
    20, 14, 21, 19, 20, 8,  10, 21, 13, 15, // k l m n ng ow oy p r s
    16, 19, 17, 4,  7,  18, 7,  6,  15, 16, // sh t th uh uw v w y z zh
};

// espeak-ng's phonemes as its English voices name them, with the phones each stands for.
struct EspeakEntry {
    // As espeak writes it, compared exactly, so case matters: "N" is ng while "n" is n.
    std::string_view mnemonic;
    // One to three blank-separated phone symbols, in the form listOfSymbols reads.
    std::string_view symbols;
};
// Searched in order for an exact match. Several mnemonics stand for two phones, e.g. "A@" gives
// "aa r", a PhoneList with count 2.
constexpr EspeakEntry EspeakPhonemes[] = {
    {"p", "p"},       {"b", "b"},       {"t", "t"},     {"d", "d"},      {"k", "k"},       {"g", "g"},
    {"m", "m"},       {"n", "n"},       {"N", "ng"},    {"f", "f"},      {"v", "v"},       {"T", "th"},
    {"D", "dh"},      {"s", "s"},       {"z", "z"},     {"S", "sh"},     {"Z", "zh"},      {"h", "h"},
    {"tS", "ch"},     {"dZ", "jh"},     {"l", "l"},     {"r", "r"},      {"r-", "r"},      {"w", "w"},
    {"j", "y"},       {"x", "k"},       {"?", "t"},     {"t#", "t"},     {"d#", "d"},      {"@L", "ax l"},
    {"n-", "ax n"},   {"m-", "ax m"},   {"l-", "ax l"}, {"a", "ae"},     {"aa", "ae"},     {"a#", "ax"},
    {"A:", "aa"},     {"A", "aa"},      {"A@", "aa r"}, {"0", "aa"},     {"O:", "ao"},     {"O", "ao"},
    {"O@", "ao r"},   {"o@", "ao r"},   {"oU", "ow"},   {"o", "ow"},     {"V", "ah"},      {"@", "ax"},
    {"3", "er"},      {"3:", "er"},     {"E", "eh"},    {"e@", "eh r"},  {"eI", "ey"},     {"e", "ey"},
    {"I", "ih"},      {"i", "iy"},      {"i:", "iy"},   {"i@", "iy ax"}, {"i@3", "ih r"},  {"U", "uh"},
    {"U@", "uh r"},   {"u:", "uw"},     {"u", "uw"},    {"aU", "aw"},    {"aU@", "aw er"}, {"aI", "ay"},
    {"aI@", "ay er"}, {"aI3", "ay er"}, {"OI", "oy"},   {"y", "iy"},     {"R", "r"},       {"c", "k"},
    {"C", "h"},       {"J", "n"},
};

// By leading letter, for the phonemes of other languages that the table above does not name.
constexpr EspeakEntry LeadingLetters[] = {
    {"a", "aa"}, {"e", "ey"}, {"i", "iy"}, {"o", "ow"}, {"u", "uw"}, {"y", "iy"}, {"E", "eh"}, {"I", "ih"},
    {"O", "ao"}, {"U", "uh"}, {"V", "ah"}, {"@", "ax"}, {"3", "er"}, {"0", "aa"}, {"A", "aa"}, {"2", "uh"},
    {"9", "er"}, {"Y", "ih"}, {"W", "ao"}, {"p", "p"},  {"b", "b"},  {"t", "t"},  {"d", "d"},  {"k", "k"},
    {"g", "g"},  {"m", "m"},  {"n", "n"},  {"N", "ng"}, {"f", "f"},  {"v", "v"},  {"T", "th"}, {"D", "dh"},
    {"s", "s"},  {"z", "z"},  {"S", "sh"}, {"Z", "zh"}, {"h", "h"},  {"l", "l"},  {"r", "r"},  {"R", "r"},
    {"w", "w"},  {"j", "y"},  {"x", "k"},  {"c", "k"},  {"q", "k"},  {"C", "h"},  {"J", "n"},  {"L", "l"},
    {"G", "g"},  {"X", "h"},  {"B", "b"},  {"F", "f"},  {"H", "h"},  {"M", "m"},  {"K", "k"},  {"P", "p"},
};

// Splits at single blanks and resolves each piece with phoneId, so "ay er" gives ids 16 and 22
// with count 2. It stops after three ids, the capacity of PhoneList. A symbol the set lacks comes
// out as id 0.
PhoneList listOfSymbols(std::string_view symbols) {
    PhoneList list;
    std::size_t pos = 0;
    while (pos < symbols.size() && list.count < static_cast<int>(list.ids.size())) {
        // find gives npos when no blank is left, and min turns that into the end of the string.
        const std::size_t end = std::min(symbols.find(' ', pos), symbols.size());
        list.ids[static_cast<std::size_t>(list.count++)] = phoneId(symbols.substr(pos, end - pos));
        // After the last symbol, pos passes the end and the loop stops.
        pos = end + 1;
    }
    return list;
}

// Linear search giving the first entry whose mnemonic equals the name exactly, or nullptr.
const EspeakEntry* find(const auto& table, std::string_view mnemonic) {
    for (const EspeakEntry& entry : table)
        if (entry.mnemonic == mnemonic) return &entry;
    return nullptr;
}

// Only ids from FirstSoundPhoneId count, and only when the symbol starts with a vowel letter. So
// er (22) and ow (35) are vowels while w and y are not.
bool isVowelPhone(int id) {
    const std::string_view s = phoneSymbol(id);
    return id >= FirstSoundPhoneId &&
           (s[0] == 'a' || s[0] == 'e' || s[0] == 'i' || s[0] == 'o' || s[0] == 'u');
}

// espeak-ng's spelling of each sound for the phoneme input.
std::string_view espeakOfPhone(int id, bool stressed) {
    // Only sounds whose espeak spelling differs from the phone symbol are listed. For er, stressed
    // picks the long form: "er 1" gives "3:", a bare "er" gives "3".
    switch (id) {
    case 10:
        return "A:";
    case 11:
        return "a";
    case 12:
        return "V";
    case 13:
        return "O:";
    case 14:
        return "aU";
    case 15:
        return "@";
    case 16:
        return "aI";
    case 18:
        return "tS";
    case 20:
        return "D";
    case 21:
        return "E";
    case 22:
        return stressed ? "3:" : "3";
    case 23:
        return "eI";
    case 27:
        return "I";
    case 28:
        return "i:";
    case 29:
        return "dZ";
    case 34:
        return "N";
    case 35:
        return "oU";
    case 36:
        return "OI";
    case 40:
        return "S";
    case 42:
        return "T";
    case 43:
        return "U";
    case 44:
        return "u:";
    case 47:
        return "j";
    case 49:
        return "Z";
    default:
        return phoneSymbol(id); // b d f g h k l m n p r s t v w z
    }
}

} // namespace

// Ids outside 1..49 give an empty view instead of indexing past the table.
std::string_view phoneSymbol(int id) {
    if (id < FirstPhoneId || id > LastPhoneId) return {};
    return Symbols[static_cast<std::size_t>(id)];
}

// The input is lower-cased before the comparison, so "AA" finds id 10. A linear search over the 49
// ids.
int phoneId(std::string_view symbol) {
    const std::string wanted = text::LowerAscii(symbol);
    for (int id = FirstPhoneId; id <= LastPhoneId; ++id)
        if (Symbols[static_cast<std::size_t>(id)] == wanted) return id;
    return 0;
}

// Silence (7) gives 0. Other ids below 10, and ids past 49, give -1. Sounds index SoundVisemes
// from id 10: b (17) reads entry 7 and gives 21.
int visemeOfPhone(int id) {
    if (id == SilencePhoneId) return 0;
    if (id < FirstSoundPhoneId || id > LastPhoneId) return -1;
    return SoundVisemes[static_cast<std::size_t>(id - FirstSoundPhoneId)];
}

// A mnemonic starting with '_' (e.g. "_:") is silence. Otherwise trailing variant marks are
// stripped one at a time, with the exact table tried before each strip: "I2" loses its '2' and
// matches "I". A last character that is not a mark, as in "e:", stops the loop; the first letter
// is then looked up, giving ey. Empty or unmatched input gives count 0.
PhoneList phonesOfEspeakPhoneme(std::string_view mnemonic) {
    if (mnemonic.empty()) return {};
    if (mnemonic.front() == '_') return listOfSymbols("_");
    // Exact name first, then without espeak's trailing variant marks ("I2", "t#", "n;"), then the letter.
    std::string_view name = mnemonic;
    while (!name.empty()) {
        if (const EspeakEntry* entry = find(EspeakPhonemes, name)) return listOfSymbols(entry->symbols);
        const char last = name.back();
        if (last != '#' && last != ';' && last != '/' && last != '2' && last != '5' && last != '-' &&
            last != '^' && last != '!' && last != '\'')
            break;
        name.remove_suffix(1);
    }
    // A name stripped to nothing, as "2'" is, has no letter to fall back on and gives an empty
    // list.
    if (!name.empty())
        if (const EspeakEntry* entry = find(LeadingLetters, name.substr(0, 1)))
            return listOfSymbols(entry->symbols);
    return {};
}

// Works in three passes: every symbol becomes an id (an unknown one throws), each id becomes one
// espeak part in `parts`, and the parts are joined.
std::string espeakPhonemesOfSymbols(std::string_view symbols) {
    // First the symbols as ids, so a stress mark can look ahead of its vowel.
    std::vector<int> ids;
    std::size_t pos = 0;
    while (pos < symbols.size()) {
        while (pos < symbols.size() && (symbols[pos] == ' ' || symbols[pos] == '\t'))
            ++pos;
        // Trailing blanks or tabs end the scan without producing an empty symbol.
        if (pos >= symbols.size()) break;
        std::size_t end = pos;
        while (end < symbols.size() && symbols[end] != ' ' && symbols[end] != '\t')
            ++end;
        const std::string_view symbol = symbols.substr(pos, end - pos);
        const int id = phoneId(symbol);
        if (id == 0) throw PhoneSymbolError("unknown phone symbol \"" + std::string(symbol) + "\"");
        ids.push_back(id);
        pos = end;
    }

    // Each written sound with the place where its stress mark would go.
    std::vector<std::string> parts;
    // lastVowelPart indexes the latest vowel's part. A consonant after the vowel leaves it alone,
    // so "eh l 1" still stresses eh; a pause or word gap clears it. vowelHasStress stops a second
    // mark on the same vowel.
    int lastVowelPart = -1;
    bool vowelHasStress = false;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const int id = ids[i];
        // A stress mark becomes a prefix of its vowel's part: "'" for 1, "," for 2. "h eh 1 l ow"
        // gives the parts h, 'E, l, oU.
        if (id == 8 || id == 9) {
            // Rejects "1 aa" (no vowel yet), "aa & 1" (the gap cleared it) and "aa 1 2" (already
            // stressed).
            if (lastVowelPart < 0 || vowelHasStress)
                throw PhoneSymbolError("stress mark \"" + std::string(phoneSymbol(id)) +
                                       "\" does not follow a vowel");
            parts[static_cast<std::size_t>(lastVowelPart)].insert(0, id == 8 ? "'" : ",");
            vowelHasStress = true;
            continue;
        }
        // The syllable boundary "-" writes nothing.
        if (id == 1) continue;
        // The word boundary becomes a blank part, which the join leaves without '|' on either
        // side.
        if (id == 3) {
            parts.emplace_back(" ");
            lastVowelPart = -1;
            continue;
        }
        // Ids 2..7 except the word boundary: ',' (4) and silence (7) give the short pause "_",
        // while '!', '.' and '?' give "_:".
        if (id >= 2 && id <= 7) {
            parts.emplace_back(id == 4 || id == SilencePhoneId ? "_" : "_:");
            lastVowelPart = -1;
            continue;
        }
        // Only the next id is checked, so a mark right after er picks the long spelling.
        const bool stressed = i + 1 < ids.size() && (ids[i + 1] == 8 || ids[i + 1] == 9);
        parts.emplace_back(espeakOfPhone(id, stressed));
        if (isVowelPhone(id)) {
            lastVowelPart = static_cast<int>(parts.size()) - 1;
            vowelHasStress = false;
        }
    }

    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const bool gap = parts[i] == " ";
        // '|' goes only between two adjacent sounds or pauses: "h eh 1 l ow & aa" gives "h|'E|l|oU
        // A:".
        if (i > 0 && !gap && parts[i - 1] != " ") out += '|';
        out += parts[i];
    }
    return out;
}

} // namespace quorp::speech
