#pragma once
#include "phrases/PhraseBook.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace quorp::phrases {

// The phrase file in the program's folder; the one name used for reading and for writing.
inline constexpr std::string_view PhraseFileName = "phrases.phraseFile";

// Shown while a phrase file loads: the "Loading Phrases..." window with its counter.
class LoadProgress {
public:
    virtual ~LoadProgress() = default;
    virtual void show() = 0;
    virtual void setCount(int storedSoFar) = 0;
    virtual void close() = 0;
};

// A progress that shows nothing, for loads without a window.
class SilentProgress final : public LoadProgress {
public:
    void show() override {}
    void setCount(int) override {}
    void close() override {}
};

// LoadPhrases reads the file in pieces of this size rather than as a whole, so that a large file never sits
// in memory twice. (Kept small enough for the memory allocator's pooled blocks: a larger buffer is a fresh
// mapping on every load under the sanitizers.)
inline constexpr std::size_t PhraseFilePieceSize = 64 * 1024;

// What LoadPhrases found at the phrase file's place.
enum class PhraseFileState {
    Missing,    // nothing there
    Unreadable, // something there that could not be read: a file without read permission, a folder, ...
    Read,
};

// Replaces the whole book with the file's content; an unreadable or missing file leaves it empty and
// shows no window. While the file is scanned, `progress` is shown, gets the number of texts stored so far
// after every stored text, and is closed at the end.
//
// File format: every CR and every LF ends a line. A keyword takes effect as soon as the text gathered on a
// line, without its leading and trailing spaces, equals it; what follows it on the same line starts a new
// line. "PHRASES" is the header, "PAUSE", "HELLO" and "GOODBYE" start the random phrases, greetings and
// goodbyes, nine event keywords ("TURN ON", ...) start sections whose lines are dropped. Every other
// non-empty line is one text of the current section, kept exactly as written; lines before the first
// section and a last line without a line end are dropped. The texts come out as UTF-8: the file is read
// as UTF-8 when the whole of it is valid UTF-8, else as Windows-1252 (text::DecodeIncomingText).
PhraseFileState LoadPhrases(const std::filesystem::path& phraseFile, PhraseBook& book,
                            LoadProgress& progress);

// The file content that SavePhrases writes: "PHRASES", "PAUSE", the random phrases, an empty line, "HELLO",
// the greetings, an empty line, "GOODBYE", the goodbyes; every line ends with CR LF. The texts are UTF-8,
// and so is the file.
std::string FormatPhrases(const PhraseBook& book);

// Writes the whole book, replacing the file atomically; false when it could not be written.
bool SavePhrases(const std::filesystem::path& phraseFile, const PhraseBook& book);

// Where start-up keeps what a phrase file held before it rewrote it: "phrases.phraseFile.old".
std::filesystem::path OldPhraseFile(const std::filesystem::path& phraseFile);

// Start-up's save: like SavePhrases, but a phrase file that is there is first copied to OldPhraseFile,
// so that nothing a user wrote is lost when a file that yielded too little is rewritten. A file that
// already holds exactly the book is left as it is (and so is the copy from before); a file that cannot be
// read, or whose copy cannot be written, is not replaced. False when the book was not written.
bool SavePhrasesKeepingOld(const std::filesystem::path& phraseFile, const PhraseBook& book);

} // namespace quorp::phrases
