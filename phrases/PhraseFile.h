#pragma once
#include "phrases/PhraseBook.h"

#include <filesystem>

namespace quorp::phrases {

// Shown while a phrase file loads: the "Loading Phrases..." window with its counter.
class LoadProgress {
public:
    virtual ~LoadProgress() = default;
    virtual void show() = 0;
    virtual void setCount(int storedSoFar) = 0;
    virtual void close() = 0;
};

// Replaces the whole book with the file's content; an unreadable or missing file leaves it empty and
// shows no window.
void LoadPhrases(const std::filesystem::path& phraseFile, PhraseBook& book, LoadProgress& progress);

// Writes the whole book, replacing the file atomically; false when it could not be written.
bool SavePhrases(const std::filesystem::path& phraseFile, const PhraseBook& book);

} // namespace quorp::phrases
