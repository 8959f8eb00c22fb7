/*
 * Implements the espeak-ng speech engine on three threads that share one Core. speak turns the
 * text into an Utterance, stamps it with the current generation and queues it. The synthesis
 * thread takes queued utterances in order and runs each through EspeakLibrary with a Collector.
 * The Collector appends sound and timed events to the utterance and keeps synthesis at most ten
 * seconds ahead of what has been heard, while the audio thread plays the front of the queue. purge
 * raises the generation, cancels and clears the queue, and waitUntilDone blocks on idle until the
 * queue is empty.
 */
#include "speech/espeak/EspeakSpeechEngine.h"

#include "speech/PhoneSet.h"
#include "speech/SapiMarkup.h"
#include "speech/VoiceCatalog.h"
#include "speech/espeak/AudioPlayer.h"
#include "speech/espeak/EngineCore.h"
#include "speech/espeak/EspeakLibrary.h"

#include <QAudioDevice>
#include <QMediaDevices>

#include <algorithm>
#include <functional>
#include <thread>

namespace quorp::platform {

namespace {

using espeak::Core;
using espeak::EngineEvent;
using espeak::SynthMark;
using espeak::Utterance;

constexpr long InvalidArgument = EspeakSpeechEngineFactory::InvalidArgument;
constexpr const char* ErrorSource = EspeakSpeechEngineFactory::ErrorSource;
// Flag 8 asks for markup explicitly, which is what the engine does anyway without flag 16.
constexpr int SpeakIsXml = 8;
// The synthesis runs at most this far ahead of what is heard.
constexpr std::size_t AheadSeconds = 10;

// Collects one utterance's synthesis into its sound and its events.
class Collector final : public espeak::SynthSink {
public:
    // Lives for one utterance on the synthesis thread. wake is called after each chunk and at the
    // end, so the audio thread notices new sound.
    Collector(Core& core, Utterance& utterance, std::function<void()> wake)
        : core_(core), utterance_(utterance), wake_(std::move(wake)) {}

    bool onSynthesized(const std::int16_t* samples, std::size_t count,
                       const std::vector<SynthMark>& marks) override {
        std::unique_lock lock(core_.mutex);
        // A cancelled utterance or a stopping engine makes espeak-ng stop at this callback.
        if (utterance_.cancelled || core_.stopping) return false;
        for (const SynthMark& mark : marks) {
            // A pending multi-phone phoneme ends where the next mark begins, so its share of time
            // is settled before this mark is handled.
            endSplit(mark.sample);
            if (mark.kind == SynthMark::Kind::Word) {
                // A word whose espeak-ng position maps to no span of the caller's text produces no
                // event.
                if (const auto span = utterance_.input.sourceOf(mark.textPosition, mark.length))
                    utterance_.events.push_back(
                        {EngineEvent::Kind::Word, span->begin, span->end - span->begin, mark.sample});
            } else {
                const speech::PhoneList phones = speech::phonesOfEspeakPhoneme(mark.phoneme);
                // One phone is reported at once. Several phones wait for the next mark, or the end
                // of sound, to learn their length, and zero phones produce nothing.
                if (phones.count == 1)
                    phone(phones.ids[0], mark.sample);
                else if (phones.count > 1)
                    split_ = {phones, mark.sample, true};
            }
        }
        utterance_.pcm.insert(utterance_.pcm.end(), samples, samples + count);
        // Stay no more than a few seconds ahead of what is heard, so a long text needs little memory.
        const std::size_t ahead = AheadSeconds * static_cast<std::size_t>(core_.sampleRate);
        // The wait releases core_.mutex, but the espeak_Synth that called this still holds the
        // library's lock.
        core_.synthesis.wait(lock, [&] {
            return utterance_.cancelled || core_.stopping || utterance_.pcm.size() < utterance_.heard + ahead;
        });
        const bool go = !utterance_.cancelled && !core_.stopping;
        // Unlocked first so the wake does not happen while core_.mutex is held.
        lock.unlock();
        wake_();
        return go;
    }

    void finish() {
        {
            std::lock_guard lock(core_.mutex);
            // A split still pending at the end shares out the time up to the last sample.
            endSplit(utterance_.pcm.size());
            utterance_.synthesized = true;
        }
        wake_();
    }

private:
    struct Split {
        speech::PhoneList phones;
        std::size_t start = 0;
        bool pending = false;
    };

    void phone(int id, std::size_t sample) {
        utterance_.events.push_back({EngineEvent::Kind::Phoneme, id, 0, sample});
        // A phone without a viseme gets a negative id and only a Phoneme event.
        const int viseme = speech::visemeOfPhone(id);
        if (viseme >= 0) utterance_.events.push_back({EngineEvent::Kind::Viseme, viseme, 0, sample});
    }

    // An espeak-ng phoneme that stands for several phones ("aI@" is ay er) shares its time among them.
    void endSplit(std::size_t end) {
        if (!split_.pending) return;
        split_.pending = false;
        // Example: three phones running from sample 1000 to 1600 land at 1000, 1200 and 1400. If
        // the end is at or before the start, all of them land at the start.
        const std::size_t length = end > split_.start ? end - split_.start : 0;
        for (int i = 0; i < split_.phones.count; ++i)
            phone(split_.phones.ids[static_cast<std::size_t>(i)],
                  split_.start +
                      length * static_cast<std::size_t>(i) / static_cast<std::size_t>(split_.phones.count));
    }

    Core& core_;
    Utterance& utterance_;
    std::function<void()> wake_;
    Split split_;
};

class EspeakSpeechEngine final : public SpeechEngine {
public:
    EspeakSpeechEngine(espeak::EspeakLibrary& library, const EspeakOptions& options)
        : library_(library), core_(std::make_shared<Core>()), voiceId_(library.defaultVoiceId()) {
        core_->sampleRate = library.sampleRate();
        relay_ = std::make_unique<espeak::EventRelay>(core_);
        // Left default-constructed when sound is off, in which case playback keeps time with a
        // clock.
        QAudioDevice device;
        if (options.sound) device = QMediaDevices::defaultAudioOutput();
        audio_ = std::make_unique<espeak::AudioThread>(core_, *relay_, device);
        // Started last, so the thread only runs once core_, relay_ and audio_ exist.
        synthesis_ = std::thread([this] { synthesisLoop(); });
    }

    ~EspeakSpeechEngine() override {
        // Purging first cancels every utterance, so a Collector blocked in its wait returns.
        purge();
        {
            std::lock_guard lock(core_->mutex);
            core_->stopping = true;
        }
        core_->synthesis.notify_all();
        core_->idle.notify_all();
        // Joined before audio_ is reset, because the Collector's wake calls audio_->wake(). relay_
        // goes last since the audio thread holds a reference to it.
        synthesis_.join();
        audio_.reset();
        relay_.reset();
    }

    std::vector<VoiceToken> getVoices(const std::string& required, const std::string& optional) override {
        return speech::selectVoices(library_.voices(), required, optional);
    }

    void setVoice(const VoiceToken& voice) override {
        const auto& voices = library_.voices();
        if (std::none_of(voices.begin(), voices.end(), [&](const VoiceToken& v) { return v.id == voice.id; }))
            throw SpeechError(InvalidArgument, ErrorSource, "No installed voice is " + voice.id);
        // Only the id is checked and kept; queued utterances keep the voice they were queued with.
        voiceId_ = voice.id;
    }

    // Out-of-range values are clamped, not rejected: setRate(15) gives 10.
    void setRate(int rate) override { rate_ = std::clamp(rate, -10, 10); }
    void setVolume(int volume) override { volume_ = std::clamp(volume, 0, 100); }

    void speak(const std::string& text, int flags) override {
        // Any bit outside these five is rejected before anything changes, including a requested
        // purge.
        if (flags & ~(SpeakAsync | SpeakPurge | SpeakIsXml | SpeakIsNotXml | SpeakMarkupStrictly))
            throw SpeechError(InvalidArgument, ErrorSource,
                              "Unsupported speak flags " + std::to_string(flags));
        // The purge comes before the empty check, so an empty text with SpeakPurge only silences.
        if (flags & SpeakPurge) purge();
        if (text.empty()) return;

        auto utterance = std::make_shared<Utterance>();
        // Without SpeakIsNotXml the text is read as markup, whether or not SpeakIsXml is set.
        if (flags & SpeakIsNotXml) {
            utterance->input = speech::literalInput(text);
        } else {
            try {
                utterance->input =
                    speech::translateMarkup(text, {rate_, volume_},
                                            (flags & SpeakMarkupStrictly) ? speech::MarkupErrors::Raise
                                                                          : speech::MarkupErrors::Forgive);
            } catch (const speech::MarkupError& e) {
                throw SpeechError(InvalidArgument, ErrorSource,
                                  std::string("Invalid speech markup: ") + e.what());
            }
        }
        // Voice, rate and volume are fixed here, so later setters do not change speech that is
        // already queued.
        utterance->voiceId = voiceId_;
        utterance->wordsPerMinute = speech::wordsPerMinute(rate_);
        utterance->volume = speech::espeakVolume(volume_);
        {
            std::lock_guard lock(core_->mutex);
            // Stamped under the lock. A purge that comes before this leaves the new utterance
            // live, and one that comes after cancels it.
            utterance->generation = core_->generation.load();
            core_->queue.push_back(utterance);
        }
        core_->synthesis.notify_all();
        audio_->wake();
        // Synchronous calls block until the whole queue is empty, not only until this utterance
        // ends.
        if (!(flags & SpeakAsync)) waitUntilDone(-1);
    }

    bool waitUntilDone(int timeoutMs) override {
        std::unique_lock lock(core_->mutex);
        const auto done = [this] { return core_->queue.empty(); };
        // A negative timeout waits without limit; 0 only checks.
        if (timeoutMs < 0)
            core_->idle.wait(lock, done);
        else
            core_->idle.wait_for(lock, std::chrono::milliseconds(timeoutMs), done);
        // True when the queue has emptied, and a purge counts as that.
        return done();
    }

    void setEventSink(SpeechEvents* sink) override { relay_->setSink(sink); }

private:
    // Drops everything queued or playing; the stream ends at once.
    void purge() {
        {
            std::lock_guard lock(core_->mutex);
            // Events from the cancelled utterances that are still on their way are dropped on
            // delivery. The cancelled flag stops their synthesis at its next callback.
            ++core_->generation;
            for (const auto& utterance : core_->queue)
                utterance->cancelled = true;
            core_->queue.clear();
        }
        core_->synthesis.notify_all();
        core_->idle.notify_all();
        // Called after the generation was raised, as endStreamAfterPurge requires, so the sink
        // sees EndStream at once.
        relay_->endStreamAfterPurge();
        audio_->wake();
    }

    // The synthesis thread: synthesises the queued utterances in order, each as far ahead as allowed.
    void synthesisLoop() {
        for (;;) {
            std::shared_ptr<Utterance> next;
            {
                std::unique_lock lock(core_->mutex);
                // Takes the first utterance in queue order whose synthesis has not started.
                // Marking it under the same lock means no utterance is picked twice.
                core_->synthesis.wait(lock, [&] {
                    if (core_->stopping) return true;
                    for (const auto& utterance : core_->queue)
                        if (!utterance->synthesisStarted) {
                            next = utterance;
                            return true;
                        }
                    return false;
                });
                if (core_->stopping) return;
                next->synthesisStarted = true;
            }
            // next is a shared_ptr, so the utterance outlives a purge that clears it from the
            // queue while the Collector still refers to it.
            Collector collector(*core_, *next, [this] { audio_->wake(); });
            espeak::SynthRequest request{next->input.text, next->input.markup, next->voiceId,
                                         next->wordsPerMinute, next->volume};
            library_.synthesize(request, collector);
            // finish runs whatever synthesize returned, so a failed, cancelled or stopped
            // synthesis still marks the utterance synthesized.
            collector.finish();
        }
    }

    espeak::EspeakLibrary& library_;
    std::shared_ptr<Core> core_;
    std::unique_ptr<espeak::EventRelay> relay_;
    std::unique_ptr<espeak::AudioThread> audio_;
    std::thread synthesis_;
    std::string voiceId_;
    int rate_ = 0;
    int volume_ = 100;
};

} // namespace

EspeakSpeechEngineFactory::EspeakSpeechEngineFactory(EspeakOptions options) : options_(std::move(options)) {}

std::unique_ptr<SpeechEngine> EspeakSpeechEngineFactory::create() {
    // Throws when espeak-ng cannot start. The data path only counts for the first engine that
    // brings the library up.
    espeak::EspeakLibrary& library = espeak::EspeakLibrary::open(options_.dataPath);
    return std::make_unique<EspeakSpeechEngine>(library, options_);
}

} // namespace quorp::platform
