// A test-only program for the crash test: it saves the settings and the phrase file in a loop, each round
// with contents of a new generation, and says after each round which generation is now on disk. Killed at
// any moment, the files it leaves must each hold one whole generation.
//
//   crash_save_loop save FOLDER   start as the program does (removing the temporaries of earlier runs),
//                                 print "started <removed>", wait for a line on the input (the folder can
//                                 be looked at meanwhile), then save generations 1, 2, ... printing
//                                 "saved <n>" after each one, until killed
//   crash_save_loop check FOLDER  print "<settings generation> <phrases generation> <temporaries>" for
//                                 what lies in FOLDER, or "torn <file>" when a file is no whole generation
#include "phrases/PhraseFile.h"
#include "platform/posix/AtomicFile.h"
#include "settings/SettingsFile.h"
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace quorp;

settings::Settings settingsOf(long generation) {
    settings::Settings s;
    s.ZipCode = std::to_string(generation);
    // The file's length changes from one generation to the next, so a cut would show.
    s.QuorpVoice = std::string(static_cast<std::size_t>(generation % 97), 'v');
    s.Volume = std::to_string(generation % 10);
    return s;
}

phrases::PhraseBook phrasesOf(long generation) {
    phrases::PhraseBook book;
    const std::string mark = "Generation " + std::to_string(generation);
    // Some tens of kilobytes, more than one write of the disk's pages.
    for (long i = 0; i < 200 + generation % 50; ++i) {
        book.randomPhrases.texts.push_back(mark + ", random phrase " + std::to_string(i) +
                                           std::string(100, '.'));
        if (i % 4 == 0) book.greetings.texts.push_back(mark + ", greeting " + std::to_string(i));
        if (i % 5 == 0) book.goodbyes.texts.push_back(mark + ", goodbye " + std::to_string(i));
    }
    return book;
}

// The settings file's content for a generation, as a first save writes it.
std::string settingsContent(long generation, const fs::path& scratch) {
    fs::remove(scratch);
    if (!settings::SaveSettings(scratch, settingsOf(generation))) return {};
    return platform::readFileBytes(scratch).value_or("");
}

// The generation a file names after `marker` (up to the first character that is no digit), or -1.
long generationAfter(const std::string& content, const std::string& marker) {
    const std::size_t at = content.find(marker);
    if (at == std::string::npos) return -1;
    try {
        return std::stol(content.substr(at + marker.size(), 12));
    } catch (const std::exception&) {
        return -1;
    }
}

int save(const fs::path& folder) {
    const int removed = platform::removeStaleTemporaries(folder);
    std::cout << "started " << removed << std::endl;
    std::string go;
    std::getline(std::cin, go);
    for (long generation = 1;; ++generation) {
        if (!settings::SaveSettings(folder / "quorp.ini", settingsOf(generation)) ||
            !phrases::SavePhrases(folder / phrases::PhraseFileName, phrasesOf(generation))) {
            std::cout << "failed " << generation << std::endl;
            return 1;
        }
        std::cout << "saved " << generation << std::endl;
    }
}

int check(const fs::path& folder) {
    long settingsGeneration = 0, phrasesGeneration = 0; // 0: not there yet
    int temporaries = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.find(".tmp-") != std::string::npos) ++temporaries;
    }
    if (const auto ini = platform::readFileBytes(folder / "quorp.ini")) {
        settingsGeneration = generationAfter(*ini, "ZipCode=");
        if (settingsGeneration < 1 ||
            *ini != settingsContent(settingsGeneration, fs::temp_directory_path() /
                                                            ("crash-check-" + folder.filename().string()))) {
            std::cout << "torn quorp.ini" << std::endl;
            return 1;
        }
    }
    if (const auto file = platform::readFileBytes(folder / phrases::PhraseFileName)) {
        phrasesGeneration = generationAfter(*file, "Generation ");
        if (phrasesGeneration < 1 || *file != phrases::FormatPhrases(phrasesOf(phrasesGeneration))) {
            std::cout << "torn " << phrases::PhraseFileName << std::endl;
            return 1;
        }
    }
    std::cout << settingsGeneration << ' ' << phrasesGeneration << ' ' << temporaries << std::endl;
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: crash_save_loop save|check FOLDER\n";
        return 2;
    }
    const std::string mode = argv[1];
    if (mode == "save") return save(argv[2]);
    if (mode == "check") return check(argv[2]);
    std::cerr << "unknown mode " << mode << '\n';
    return 2;
}
