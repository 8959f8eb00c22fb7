/*
 * Checks the phone set against fixed tables. It covers the symbol and id table, case-blind lookup,
 * the viseme of every sound, the mapping of espeak phoneme names to US phones, and the mapping of
 * US symbol text to espeak phoneme input, including which symbol texts are refused.
 */
#include "speech/PhoneSet.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using namespace quorp::speech;

namespace {

// A PhoneList keeps a fixed array and a count, so only the first count ids are meaningful.
std::vector<int> ids(const PhoneList& list) {
    return {list.ids.begin(), list.ids.begin() + list.count};
}

// Splits on whitespace; an unknown symbol turns into id 0.
std::vector<int> idsOf(const std::string& symbols) {
    std::vector<int> out;
    std::istringstream in(symbols);
    for (std::string s; in >> s;)
        out.push_back(phoneId(s));
    return out;
}

} // namespace

// Ids run one after another from FirstPhoneId in this order, ending at LastPhoneId (49 for zh).
// Ids outside that range have no symbol, lookup ignores case, and an unknown or empty symbol gives
// 0.
TEST(PhoneSet, SymbolsAndIdsOfTheMarkupEditorSet) {
    const std::string expected =
        "- ! & , . ? _ 1 2 aa ae ah ao aw ax ay b ch d dh eh er ey f g h ih iy jh k l m n ng "
        "ow oy p r s sh t th uh uw v w y z zh";
    std::istringstream in(expected);
    int id = FirstPhoneId;
    for (std::string symbol; in >> symbol; ++id) {
        EXPECT_EQ(phoneSymbol(id), symbol) << id;
        EXPECT_EQ(phoneId(symbol), id) << symbol;
    }
    EXPECT_EQ(id, LastPhoneId + 1);
    EXPECT_EQ(phoneSymbol(0), "");
    EXPECT_EQ(phoneSymbol(50), "");
    EXPECT_EQ(phoneId("ZH"), 49);
    EXPECT_EQ(phoneId("Aa"), 10);
    EXPECT_EQ(phoneId("xx"), 0);
    EXPECT_EQ(phoneId(""), 0);
}

// Silence has viseme 0 and each of the 40 sounds belongs to one group. The boundary, punctuation
// and stress ids (1 to 6, 8, 9) and ids out of range have viseme -1.
TEST(PhoneSet, EverySoundHasTheVisemeOfTheStandardSet) {
    const struct {
        int viseme;
        const char* phones;
    } groups[] = {
        {0, "_"},       {1, "ae ax ah"}, {2, "aa"},      {3, "ao"},     {4, "ey eh uh"},     {5, "er"},
        {6, "y iy ih"}, {7, "w uw"},     {8, "ow"},      {9, "aw"},     {10, "oy"},          {11, "ay"},
        {12, "h"},      {13, "r"},       {14, "l"},      {15, "s z"},   {16, "sh ch jh zh"}, {17, "th dh"},
        {18, "f v"},    {19, "d t n"},   {20, "k g ng"}, {21, "p b m"},
    };
    int covered = 0;
    for (const auto& group : groups)
        for (int id : idsOf(group.phones)) {
            EXPECT_EQ(visemeOfPhone(id), group.viseme) << phoneSymbol(id);
            ++covered;
        }
    EXPECT_EQ(covered, 41); // silence and the 40 sounds
    for (int id : {0, 1, 2, 3, 4, 5, 6, 8, 9, 50})
        EXPECT_EQ(visemeOfPhone(id), -1) << id;
}

// One espeak name can give two US phones, for example "aI3" gives ay er. Trailing variant marks
// are dropped, pauses give silence, and ";" or "" give nothing. Names from other languages fall
// back by their leading letter, and "*" gives nothing.
TEST(PhoneSet, EspeakPhonemesBecomeUsPhones) {
    const struct {
        const char* espeak;
        const char* phones;
    } cases[] = {
        // "map", "hello", "church", "bird", "fire", "button", "bottle" as the US voice says them
        {"m", "m"},
        {"a", "ae"},
        {"p", "p"},
        {"h", "h"},
        {"@", "ax"},
        {"l", "l"},
        {"oU", "ow"},
        {"tS", "ch"},
        {"3:", "er"},
        {"aI3", "ay er"},
        {"?", "t"},
        {"n-", "ax n"},
        {"t#", "t"},
        {"@L", "ax l"},
        {"A:", "aa"},
        {"0", "aa"},
        {"O:", "ao"},
        {"V", "ah"},
        {"i@3", "ih r"},
        {"U@", "uh r"},
        {"dZ", "jh"},
        {"N", "ng"},
        {"T", "th"},
        {"D", "dh"},
        {"Z", "zh"},
        {"j", "y"},
        {"r-", "r"},
        {"eI", "ey"},
        {"OI", "oy"},
        {"aU", "aw"},
        // variant marks of espeak fall back to the plain phoneme
        {"I2", "ih"},
        {"@2", "ax"},
        {"I#", "ih"},
        {"l/", "l"},
        {"d#", "d"},
        // pauses are silence; modifiers are nothing
        {"_:", "_"},
        {"_", "_"},
        {"_!", "_"},
        {";", ""},
        {"", ""},
        // other languages by their leading letter
        {"y:", "iy"},
        {"2:", "uh"},
        {"R2", "r"},
        {"e:", "ey"},
        {"*", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ids(phonesOfEspeakPhoneme(c.espeak)), idsOf(c.phones)) << c.espeak;
}

// Phones are joined by "|". A stress digit follows its vowel and is written before it: 1 as ' and
// 2 as ",". "&" becomes a space, "-" is dropped, "," becomes "_" and "." becomes "_:". Extra
// whitespace is ignored. Here er comes out as "3" unstressed and "3:" stressed.
TEST(PhoneSet, UsSymbolsBecomeEspeakPhonemeInput) {
    const struct {
        const char* symbols;
        const char* espeak;
    } cases[] = {
        {"h eh 1 l ow", "h|'E|l|oU"},
        {"m ae 1 p", "m|'a|p"},
        {"t sh", "t|S"}, // two sounds stay two, never "tS"
        {"ch iy 1 z", "tS|'i:|z"},
        {"b er 1 d", "b|'3:|d"},
        {"b ah 1 t er", "b|'V|t|3"},
        {"k ae 1 t & d ao 2 g", "k|'a|t d|,O:|g"},
        {"  ow  1   k ey 2 ", "'oU|k|,eI"},
        {"h ax - l ow 1", "h|@|l|'oU"},
        {"n ow 1 , y eh 1 s .", "n|'oU|_|j|'E|s|_:"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(espeakPhonemesOfSymbols(c.symbols), c.espeak) << c.symbols;
}

// The refused inputs are an unknown symbol, a stress first, two stresses in a row, a stress after
// a boundary, an unknown "hh" and symbols not split by spaces.
TEST(PhoneSet, MalformedSymbolTextIsRejected) {
    for (const char* symbols : {"h xx l ow", "1 h eh", "eh 1 2", "h eh & 1", "hh eh", "h,eh"})
        EXPECT_THROW(espeakPhonemesOfSymbols(symbols), PhoneSymbolError) << symbols;
}
