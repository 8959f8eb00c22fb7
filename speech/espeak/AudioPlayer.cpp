#include "speech/espeak/AudioPlayer.h"

#include <QAudioSink>
#include <QIODevice>

#include <algorithm>
#include <array>

namespace quorp::platform::espeak {

namespace {

using namespace std::chrono_literals;

// The sound server's target buffer, which is also what it waits for before it starts a stream: small, so
// that the first sound comes at once.
constexpr double BufferSeconds = 0.12;
// How much sound the server is given ahead of what is heard once a stream plays (it takes more than its
// target when asked): a busy machine may leave the audio thread without a turn for a good part of a second,
// and the server must not run dry meanwhile. A purge still cuts in at once: it drops the stream and with it
// whatever the server holds.
constexpr double QueuedSeconds = 1.5;
// Silence written after each utterance, so that a short one still fills the server's pre-buffer and
// starts, and its last sound is not cut when the stream closes.
constexpr double PaddingSeconds = 0.2;
// The digital silence espeak-ng puts before an utterance's first sound (about 12 ms before most consonants,
// 49 ms before a stop at the normal rate) is not played, so the sound starts at once; a pause asked for at
// the start loses at most this much.
constexpr double LeadInLimitSeconds = 0.1;
// Longest wait between two ticks while an utterance plays.
constexpr auto TickInterval = 10ms;
// A sound server whose clock stands still this long while it has sound to play is given up on.
constexpr auto StallLimit = 2s;

} // namespace

EventRelay::EventRelay(std::shared_ptr<Core> core) : core_(std::move(core)) {}

void EventRelay::post(Kind kind, int first, int second, std::uint64_t generation) {
    QMetaObject::invokeMethod(
        this, [this, kind, first, second, generation] { deliver(kind, first, second, generation); },
        Qt::QueuedConnection);
}

void EventRelay::endStreamAfterPurge() {
    if (streamOpen_) post(Kind::EndStream, 0, 0, core_->generation.load());
}

void EventRelay::deliver(Kind kind, int first, int second, std::uint64_t generation) {
    if (generation != core_->generation.load()) return;
    if (kind == Kind::StartStream) {
        if (streamOpen_) return;
        streamOpen_ = true;
    } else if (kind == Kind::EndStream) {
        if (!streamOpen_) return;
        streamOpen_ = false;
    } else if (!streamOpen_) {
        return;
    }
    if (!sink_) return;
    switch (kind) {
    case Kind::StartStream:
        sink_->onStartStream();
        break;
    case Kind::Word:
        sink_->onWord(first, second);
        break;
    case Kind::Phoneme:
        sink_->onPhoneme(first);
        break;
    case Kind::Viseme:
        sink_->onViseme(first);
        break;
    case Kind::EndStream:
        sink_->onEndStream();
        break;
    }
}

Player::Player(std::shared_ptr<Core> core, EventRelay& relay, const QAudioDevice& device,
               std::atomic<bool>& wakePending)
    : core_(std::move(core)), relay_(relay), device_(device), wakePending_(wakePending) {
    format_.setSampleRate(core_->sampleRate);
    format_.setChannelCount(1);
    format_.setSampleFormat(QAudioFormat::Int16);
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &Player::tick);
    closeTimer_.setSingleShot(true);
    connect(&closeTimer_, &QTimer::timeout, this, [this] { finishing_.reset(); });
}

Player::~Player() {
    timer_.stop();
    closeTimer_.stop();
    if (sink_) sink_->stop();
    if (finishing_) finishing_->stop();
}

void Player::wake() {
    wakePending_.store(false);
    tick();
}

// Destroying a sound server stream lets pending Qt events run (Qt's sink does so), and with them another
// tick: such a tick only asks for one more round, and streams are destroyed only outside the lock.
void Player::tick() {
    if (ticking_) {
        again_ = true;
        return;
    }
    ticking_ = true;
    do {
        again_ = false;
        look();
        graveyard_.clear();
    } while (again_);
    ticking_ = false;
}

// One look at the queue: start the next utterance, keep the sound server fed, release the events whose
// sound is heard, end the utterance whose last sample is heard; then sleep until the next event is due.
void Player::look() {
    std::unique_lock lock(core_->mutex);
    for (;;) {
        if (current_ && current_->cancelled) {
            if (sink_) sink_->stop();
            graveyard_.push_back(std::move(sink_));
            io_ = nullptr;
            current_.reset();
        }
        if (!current_) {
            if (core_->stopping || core_->queue.empty()) {
                timer_.stop();
                return;
            }
            current_ = core_->queue.front();
            lock.unlock();
            begin();
            lock.lock();
            continue; // the utterance may have been purged meanwhile
        }

        if (!leadInKnown_ && !settleLeadIn()) {
            timer_.stop(); // the synthesis wakes the player when it has more sound
            return;
        }
        feed();
        const std::size_t heard = heardSamples(Clock::now());
        if (heard != current_->heard) {
            current_->heard = heard;
            core_->synthesis.notify_all();
        }
        const std::uint64_t generation = current_->generation;
        const auto& events = current_->events;
        // An event is due once its first sample has been played (all of them at the end).
        const bool atEnd = current_->synthesized && heard >= current_->pcm.size();
        for (; nextEvent_ < events.size() && (events[nextEvent_].sample < heard || atEnd); ++nextEvent_) {
            const EngineEvent& e = events[nextEvent_];
            const auto kind = e.kind == EngineEvent::Kind::Word      ? EventRelay::Kind::Word
                              : e.kind == EngineEvent::Kind::Phoneme ? EventRelay::Kind::Phoneme
                                                                     : EventRelay::Kind::Viseme;
            relay_.post(kind, e.first, e.second, generation);
        }
        if (atEnd) {
            relay_.post(EventRelay::Kind::EndStream, 0, 0, generation);
            core_->queue.pop_front();
            current_.reset();
            retireSink();
            if (core_->queue.empty()) core_->idle.notify_all();
            continue;
        }
        break;
    }

    // Sleep until the next event is due, but no longer than a tick, so the server stays fed.
    auto delay = std::chrono::duration_cast<std::chrono::milliseconds>(TickInterval);
    const auto& events = current_->events;
    if (nextEvent_ < events.size()) {
        const double seconds = static_cast<double>(events[nextEvent_].sample + 1 - current_->heard) /
                               static_cast<double>(core_->sampleRate);
        delay = std::clamp(std::chrono::milliseconds(static_cast<long>(seconds * 1000.0)), 1ms, delay);
    }
    timer_.start(delay);
}

// Opens the sound server's stream for the current utterance and tells the program it starts.
void Player::begin() {
    if (finishing_) {
        closeTimer_.stop();
        graveyard_.push_back(std::move(finishing_));
    }
    writtenBytes_ = 0;
    paddingBytes_ = 0;
    leadIn_ = 0;
    leadInKnown_ = false;
    nextEvent_ = 0;
    lastHeard_ = 0;
    lastProcessed_ = -1;
    wallClock_ = !openSink();
    wallStart_ = Clock::now();
    lastProgress_ = wallStart_;
    relay_.post(EventRelay::Kind::StartStream, 0, 0, current_->generation);
}

bool Player::openSink() {
    graveyard_.push_back(std::move(sink_));
    io_ = nullptr;
    if (device_.isNull()) return false;
    auto sink = std::make_unique<QAudioSink>(device_, format_);
    sink->setBufferSize(static_cast<qsizetype>(BufferSeconds * core_->sampleRate) * 2);
    QIODevice* io = sink->start();
    if (!io || sink->error() != QAudio::NoError) {
        graveyard_.push_back(std::move(sink));
        return false;
    }
    sink_ = std::move(sink);
    io_ = io;
    return true;
}

// Finds where the current utterance's sound starts, once enough of it is synthesised to tell; playing and
// the clock start there, and the events before it are due at once.
bool Player::settleLeadIn() {
    const auto& pcm = current_->pcm;
    const std::size_t limit = static_cast<std::size_t>(LeadInLimitSeconds * core_->sampleRate);
    const std::size_t end = std::min(pcm.size(), limit);
    const auto sound = std::find_if(pcm.begin(), pcm.begin() + static_cast<std::ptrdiff_t>(end),
                                    [](std::int16_t sample) { return sample != 0; });
    const auto lead = static_cast<std::size_t>(sound - pcm.begin());
    if (lead == end && end < limit && !current_->synthesized) return false;
    leadIn_ = lead;
    leadInKnown_ = true;
    writtenBytes_ = lead * 2;
    wallStart_ = Clock::now();
    lastProgress_ = wallStart_;
    return true;
}

// The stream of an utterance that ended plays out its padding, then closes.
void Player::retireSink() {
    if (!sink_) return;
    finishing_ = std::move(sink_);
    io_ = nullptr;
    closeTimer_.start(std::chrono::milliseconds(static_cast<long>(PaddingSeconds * 1000) + 100));
}

// Hands the sound server as much of the utterance (and, once it is all there, of the padding) as it asks
// for, and more, up to QueuedSeconds ahead of what is heard.
void Player::feed() {
    if (!sink_ || !io_) return;
    const auto queued =
        static_cast<qint64>(writtenBytes_ + paddingBytes_) - static_cast<qint64>((leadIn_ + lastHeard_) * 2);
    const auto ahead = static_cast<qint64>(QueuedSeconds * core_->sampleRate) * 2;
    qint64 room = std::max(sink_->bytesFree(), ahead - queued);
    const std::size_t available = current_->pcm.size() * 2;
    if (room > 0 && writtenBytes_ < available) {
        const auto n = static_cast<qint64>(
            std::min<std::size_t>(static_cast<std::size_t>(room), available - writtenBytes_));
        const qint64 written =
            io_->write(reinterpret_cast<const char*>(current_->pcm.data()) + writtenBytes_, n & ~qint64(1));
        if (written > 0) {
            writtenBytes_ += static_cast<std::size_t>(written);
            room -= written;
        }
    }
    const std::size_t padding = static_cast<std::size_t>(PaddingSeconds * core_->sampleRate) * 2;
    if (current_->synthesized && writtenBytes_ == available && paddingBytes_ < padding && room > 0) {
        static const std::array<char, 4096> silence{};
        const auto n = static_cast<qint64>(
            std::min({static_cast<std::size_t>(room), padding - paddingBytes_, silence.size()}));
        const qint64 written = io_->write(silence.data(), n);
        if (written > 0) paddingBytes_ += static_cast<std::size_t>(written);
    }
}

void Player::useWallClockFrom(std::size_t heard, Clock::time_point now) {
    wallClock_ = true;
    wallStart_ = now - std::chrono::duration_cast<Clock::duration>(
                           std::chrono::duration<double>(static_cast<double>(heard) / core_->sampleRate));
}

// Samples of the current utterance heard so far: the silent lead-in plus the sound server's playback
// position, or the time since the start when there is no sound (or the server fails or stalls), never more
// than has been synthesised.
std::size_t Player::heardSamples(Clock::time_point now) {
    const std::size_t total = current_->pcm.size() - leadIn_;
    std::size_t heard = 0;
    if (!wallClock_) {
        const QAudio::Error error = sink_ ? sink_->error() : QAudio::FatalError;
        if (!sink_ || error == QAudio::FatalError || error == QAudio::IOError || error == QAudio::OpenError) {
            useWallClockFrom(lastHeard_, now);
        } else {
            const qint64 processed = sink_->processedUSecs();
            heard = static_cast<std::size_t>(static_cast<double>(processed) * core_->sampleRate / 1e6);
            if (processed != lastProcessed_) {
                lastProcessed_ = processed;
                lastProgress_ = now;
            } else if (now - lastProgress_ > StallLimit && heard < writtenBytes_ / 2 - leadIn_) {
                useWallClockFrom(heard, now);
            }
        }
    }
    if (wallClock_) {
        const double seconds = std::chrono::duration<double>(now - wallStart_).count();
        heard = static_cast<std::size_t>(std::max(0.0, seconds) * core_->sampleRate);
        if (!current_->synthesized && heard > total) {
            useWallClockFrom(total, now); // the clock waits for the synthesis
            heard = total;
        }
    }
    heard = std::min(heard, total);
    lastHeard_ = heard;
    return leadIn_ + heard;
}

AudioThread::AudioThread(std::shared_ptr<Core> core, EventRelay& relay, const QAudioDevice& device)
    : core_(std::move(core)), relay_(relay), device_(device) {
    start();
    std::unique_lock lock(mutex_);
    started_.wait(lock, [this] { return running_; });
}

AudioThread::~AudioThread() {
    quit();
    wait();
}

void AudioThread::wake() {
    if (wakePending_.exchange(true)) return;
    std::lock_guard lock(mutex_);
    if (Player* player = player_)
        QMetaObject::invokeMethod(
            player, [player] { player->wake(); }, Qt::QueuedConnection);
}

void AudioThread::run() {
    Player player(core_, relay_, device_, wakePending_);
    {
        std::lock_guard lock(mutex_);
        player_ = &player;
        running_ = true;
    }
    started_.notify_all();
    exec();
    std::lock_guard lock(mutex_);
    player_ = nullptr;
}

} // namespace quorp::platform::espeak
