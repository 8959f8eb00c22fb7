#pragma once
#include <array>
#include <stdexcept>
#include <string>
#include <string_view>

namespace quorp::speech {

// The American English phone set of the engine's phoneme events and of the pronunciation markup:
// 1 "-" syllable boundary, 2 "!" sentence end, 3 "&" word boundary, 4 ",", 5 ".", 6 "?", 7 "_" silence,
// 8 "1" primary stress, 9 "2" secondary stress, 10..49 the sounds aa ae ah ao aw ax ay b ch d dh eh er ey
// f g h ih iy jh k l m n ng ow oy p r s sh t th uh uw v w y z zh.
inline constexpr int FirstPhoneId = 1;
inline constexpr int LastPhoneId = 49;
inline constexpr int SilencePhoneId = 7;
inline constexpr int FirstSoundPhoneId = 10;

// Symbol of a phone id; empty outside 1..49.
std::string_view phoneSymbol(int phoneId);
// Phone id of a symbol, compared without regard to case; 0 when the set has no such symbol.
int phoneId(std::string_view symbol);

// The 22 mouth shapes: 0 silence, 1 ae ax ah, 2 aa, 3 ao, 4 ey eh uh, 5 er, 6 y iy ih, 7 w uw, 8 ow, 9 aw,
// 10 oy, 11 ay, 12 h, 13 r, 14 l, 15 s z, 16 sh ch jh zh, 17 th dh, 18 f v, 19 d t n, 20 k g ng, 21 p b m.
inline constexpr int VisemeCount = 22;
// Viseme of a phone: silence gives 0, sounds their shape; -1 for boundaries, punctuation and stress marks,
// which are no sound.
int visemeOfPhone(int phoneId);

// The phones (at most three) one espeak-ng phoneme stands for; none for espeak's modifiers.
struct PhoneList {
    std::array<int, 3> ids{};
    int count = 0;
    bool operator==(const PhoneList&) const = default;
};
// espeak-ng's phoneme mnemonic (as its phoneme events name it) to phones. Pauses ("_", "_:", ...) are
// silence; phonemes of other languages fall back to the nearest English sound by their leading letter.
PhoneList phonesOfEspeakPhoneme(std::string_view mnemonic);

struct PhoneSymbolError : std::invalid_argument {
    using std::invalid_argument::invalid_argument;
};
// Blank-separated phone symbols ("h eh 1 l ow") to espeak-ng phoneme input (without the [[ ]]): sounds
// joined by "|", a stress mark written before the vowel it follows, "&" as a word gap, punctuation as
// pauses, "-" dropped. Throws PhoneSymbolError for an unknown symbol or a stress mark with no vowel before
// it.
std::string espeakPhonemesOfSymbols(std::string_view symbols);

} // namespace quorp::speech
