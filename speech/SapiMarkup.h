#pragma once
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace quorp::speech {

// Scales shared by the engine's properties and the speech markup.
// Rate -10..10: 0 is espeak-ng's normal 175 words a minute, each step about 8 % faster or slower (80..383).
int wordsPerMinute(int rate);
// Volume 0..100 to espeak-ng's amplitude (100 is its normal loudness).
int espeakVolume(int volume);
// Pitch level -10..10 (values beyond are cut to that range) to espeak-ng's pitch 10..90 (50 is normal).
int espeakPitch(int level);

// Markup the text cannot be spoken with; position is the 0-based offset in the text where it went wrong.
struct MarkupError : std::runtime_error {
    MarkupError(std::size_t position_, const std::string& what)
        : std::runtime_error(what + " at character " + std::to_string(position_ + 1)), position(position_) {}
    std::size_t position;
};

// The engine's settings that the markup's values are relative to.
struct ProsodyBase {
    int rate = 0;     // -10..10
    int volume = 100; // 0..100
};

// A range [begin, end) of the text as the program sent it.
struct SourceSpan {
    int begin = 0;
    int end = 0;
    bool operator==(const SourceSpan&) const = default;
};

// What espeak-ng is given for one text: UTF-8, with the place in the sent text each code point comes from.
struct EspeakInput {
    std::string text;
    std::vector<SourceSpan> spans; // one per code point of text
    std::vector<bool> punctuation; // per code point: a sentence mark of the text as sent (".", ",", ...)
    bool markup = false;           // text holds SSML and [[phonemes]]

    // The part of the sent text that a word event covers, from espeak-ng's 1-based code-point position and
    // length in `text`; empty when the position lies outside it. Sentence marks at the word's end are left
    // out (espeak-ng counts them in when markup follows them).
    std::optional<SourceSpan> sourceOf(int position, int length) const;
};

// The sent texts are UTF-8 (a byte that is not is read as U+FFFD), and the spans of EspeakInput are byte
// offsets in them.

// The text read literally: every character is spoken as written, "<" included.
EspeakInput literalInput(std::string_view utf8);

// The speech markup the program writes, turned into what espeak-ng honours:
//   <pitch middle="N"> / absmiddle   SSML prosody pitch (middle adds to the enclosing level, absmiddle sets
//   it) <rate speed="N"> / absspeed      SSML prosody rate <volume level="N">               SSML prosody
//   volume, N percent of the engine's volume <emph>                           SSML emphasis <spell> SSML
//   say-as characters <pron sym="h eh 1 l ow">...      espeak-ng [[phonemes]] in place of the enclosed text
//   <silence msec="N"/>              SSML break
//   <bookmark mark="x"/>, <sapi>     accepted, no sound of their own
// pitch, rate and volume may also be written empty (<volume level="50"/>): they then hold until the end of
// the enclosing element. Names are compared without regard to case; numbers may carry blanks and a sign.
// Text may hold the XML entities and character references; a "&" that starts none is read as itself, and
// so is a "<" that cannot begin a tag (one followed by a blank, a digit, "=" or the end of the text).
// Markup the engine cannot follow is an unknown element or attribute, a missing or malformed value, an
// unknown phone symbol, a "<" that begins no well-formed tag, tags that do not nest, or markup nested
// deeper than the engine can follow.
enum class MarkupErrors {
    Raise,   // throw MarkupError
    Forgive, // a "<" that begins no well-formed tag (or an unterminated comment) is read as text; any other
             // faulty tag is dropped, its element's content spoken as it would be without it; a closing tag
             // closes the elements opened since its own, and one that closes none is dropped; elements left
             // open end with the text. Never throws.
};
EspeakInput translateMarkup(std::string_view utf8, ProsodyBase base,
                            MarkupErrors errors = MarkupErrors::Raise);

} // namespace quorp::speech
