/*
 * Translates SAPI-style XML markup into espeak-ng SSML input, recording for every character
 * written the source span it came from. Translator scans the source once. Text and character
 * references pass through Output::textChar, while tags are read by parseTag and handled by open or
 * close. open and close push and pop Frames, which hold the pitch, rate, volume and spelling in
 * force and the espeak closing tags each frame must write. A <pron> drops its enclosed text and
 * writes phoneme input when it closes. EspeakInput::sourceOf maps a 1-based position reported
 * against that text back to the source; literalInput builds the same map for unmarked text.
 */
#include "speech/SapiMarkup.h"

#include "speech/PhoneSet.h"
#include "text/IncomingText.h"
#include "text/TextEdits.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <map>

namespace quorp::speech {

// Maps rate -10..10 to words per minute on an exponential scale centred on 175. Each step
// multiplies by (175/80)^(1/10), so -10 gives 80 and 10 gives 382.8, rounded to 383.
int wordsPerMinute(int rate) {
    rate = std::clamp(rate, -10, 10);
    return static_cast<int>(std::lround(175.0 * std::pow(175.0 / 80.0, rate / 10.0)));
}

int espeakVolume(int volume) {
    return std::clamp(volume, 0, 100);
}

// Centres on 50 with 4 per level: level 5 gives 70, and levels past ±10 are cut to 10 and 90.
int espeakPitch(int level) {
    return 50 + 4 * std::clamp(level, -10, 10);
}

// position is 1-based, and a length below 1 counts as one character. Trailing punctuation in the
// range is dropped (the first character is kept), so a word reported with its following period
// maps to the word alone. The remaining spans are merged into the smallest covering span. A
// position past the text gives nothing, and an overlong length is cut at the last character.
std::optional<SourceSpan> EspeakInput::sourceOf(int position, int length) const {
    const long first = static_cast<long>(position) - 1;
    if (first < 0 || first >= static_cast<long>(spans.size())) return std::nullopt;
    long last = std::min<long>(first + std::max(length, 1) - 1, static_cast<long>(spans.size()) - 1);
    while (last > first && punctuation[static_cast<std::size_t>(last)])
        --last;
    SourceSpan result = spans[static_cast<std::size_t>(first)];
    for (long i = first + 1; i <= last; ++i) {
        result.begin = std::min(result.begin, spans[static_cast<std::size_t>(i)].begin);
        result.end = std::max(result.end, spans[static_cast<std::size_t>(i)].end);
    }
    return result;
}

namespace {

// Builds the espeak-ng text and its map back to the source.
class Output {
public:
    // Holds the EspeakInput it fills. Each append adds text plus one span and one punctuation flag
    // per character, keeping the three in step for sourceOf.
    explicit Output(EspeakInput& input) : input_(input) {}

    // ASCII only: one entry per byte, which is one per character. Generated markup points every
    // byte at the tag it came from.
    void ascii(std::string_view text, SourceSpan from) {
        input_.text += text;
        input_.spans.insert(input_.spans.end(), text.size(), from);
        input_.punctuation.insert(input_.punctuation.end(), text.size(), false);
    }

    // One entry per code point, however many UTF-8 bytes it takes.
    void codePoint(std::uint32_t c, SourceSpan from) {
        text::AppendUtf8(input_.text, c);
        input_.spans.push_back(from);
        input_.punctuation.push_back(false);
    }

    // A character of the spoken text. In markup mode the characters SSML gives a meaning are written as
    // entities, and "[[" is broken up so that it never opens phoneme input.
    void textChar(std::uint32_t c, SourceSpan from, bool markup) {
        // Control characters other than tab, newline and carriage return become blanks.
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') c = ' ';
        if (markup) {
            if (c == '<') return ascii("&lt;", from);
            if (c == '>') return ascii("&gt;", from);
            if (c == '&') return ascii("&amp;", from);
            // A blank goes in front of a '[' that follows one already written.
            if (c == '[' && !input_.text.empty() && input_.text.back() == '[') ascii(" ", from);
        }
        codePoint(c, from);
        // Flags only a punctuation mark written straight from a one-byte source, so a '.' written
        // from "&#46;" is not trimmed by sourceOf.
        input_.punctuation.back() = from.end - from.begin == 1 &&
                                    (c == '.' || c == ',' || c == ';' || c == ':' || c == '!' || c == '?');
    }

private:
    EspeakInput& input_;
};

// ASCII-only name rules: a name starts with a letter or '_', then goes on with letters, digits,
// '_', '-', '.' or ':'.
bool isNameStart(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}
bool isNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.' || c == ':';
}
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// An entity or character reference at text[pos] ('&'): the character and the reference's length, or
// nothing when no well-formed reference starts there.
std::optional<std::pair<std::uint32_t, std::size_t>> reference(std::string_view text, std::size_t pos) {
    // A ';' more than 10 bytes on rejects the reference. The five XML entities are named; numeric
    // ones are decimal "&#65;" (length 5) or hex "&#x41;" (length 6), both giving 'A'.
    const std::size_t semicolon = text.find(';', pos + 1);
    if (semicolon == std::string_view::npos || semicolon - pos > 10) return std::nullopt;
    const std::string_view body = text.substr(pos + 1, semicolon - pos - 1);
    const std::size_t length = semicolon - pos + 1;
    static const std::map<std::string_view, std::uint32_t> named = {
        {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
    if (const auto it = named.find(body); it != named.end()) return std::pair{it->second, length};
    if (body.size() < 2 || body[0] != '#') return std::nullopt;
    const bool hex = body[1] == 'x' || body[1] == 'X';
    const std::string_view digits = body.substr(hex ? 2 : 1);
    if (digits.empty()) return std::nullopt;
    std::uint32_t value = 0;
    for (char c : digits) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return std::nullopt;
        value = value * (hex ? 16 : 10) + static_cast<std::uint32_t>(digit);
        // Checked after each digit, so a long run of digits cannot overflow value.
        if (value > 0x10FFFF) return std::nullopt;
    }
    // Zero and UTF-16 surrogate values are refused.
    if (value == 0 || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
    return std::pair{value, length};
}

struct Attribute {
    std::string value;
    // Used only to place error messages.
    std::size_t position; // of the value's first character
};

// closing and empty are never both set: parseTag accepts "/>" only on an opening tag. span runs
// from '<' to just after '>'.
struct Tag {
    std::string name; // lower case
    std::map<std::string, Attribute> attributes;
    bool closing = false;
    bool empty = false; // <x/>
    SourceSpan span;
};

// Everything open at one point: the levels in force and what closes the espeak-ng elements opened.
struct Frame {
    std::string element; // "" for the whole text
    // Source offset of the opening tag, reported when it is never closed.
    std::size_t openedAt = 0;
    int pitch = 0;  // level -10..10
    int rate = 0;   // -10..10
    // Volume is held as an espeak-ng amplitude rather than a SAPI level.
    int volume = 0; // espeak-ng amplitude
    // Set inside <spell>, so a nested <spell> writes no second say-as.
    bool spelling = false;
    std::vector<std::string> closers; // in the order opened
    // Copied from the enclosing frame on open, so it counts parameter elements opened by enclosing
    // frames as well.
    int depth = 0;                    // espeak-ng parameter elements open, this frame's included
};

// espeak-ng keeps 20 parameter frames; stay clear of that.
constexpr int MaxParameterDepth = 16;

// Used once: construct it, then call run, which moves the finished input out. frames_ is never
// empty. Its first frame, with element "", stands for the whole text and is closed only at the
// end.
class Translator {
public:
    // out_ binds to input_, which is declared before it and so is already built. The base pitch
    // stays at level 0.
    Translator(std::string_view source, ProsodyBase base, MarkupErrors errors)
        : source_(source), out_(input_), forgive_(errors == MarkupErrors::Forgive) {
        input_.markup = true;
        Frame top;
        top.rate = std::clamp(base.rate, -10, 10);
        top.volume = espeakVolume(base.volume);
        frames_.push_back(top);
    }

    // Scans bytes. A '<' that can begin a tag goes to the strict or forgiving tag handler, which
    // returns the position after the tag. A '&' becomes a reference or stays a literal '&'. Any
    // other byte starts a UTF-8 code point, and NextCodePoint advances pos past it.
    EspeakInput run() {
        std::size_t pos = 0;
        while (pos < source_.size()) {
            const char c = source_[pos];
            if (c == '<' && !cannotBeginTag(pos)) {
                pos = forgive_ ? forgivingMarkup(pos) : markup(pos);
            } else if (c == '<') {
                text('<', span(pos, pos + 1));
                ++pos;
            } else if (c == '&') {
                if (const auto ref = reference(source_, pos)) {
                    text(ref->first, span(pos, pos + ref->second));
                    pos += ref->second;
                } else {
                    text('&', span(pos, pos + 1));
                    ++pos;
                }
            } else {
                const std::size_t begin = pos;
                const char32_t character = text::NextCodePoint(source_, pos);
                text(character, span(begin, pos));
            }
        }
        // Zero-length span at the source's end, used for everything closed there.
        const SourceSpan end = span(source_.size(), source_.size());
        if (pron_) {
            if (!forgive_) throw MarkupError(pron_->openedAt, "<pron> is never closed");
            closePron(end);
        }
        // In strict mode the innermost unclosed element is reported; in forgiving mode the frames
        // are closed innermost first.
        if (frames_.size() > 1 && !forgive_)
            throw MarkupError(frames_.back().openedAt, "<" + frames_.back().element + "> is never closed");
        for (; frames_.size() > 1; frames_.pop_back())
            closeFrame(frames_.back(), end);
        // The top frame can hold closers too: empty pitch, rate or volume tags at the outer level
        // leave their elements open until here.
        closeFrame(frames_.back(), end);
        return std::move(input_);
    }

private:
    // A non-empty <pron> whose phonemes are written when it closes. contentBegin is the end of the
    // opening tag.
    struct OpenPron {
        std::string phonemes;
        std::size_t openedAt;
        SourceSpan tag;
        std::size_t contentBegin;
    };

    // Converts byte offsets to the int fields of SourceSpan.
    static SourceSpan span(std::size_t begin, std::size_t end) {
        return {static_cast<int>(begin), static_cast<int>(end)};
    }

    // A "<" followed by a blank, a digit, "=" or nothing is a less-than sign, as in "1 < 2" or "a <= b".
    bool cannotBeginTag(std::size_t pos) const {
        // A '<' as the last byte is text.
        if (pos + 1 >= source_.size()) return true;
        const char next = source_[pos + 1];
        return isBlank(next) || (next >= '0' && next <= '9') || next == '=';
    }

    void text(std::uint32_t c, SourceSpan from) {
        if (pron_) return; // the pronunciation replaces the enclosed text
        out_.textChar(c, from, true);
    }

    // The tag at source_[pos] when faults are forgiven: one that cannot be parsed leaves its "<" as text,
    // one that cannot be followed is dropped.
    std::size_t forgivingMarkup(std::size_t pos) {
        std::size_t end;
        Tag tag;
        try {
            end = skipDeclaration(pos);
            // A comment or processing instruction is skipped whole. An unterminated one throws and
            // leaves its '<' as text.
            if (end != pos) return end;
            end = parseTag(pos, tag);
        } catch (const MarkupError&) {
            text('<', span(pos, pos + 1));
            return pos + 1;
        }
        // Inside <pron>, only </pron> does anything; every other tag, known or not, is dropped.
        if (pron_) {
            if (tag.closing && tag.name == "pron") closePron(tag.span);
            return end; // no markup inside the pronunciation
        }
        if (tag.closing) {
            // Searches the open frames from innermost outward, leaving out the top frame, for the
            // nearest element with this name. A closing tag with no match is dropped.
            const auto opened = std::find_if(frames_.rbegin(), frames_.rend() - 1,
                                             [&](const Frame& frame) { return frame.element == tag.name; });
            if (opened == frames_.rend() - 1) return end;
            // Number of frames below the match. With [top, emph, spell] and "</emph>", the match
            // is emph and remaining is 1, so spell and emph are both closed.
            const auto remaining = static_cast<std::size_t>(std::distance(opened, frames_.rend()) - 1);
            for (; frames_.size() > remaining; frames_.pop_back())
                closeFrame(frames_.back(), tag.span);
            return end;
        }
        // A copy of the current frame, restored if open fails.
        const Frame before = frames_.back();
        try {
            open(tag);
        } catch (const MarkupError&) {
            frames_.back() = before; // an empty element may have changed it before it failed
        }
        return end;
    }

    // A comment or processing instruction at source_[pos]: the position after it, or pos when there is
    // none.
    std::size_t skipDeclaration(std::size_t pos) const {
        const std::string_view rest = source_.substr(pos);
        if (rest.starts_with("<!--")) {
            const std::size_t end = source_.find("-->", pos + 4);
            if (end == std::string_view::npos) throw MarkupError(pos, "unterminated comment");
            return end + 3;
        }
        if (rest.starts_with("<?")) {
            const std::size_t end = source_.find("?>", pos + 2);
            if (end == std::string_view::npos) throw MarkupError(pos, "unterminated processing instruction");
            return end + 2;
        }
        return pos;
    }

    // Strict mode: any MarkupError propagates to the caller of translateMarkup.
    std::size_t markup(std::size_t pos) {
        if (const std::size_t end = skipDeclaration(pos); end != pos) return end;
        Tag tag;
        const std::size_t end = parseTag(pos, tag);
        if (tag.closing)
            close(tag);
        else
            open(tag);
        return end;
    }

    // Reads the tag starting at source_[pos] == '<'; returns the position after its '>'.
    std::size_t parseTag(std::size_t pos, Tag& tag) {
        std::size_t p = pos + 1;
        if (p < source_.size() && source_[p] == '/') {
            tag.closing = true;
            ++p;
        }
        // The name must follow '<' or "</" directly, so "< x>" and "</ x>" fail.
        if (p >= source_.size() || !isNameStart(source_[p]))
            throw MarkupError(pos, "\"<\" does not start an element");
        const std::size_t nameBegin = p;
        while (p < source_.size() && isNameChar(source_[p]))
            ++p;
        // Names are lower-cased, so <PITCH> and <pitch> are the same.
        tag.name = text::LowerAscii(source_.substr(nameBegin, p - nameBegin));
        for (;;) {
            // Records where the blanks start, so an attribute with no blank in front, as in
            // `middle="1"x="2"`, is rejected.
            const std::size_t beforeBlanks = p;
            while (p < source_.size() && isBlank(source_[p]))
                ++p;
            if (p >= source_.size()) throw MarkupError(pos, "<" + tag.name + "> is not closed by \">\"");
            if (source_[p] == '>') {
                ++p;
                break;
            }
            if (source_[p] == '/' && !tag.closing && p + 1 < source_.size() && source_[p + 1] == '>') {
                tag.empty = true;
                p += 2;
                break;
            }
            // Closing tags take no attributes.
            if (tag.closing || p == beforeBlanks || !isNameStart(source_[p]))
                throw MarkupError(p, "malformed <" + tag.name + "> tag");
            const std::size_t attrBegin = p;
            while (p < source_.size() && isNameChar(source_[p]))
                ++p;
            std::string attr = text::LowerAscii(source_.substr(attrBegin, p - attrBegin));
            while (p < source_.size() && isBlank(source_[p]))
                ++p;
            if (p >= source_.size() || source_[p] != '=')
                throw MarkupError(p, "attribute " + attr + " of <" + tag.name + "> has no value");
            ++p;
            while (p < source_.size() && isBlank(source_[p]))
                ++p;
            if (p >= source_.size() || (source_[p] != '"' && source_[p] != '\''))
                throw MarkupError(p, "value of " + attr + " is not quoted");
            const char quote = source_[p++];
            const std::size_t valueBegin = p;
            // The value ends at the next quote of the same kind; the other kind may appear inside
            // it.
            const std::size_t valueEnd = source_.find(quote, p);
            if (valueEnd == std::string_view::npos) throw MarkupError(valueBegin - 1, "unterminated value");
            if (source_.substr(valueBegin, valueEnd - valueBegin).find('<') != std::string_view::npos)
                throw MarkupError(valueBegin, "\"<\" inside the value of " + attr);
            // References in the value are decoded. position is the raw value's first byte.
            Attribute value{decodeValue(source_.substr(valueBegin, valueEnd - valueBegin)), valueBegin};
            // Names are lower-cased before this check, so "middle" and "MIDDLE" count as the same
            // attribute given twice.
            if (!tag.attributes.emplace(attr, std::move(value)).second)
                throw MarkupError(attrBegin, "attribute " + attr + " given twice");
            p = valueEnd + 1;
        }
        tag.span = span(pos, p);
        return p;
    }

    // A '&' that starts no well-formed reference is kept as it is.
    static std::string decodeValue(std::string_view raw) {
        std::string value;
        for (std::size_t i = 0; i < raw.size();) {
            if (raw[i] == '&') {
                if (const auto ref = reference(raw, i)) {
                    text::AppendUtf8(value, ref->first);
                    i += ref->second;
                    continue;
                }
            }
            value += raw[i++];
        }
        return value;
    }

    // Any attribute not in `names` is an error placed at that attribute's value; an empty list
    // allows none.
    static void allowOnly(const Tag& tag, std::initializer_list<std::string_view> names) {
        for (const auto& [name, value] : tag.attributes)
            if (std::find(names.begin(), names.end(), name) == names.end())
                throw MarkupError(value.position, "<" + tag.name + "> has no attribute " + name);
    }

    // A missing attribute is reported at the tag's start.
    static const Attribute& required(const Tag& tag, const std::string& name) {
        const auto it = tag.attributes.find(name);
        if (it == tag.attributes.end())
            throw MarkupError(static_cast<std::size_t>(tag.span.begin), "<" + tag.name + "> needs " + name);
        return it->second;
    }

    static const Attribute* optional(const Tag& tag, const std::string& name) {
        const auto it = tag.attributes.find(name);
        return it == tag.attributes.end() ? nullptr : &it->second;
    }

    // A whole number with optional blanks around it and an optional sign; values far out of any range are
    // saturated, since every user of them cuts them to its range anyway.
    static int number(const Attribute& attr) {
        std::string_view v = text::TrimWhitespace(attr.value);
        bool negative = false;
        if (!v.empty() && (v.front() == '+' || v.front() == '-')) {
            negative = v.front() == '-';
            v.remove_prefix(1);
        }
        if (v.empty()) throw MarkupError(attr.position, "\"" + attr.value + "\" is not a number");
        long value = 0;
        for (char c : v) {
            if (c < '0' || c > '9')
                throw MarkupError(attr.position, "\"" + attr.value + "\" is not a number");
            // Saturates at 1,000,000 on each digit, so "-99999999" gives -1000000 and the long
            // never overflows.
            value = std::min(value * 10 + (c - '0'), 1000000L);
        }
        return static_cast<int>(negative ? -value : value);
    }

    // A non-empty tag gets a new frame copied from the current one, so levels and depth carry over
    // and closers start empty. An empty pitch, rate or volume tag changes the current frame
    // instead. Its espeak element then stays open until that frame closes.
    void open(const Tag& tag) {
        if (pron_) throw MarkupError(static_cast<std::size_t>(tag.span.begin), "markup inside <pron>");
        Frame& current = frames_.back();
        Frame next = current;
        next.element = tag.name;
        next.openedAt = static_cast<std::size_t>(tag.span.begin);
        next.closers.clear();
        // Empty pitch, rate and volume elements change the enclosing element from here on.
        Frame& target = tag.empty ? current : next;

        if (tag.name == "pitch") {
            allowOnly(tag, {"middle", "absmiddle"});
            const Attribute* absolute = optional(tag, "absmiddle");
            const Attribute* relative = optional(tag, "middle");
            // Called only for its error when neither attribute is given.
            if (!absolute && !relative) required(tag, "middle");
            // absmiddle sets the level and middle adds to it, or to the current level: middle="3"
            // inside level 4 gives 7, written as pitch 78.
            int level = absolute ? number(*absolute) : current.pitch;
            if (relative) level += number(*relative);
            target.pitch = std::clamp(level, -10, 10);
            parameter(target, tag, "<prosody pitch=\"" + std::to_string(espeakPitch(target.pitch)) + "\">");
        } else if (tag.name == "rate") {
            allowOnly(tag, {"speed", "absspeed"});
            const Attribute* absolute = optional(tag, "absspeed");
            const Attribute* relative = optional(tag, "speed");
            if (!absolute && !relative) required(tag, "absspeed");
            const int previous = current.rate;
            int rate = absolute ? number(*absolute) : previous;
            if (relative) rate += number(*relative);
            target.rate = std::clamp(rate, -10, 10);
            // Written as a percentage of the enclosing speed: going from 0 to 5 is 259 against 175
            // words per minute, so rate="148%".
            const long percent = std::lround(100.0 * wordsPerMinute(target.rate) / wordsPerMinute(previous));
            parameter(target, tag, "<prosody rate=\"" + std::to_string(percent) + "%\">");
        } else if (tag.name == "volume") {
            allowOnly(tag, {"level"});
            const int level = std::clamp(number(required(tag, "level")), 0, 100);
            // The level is a percentage of the base volume in the top frame, not of the enclosing
            // element: base 80 and level="50" give 40 at any depth.
            target.volume = frames_.front().volume * level / 100;
            parameter(target, tag, "<prosody volume=\"" + std::to_string(target.volume) + "\">");
        } else if (tag.name == "emph") {
            allowOnly(tag, {});
            // An empty <emph/> has no effect.
            if (!tag.empty) parameter(next, tag, "<emphasis>");
        } else if (tag.name == "spell") {
            allowOnly(tag, {});
            // spell does not use parameter, so it adds nothing to depth.
            if (!tag.empty && !current.spelling) {
                next.spelling = true;
                out_.ascii("<say-as interpret-as=\"characters\">", tag.span);
                next.closers.emplace_back("</say-as>");
            }
        } else if (tag.name == "silence") {
            allowOnly(tag, {"msec"});
            // Writes one break whether or not the tag is empty, with the time cut to 0..60000 ms.
            const int msec = std::clamp(number(required(tag, "msec")), 0, 60000);
            out_.ascii("<break time=\"" + std::to_string(msec) + "ms\"/>", tag.span);
        } else if (tag.name == "pron") {
            allowOnly(tag, {"sym"});
            const Attribute& sym = required(tag, "sym");
            std::string phonemes;
            // Converted at the opening tag, so a bad sym is reported at the attribute's position.
            // The return statements below keep <pron> from pushing a frame.
            try {
                phonemes = espeakPhonemesOfSymbols(sym.value);
            } catch (const PhoneSymbolError& e) {
                throw MarkupError(sym.position, e.what());
            }
            if (tag.empty) {
                phonemeInput(phonemes, tag.span);
                return;
            }
            pron_ = OpenPron{phonemes, static_cast<std::size_t>(tag.span.begin), tag.span,
                             static_cast<std::size_t>(tag.span.end)};
            return;
        } else if (tag.name == "bookmark") {
            allowOnly(tag, {"mark"});
            // The mark is required but writes nothing.
            required(tag, "mark");
        } else if (tag.name == "sapi") {
            allowOnly(tag, {});
        } else {
            throw MarkupError(static_cast<std::size_t>(tag.span.begin), "unknown element <" + tag.name + ">");
        }
        if (!tag.empty) frames_.push_back(std::move(next));
    }

    // Opens an espeak-ng element that sets parameters, to be closed with the frame.
    void parameter(Frame& frame, const Tag& tag, const std::string& opening) {
        if (frame.depth + 1 > MaxParameterDepth)
            throw MarkupError(static_cast<std::size_t>(tag.span.begin), "markup nested too deeply");
        ++frame.depth;
        out_.ascii(opening, tag.span);
        const std::size_t nameEnd = opening.find_first_of(" >", 1);
        frame.closers.push_back("</" + opening.substr(1, nameEnd - 1) + ">");
    }

    void phonemeInput(const std::string& phonemes, SourceSpan from) {
        // The blanks around [[ ]] keep the phoneme input apart from neighbouring words.
        out_.ascii(" [[" + phonemes + "]] ", from);
    }

    // Strict mode: the tag must close the innermost open element, so "<emph><spell></emph>" fails.
    void close(const Tag& tag) {
        if (pron_) {
            if (tag.name != "pron")
                throw MarkupError(static_cast<std::size_t>(tag.span.begin), "markup inside <pron>");
            closePron(tag.span);
            return;
        }
        if (frames_.size() == 1 || frames_.back().element != tag.name)
            throw MarkupError(static_cast<std::size_t>(tag.span.begin),
                              "</" + tag.name + "> does not close an open element");
        closeFrame(frames_.back(), tag.span);
        frames_.pop_back();
    }

    // Ends the open pronunciation at the closing tag (or the text's end) `at`.
    void closePron(SourceSpan at) {
        const std::size_t contentEnd = static_cast<std::size_t>(at.begin);
        // Maps the phonemes to the enclosed text, or to the opening tag when nothing is enclosed,
        // as in `<pron sym="aa"></pron>`.
        const SourceSpan from =
            contentEnd > pron_->contentBegin ? span(pron_->contentBegin, contentEnd) : pron_->tag;
        phonemeInput(pron_->phonemes, from);
        pron_.reset();
    }

    void closeFrame(const Frame& frame, SourceSpan from) {
        // Reverse order, so the innermost espeak element is closed first.
        for (auto it = frame.closers.rbegin(); it != frame.closers.rend(); ++it)
            out_.ascii(*it, from);
    }

    std::string_view source_;
    EspeakInput input_;
    Output out_;
    std::vector<Frame> frames_;
    // Set while a non-empty <pron> is open; text() drops characters meanwhile.
    std::optional<OpenPron> pron_;
    bool forgive_ = false;
};

} // namespace

// Plain text: markup is not set, '<' and '&' are written as they are, and "[[" is left intact.
EspeakInput literalInput(std::string_view utf8) {
    EspeakInput input;
    Output out(input);
    for (std::size_t position = 0; position < utf8.size();) {
        const std::size_t begin = position;
        const char32_t character = text::NextCodePoint(utf8, position);
        out.textChar(character, {static_cast<int>(begin), static_cast<int>(position)}, false);
    }
    return input;
}

// Each call builds a new Translator and runs it once.
EspeakInput translateMarkup(std::string_view utf8, ProsodyBase base, MarkupErrors errors) {
    return Translator(utf8, base, errors).run();
}

} // namespace quorp::speech
