// The speech markup translated for the engine, and the literal reading: one source span per code point,
// each inside the text sent, and valid UTF-8 out. Markup errors point into the text; read forgivingly,
// nothing fails.
#include "speech/SapiMarkup.h"
#include "text/IncomingText.h"
#include <cstdlib>
#include <string_view>

namespace {

std::size_t codePoints(std::string_view utf8) {
    std::size_t count = 0;
    for (const char c : utf8)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
    return count;
}

void check(const quorp::speech::EspeakInput& input, std::size_t sentSize) {
    if (!quorp::text::IsValidUtf8(input.text)) std::abort();
    if (input.spans.size() != codePoints(input.text) || input.punctuation.size() != input.spans.size())
        std::abort();
    for (const auto& span : input.spans)
        if (span.begin < 0 || span.begin > span.end || static_cast<std::size_t>(span.end) > sentSize)
            std::abort();
    const int count = static_cast<int>(input.spans.size());
    for (const int position : {0, 1, count / 2, count, count + 1})
        (void)input.sourceOf(position, 3);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    // The first two bytes set the engine's rate and volume the markup is relative to.
    const quorp::speech::ProsodyBase base{static_cast<int>(data[0] % 21) - 10,
                                          static_cast<int>(data[1] % 101)};
    const std::string_view text(reinterpret_cast<const char*>(data) + 2, size - 2);
    check(quorp::speech::literalInput(text), text.size());
    try {
        check(quorp::speech::translateMarkup(text, base), text.size());
    } catch (const quorp::speech::MarkupError& error) {
        if (error.position > text.size()) std::abort();
    }
    try {
        check(quorp::speech::translateMarkup(text, base, quorp::speech::MarkupErrors::Forgive), text.size());
    } catch (...) {
        std::abort(); // forgiven markup never fails
    }
    return 0;
}
