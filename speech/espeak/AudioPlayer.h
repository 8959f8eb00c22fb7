#pragma once
#include "platform/SpeechEngine.h"
#include "speech/espeak/EngineCore.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QObject>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

class QAudioSink;
class QIODevice;

namespace quorp::platform::espeak {

// Lives on the thread that created the engine and hands the engine's events to the program's sink there,
// unless a purge has made them stale.
class EventRelay final : public QObject {
    Q_OBJECT
public:
    enum class Kind { StartStream, Word, Phoneme, Viseme, EndStream };

    explicit EventRelay(std::shared_ptr<Core> core);
    void setSink(SpeechEvents* sink) { sink_ = sink; }
    // From any thread: queues the event for the relay's thread.
    void post(Kind kind, int first, int second, std::uint64_t generation);
    // On the relay's thread, right after a purge raised the generation: ends a stream whose StartStream
    // the sink has seen.
    void endStreamAfterPurge();

private:
    void deliver(Kind kind, int first, int second, std::uint64_t generation);

    std::shared_ptr<Core> core_;
    SpeechEvents* sink_ = nullptr;
    bool streamOpen_ = false;
};

// Plays the queue's utterances one after the other and releases each event when its sound is heard. Lives
// on the audio thread.
class Player final : public QObject {
    Q_OBJECT
public:
    Player(std::shared_ptr<Core> core, EventRelay& relay, const QAudioDevice& device,
           std::atomic<bool>& wakePending);
    ~Player() override;
    void wake();

private:
    using Clock = std::chrono::steady_clock;

    void tick();
    void look();
    void begin();
    bool openSink();
    void retireSink();
    bool settleLeadIn();
    void feed();
    std::size_t heardSamples(Clock::time_point now);
    void useWallClockFrom(std::size_t heard, Clock::time_point now);

    std::shared_ptr<Core> core_;
    EventRelay& relay_;
    QAudioDevice device_;
    QAudioFormat format_;
    std::atomic<bool>& wakePending_;
    QTimer timer_;
    QTimer closeTimer_;
    std::unique_ptr<QAudioSink> sink_;
    QIODevice* io_ = nullptr;
    std::unique_ptr<QAudioSink> finishing_; // an ended utterance's stream, playing out its padding
    std::vector<std::unique_ptr<QAudioSink>> graveyard_; // streams to destroy once the lock is released
    bool ticking_ = false;
    bool again_ = false;

    std::shared_ptr<Utterance> current_;
    std::size_t writtenBytes_ = 0;
    std::size_t paddingBytes_ = 0;
    std::size_t leadIn_ = 0; // silent samples at the start of the current utterance, not played
    bool leadInKnown_ = false;
    std::size_t nextEvent_ = 0;
    bool wallClock_ = true;
    Clock::time_point wallStart_;
    qint64 lastProcessed_ = -1;
    Clock::time_point lastProgress_;
    std::size_t lastHeard_ = 0;
};

// The audio thread: runs a Qt event loop around the Player.
class AudioThread final : public QThread {
public:
    AudioThread(std::shared_ptr<Core> core, EventRelay& relay, const QAudioDevice& device);
    ~AudioThread() override;
    // From any thread: let the player look at the queue again.
    void wake();

protected:
    void run() override;

private:
    std::shared_ptr<Core> core_;
    EventRelay& relay_;
    QAudioDevice device_;
    std::atomic<bool> wakePending_{false};
    std::mutex mutex_;
    std::condition_variable started_;
    Player* player_ = nullptr;
    bool running_ = false;
};

} // namespace quorp::platform::espeak
