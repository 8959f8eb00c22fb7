/*
 * Brings espeak-ng up once per process and funnels every synthesis through it. open builds the
 * single static instance under its mutex and runs bringUp until one attempt succeeds. bringUp
 * starts espeak-ng in synchronous mode, gathers and sorts the voices, picks a default voice and
 * warms the library with a synthesis whose output is discarded. synthesize holds the same mutex
 * for a whole espeak_Synth call. During that call espeak-ng calls Callback::run, which turns its
 * events into SynthMarks and hands them, with the samples, to the sink that synthesize put in
 * sink_.
 */
#include "speech/espeak/EspeakLibrary.h"

#include "speech/VoiceCatalog.h"
#include "speech/espeak/EspeakSpeechEngine.h"
#include "text/IncomingText.h"
#include "text/TextEdits.h"

#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <cstring>

namespace quorp::platform::espeak {

namespace {

constexpr long EngineNotInstalled = EspeakSpeechEngineFactory::EngineNotInstalled;
constexpr const char* ErrorSource = EspeakSpeechEngineFactory::ErrorSource;

// Milliseconds of audio espeak-ng hands over per callback.
constexpr int BufferMs = 50;

// Accepts and drops everything the warm-up synthesis in bringUp produces.
class Discard final : public SynthSink {
public:
    bool onSynthesized(const std::int16_t*, std::size_t, const std::vector<SynthMark>&) override {
        return true;
    }
};

// The first language of espeak-ng's language list: a priority byte, the name, a NUL, ..., an empty name.
std::string firstLanguage(const char* languages) {
    // A null or empty list gives an empty language. Otherwise the priority byte is skipped and the
    // name is read up to its NUL, so a list holding a priority byte and then "en-us" gives
    // "en-us".
    if (!languages || languages[0] == 0) return {};
    return languages + 1;
}

} // namespace

struct EspeakLibrary::Callback {
    // The library whose sink gets the callbacks. run dereferences it without a check, so bringUp
    // sets it before its first espeak_Synth.
    static inline EspeakLibrary* active = nullptr;

    static int run(short* samples, int count, espeak_EVENT* events) {
        EspeakLibrary& library = *active;
        library.marks_.clear();
        for (espeak_EVENT* e = events; e && e->type != espeakEVENT_LIST_TERMINATED; ++e) {
            SynthMark mark;
            // espeak-ng gives positions in milliseconds of audio. At 22050 Hz an event at 500 ms
            // lands on sample 11025, and negative positions count as 0.
            mark.sample = static_cast<std::size_t>(std::max(0, e->audio_position)) *
                          static_cast<std::size_t>(library.sampleRate_) / 1000;
            if (e->type == espeakEVENT_WORD) {
                // After some texts espeak-ng 1.51 reports stray empty words at clause ends; they name
                // nothing.
                if (e->length <= 0) continue;
                mark.kind = SynthMark::Kind::Word;
                mark.textPosition = e->text_position;
                mark.length = e->length;
            } else if (e->type == espeakEVENT_PHONEME) {
                mark.kind = SynthMark::Kind::Phoneme;
                // The mnemonic sits in a fixed array that need not end in NUL, so strnlen stops at
                // the array's size.
                mark.phoneme.assign(e->id.string, strnlen(e->id.string, sizeof e->id.string));
            } else {
                // Other event kinds carry nothing the engine reports.
                continue;
            }
            library.marks_.push_back(std::move(mark));
        }
        // With no sink installed, synthesis just goes on. marks_ is reused from call to call and
        // is only valid during this one.
        if (!library.sink_) return 0;
        // A call without samples still passes on its marks, with a count of 0.
        const std::size_t n = samples && count > 0 ? static_cast<std::size_t>(count) : 0;
        // espeak-ng goes on when the callback returns 0 and stops on 1, so a sink that answers
        // false ends the synthesis.
        return library.sink_->onSynthesized(reinterpret_cast<const std::int16_t*>(samples), n, library.marks_)
                   ? 0
                   : 1;
    }
};

EspeakLibrary& EspeakLibrary::open(const std::string& dataPath) {
    static EspeakLibrary library;
    std::lock_guard lock(library.mutex_);
    // bringUp sets up_ only on its last line, so after a throw the next open tries again. Once the
    // library is up, the dataPath of later calls is ignored.
    if (!library.up_) library.bringUp(dataPath);
    return library;
}

void EspeakLibrary::bringUp(const std::string& dataPath) {
    const int rate =
        espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, BufferMs, dataPath.empty() ? nullptr : dataPath.c_str(),
                          espeakINITIALIZE_PHONEME_EVENTS | espeakINITIALIZE_DONT_EXIT);
    // espeak_Initialize returns the output sample rate, or 0 or less on failure.
    if (rate <= 0)
        throw SpeechError(EngineNotInstalled, ErrorSource, "The espeak-ng speech engine could not start");

    std::vector<VoiceToken> voices;
    const espeak_VOICE** list = espeak_ListVoices(nullptr);
    for (int i = 0; list && list[i]; ++i) {
        const espeak_VOICE& v = *list[i];
        // Entries without a name or an identifier cannot be chosen and are skipped.
        if (!v.name || !v.identifier || !*v.name || !*v.identifier) continue;
        VoiceToken token;
        token.id = v.identifier;
        token.name = text::DecodeIncomingText(v.name);
        token.language = speech::languageAttributeOf(firstLanguage(v.languages));
        token.description = token.name;
        voices.push_back(std::move(token));
    }
    if (voices.empty())
        throw SpeechError(EngineNotInstalled, ErrorSource, "espeak-ng has no voices installed");
    // Sorted by name without regard to case, with ties broken by identifier, so the order is the
    // same from run to run.
    std::stable_sort(voices.begin(), voices.end(), [](const VoiceToken& a, const VoiceToken& b) {
        const std::string la = text::LowerAscii(a.name), lb = text::LowerAscii(b.name);
        return la != lb ? la < lb : a.id < b.id;
    });

    std::string fallback = voices.front().id;
    // Scans espeak-ng's own list rather than the sorted one, taking the first voice whose first
    // language is en-us in any case. If there is none, the first sorted voice stays the fallback.
    for (int i = 0; list && list[i]; ++i)
        if (list[i]->identifier && text::LowerAscii(firstLanguage(list[i]->languages)) == "en-us") {
            fallback = list[i]->identifier;
            break;
        }

    espeak_SetSynthCallback(&Callback::run);
    // Read literally, "<" and ">" are said ("less than"); in markup they only come as entities.
    static wchar_t spokenPunctuation[] = L"<>";
    espeak_SetPunctuationList(spokenPunctuation);
    Callback::active = this;
    if (espeak_SetVoiceByName(fallback.c_str()) != EE_OK)
        throw SpeechError(EngineNotInstalled, ErrorSource, "espeak-ng cannot load the voice " + fallback);
    // Must be set before the warm-up synthesis, because its callbacks convert positions with it.
    sampleRate_ = rate;
    voices_ = std::move(voices);
    defaultVoiceId_ = fallback;
    currentVoiceId_ = fallback;

    // The first synthesis loads dictionaries and tables; do it now rather than on the first utterance.
    Discard discard;
    sink_ = &discard;
    const espeak_ERROR warm =
        espeak_Synth("Hello.", 7, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr);
    sink_ = nullptr;
    if (warm != EE_OK) throw SpeechError(EngineNotInstalled, ErrorSource, "espeak-ng cannot speak");
    up_ = true;
}

bool EspeakLibrary::synthesize(const SynthRequest& request, SynthSink& sink) {
    std::lock_guard lock(mutex_);
    // The voice is switched only when it changes. If espeak-ng refuses the voice, nothing is
    // synthesised, false is returned and the previous voice stays current.
    if (request.voiceId != currentVoiceId_) {
        if (espeak_SetVoiceByName(request.voiceId.c_str()) != EE_OK) return false;
        currentVoiceId_ = request.voiceId;
    }
    espeak_SetParameter(espeakRATE, request.wordsPerMinute, 0);
    espeak_SetParameter(espeakVOLUME, request.volume, 0);
    // Markup gets no spoken punctuation. Literal text gets some, which includes the "<" and ">"
    // listed in bringUp.
    espeak_SetParameter(espeakPUNCTUATION, request.markup ? espeakPUNCT_NONE : espeakPUNCT_SOME, 0);
    unsigned flags = espeakCHARS_UTF8;
    if (request.markup) flags |= espeakSSML | espeakPHONEMES;
    // The sink is called from inside espeak_Synth on this thread with mutex_ still held. A sink
    // that blocks, as Collector does when it is far ahead, therefore keeps every other engine
    // waiting.
    sink_ = &sink;
    const espeak_ERROR result = espeak_Synth(request.text.c_str(), request.text.size() + 1, 0, POS_CHARACTER,
                                             0, flags, nullptr, nullptr);
    sink_ = nullptr;
    return result == EE_OK;
}

} // namespace quorp::platform::espeak
