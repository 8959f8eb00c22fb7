#pragma once
#include "platform/SpeechEngine.h"

#include <memory>
#include <string>

namespace quorp::platform {

struct EspeakOptions {
    // Folder holding espeak-ng-data; empty: the installed voice data. Only the first engine of a process
    // decides it, since espeak-ng exists once per process.
    std::string dataPath;
    // False: never open the sound server; the engine keeps time with a clock and stays silent.
    bool sound = true;
};

// Speech engines on libespeak-ng.
//
// Every installed espeak-ng voice is offered, sorted by name, with description == name and the Language
// attribute as hexadecimal locale ids ("409;9" for US English); a new engine speaks with US English at rate 0
// and volume 100. Text is synthesised on a worker thread and played through the desktop's sound server
// (Qt Multimedia, 22050 Hz mono); without a sound device the engine runs in real time, silently. Events reach
// the sink through the Qt event loop of the thread that created the engine, in stream order, each when its
// sound is heard: StartStream, Word (position and length in the text exactly as sent), Phoneme (US phone
// set), Viseme, EndStream. A purge ends the stream at once: the events still queued are dropped and an
// EndStream follows a StartStream already delivered.
//
// Create engines, call them and destroy them on the thread that runs the Qt event loop; a QCoreApplication
// must exist.
class EspeakSpeechEngineFactory final : public SpeechEngineFactory {
public:
    explicit EspeakSpeechEngineFactory(EspeakOptions options = {});
    // Throws SpeechError (EngineNotInstalled) when espeak-ng or its voice data are missing.
    std::unique_ptr<SpeechEngine> create() override;

    // Error numbers of the engine's SpeechErrors; their source is ErrorSource.
    static constexpr long EngineNotInstalled = -2147221164; // 0x80040154: the engine cannot be created
    static constexpr long InvalidArgument = -2147024809;    // 0x80070057: markup (strictly read), flags or
                                                            // voice rejected
    static constexpr const char* ErrorSource = "espeak-ng";

private:
    EspeakOptions options_;
};

} // namespace quorp::platform
