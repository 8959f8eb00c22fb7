// The phrase file as read at start-up: every file loads, and the counter only ever counts up.
#include "FuzzFile.h"
#include "phrases/PhraseFile.h"
#include <cstdlib>

namespace {

// Aborts the run unless each setCount is exactly one more than the last, starting from 1, so a
// skipped, repeated or backward count fails.
class CountingProgress final : public quorp::phrases::LoadProgress {
public:
    void show() override {}
    void setCount(int storedSoFar) override {
        if (storedSoFar != last_ + 1) std::abort();
        last_ = storedSoFar;
    }
    void close() override {}
    int last_ = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static quorp::fuzz::FuzzFile file("phrases.phraseFile");
    quorp::phrases::PhraseBook book;
    CountingProgress progress;
    quorp::phrases::LoadPhrases(file.write(data, size), book, progress);
    const auto stored =
        book.greetings.texts.size() + book.randomPhrases.texts.size() + book.goodbyes.texts.size();
    // The last count must equal the phrases stored in all three lists: for example, 2 greetings, 1
    // random phrase and 0 goodbyes need a final count of 3.
    if (stored != static_cast<std::size_t>(progress.last_)) std::abort();
    (void)quorp::phrases::FormatPhrases(book);
    return 0;
}
