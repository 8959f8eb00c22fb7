/*
 * Backs the fake engines with one shared FakeSpeechState. Each engine call is appended to `calls`,
 * may then throw a fault arranged by failOn, and then changes the state. speak queues its script's
 * events in `pending` and sets how long waitUntilDone keeps answering false. deliverEvents hands
 * the queue to the sink of the engine that last registered one. A new engine resets the properties
 * and the queue; a destroyed engine clears the sink and queue only if it owns the sink, so
 * releasing an older engine leaves a newer one untouched.
 */
#include "tests/support/FakeSpeechEngine.h"

#include <algorithm>
#include <cctype>

namespace quorp::testing {

using platform::SpeakPurge;

namespace {

std::string lowered(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// "Name=X;Language=409": Name exact, Language one of the voice's ";"-separated ids (without regard to case
// or leading zeros); any other attribute is one the fake voices do not have.
bool matches(const VoiceToken& voice, const std::string& query) {
    // Walks the query one ';'-separated part at a time; `pos <= size` lets the last part run to
    // the end. Empty parts are skipped, so an empty query matches every voice. Keys ignore case,
    // while a Name value must match exactly.
    std::size_t pos = 0;
    while (pos <= query.size()) {
        const std::size_t end = std::min(query.find(';', pos), query.size());
        const std::string part = query.substr(pos, end - pos);
        pos = end + 1;
        if (part.empty()) continue;
        const std::size_t equals = part.find('=');
        const std::string key = lowered(part.substr(0, equals));
        const std::string value = equals == std::string::npos ? "" : part.substr(equals + 1);
        if (key == "name") {
            if (voice.name != value) return false;
        } else if (key == "language") {
            const auto strip = [](std::string id) {
                id = lowered(id);
                // Drops leading zeros, so "0409" and "409" compare equal. An all-zero id becomes
                // empty, because npos is clamped to the length.
                id.erase(0, std::min(id.find_first_not_of('0'), id.size()));
                return id;
            };
            bool found = false;
            std::size_t p = 0;
            while (p <= voice.language.size() && !found) {
                const std::size_t e = std::min(voice.language.find(';', p), voice.language.size());
                found = strip(voice.language.substr(p, e - p)) == strip(value);
                p = e + 1;
            }
            if (!found) return false;
        } else {
            // An unknown key fails every voice, so a query naming one matches nothing.
            return false;
        }
    }
    return true;
}

} // namespace

void FakeSpeechState::failOn(Operation operation, SpeechError error, int times) {
    // Erasing first lets a second failOn for the same operation replace the fault; emplace alone
    // would keep the old one.
    faults.erase(operation);
    faults.emplace(operation, Fault{std::move(error), times});
}

void FakeSpeechState::maybeFail(Operation operation) {
    const auto it = faults.find(operation);
    if (it == faults.end()) return;
    const SpeechError error = it->second.error;
    // The error was copied above because erasing destroys it. A positive count is spent, and at
    // zero the entry is erased while this call still throws; with times = 1 that happens on the
    // first call. A negative count never changes, so the fault throws every time.
    if (it->second.times > 0 && --it->second.times == 0) faults.erase(it);
    throw error;
}

int FakeSpeechState::deliverEvents(int count) {
    int delivered = 0;
    while (delivered < count && !pending.empty()) {
        const FakeSpeechEvent event = pending.front();
        pending.pop_front();
        ++delivered;
        // The stream flag follows the events even when no sink is set, so a later purge knows
        // whether to queue an EndStream.
        if (event.kind == FakeSpeechEvent::Kind::StartStream) streamOpen = true;
        if (event.kind == FakeSpeechEvent::Kind::EndStream) streamOpen = false;
        if (!sink) continue;
        switch (event.kind) {
        case FakeSpeechEvent::Kind::StartStream:
            sink->onStartStream();
            break;
        case FakeSpeechEvent::Kind::Word:
            sink->onWord(event.first, event.second);
            break;
        case FakeSpeechEvent::Kind::Phoneme:
            sink->onPhoneme(event.first);
            break;
        case FakeSpeechEvent::Kind::Viseme:
            sink->onViseme(event.first);
            break;
        case FakeSpeechEvent::Kind::EndStream:
            sink->onEndStream();
            break;
        }
    }
    return delivered;
}

std::vector<VoiceToken> FakeSpeechState::defaultVoices() {
    return {
        {"fake/sam", "Microsoft Sam", "409;9", "Microsoft Sam"},
        {"fake/mary", "Microsoft Mary", "409;9", "Microsoft Mary"},
        {"fake/en-gb", "English (Great Britain)", "809;9", "English (Great Britain)"},
        {"fake/de", "German", "407;7", "German"},
    };
}

// Each run of non-blank characters becomes a Word with its byte offset and length, so "Hello  big
// world" gives (0,5), (7,3) and (11,5). An all-blank text yields only StartStream and EndStream.
// Flags are ignored.
std::vector<FakeSpeechEvent> FakeSpeechState::wholeStream(const std::string& text, int) {
    std::vector<FakeSpeechEvent> events{{FakeSpeechEvent::Kind::StartStream, 0, 0}};
    std::size_t pos = 0;
    while ((pos = text.find_first_not_of(' ', pos)) != std::string::npos) {
        const std::size_t end = std::min(text.find(' ', pos), text.size());
        events.push_back({FakeSpeechEvent::Kind::Word, static_cast<int>(pos), static_cast<int>(end - pos)});
        pos = end;
    }
    events.push_back({FakeSpeechEvent::Kind::EndStream, 0, 0});
    return events;
}

FakeSpeechEngine::FakeSpeechEngine(std::shared_ptr<FakeSpeechState> state) : state_(std::move(state)) {
    ++state_->created;
    state_->voice.reset();
    state_->rate = 0;
    state_->volume = 100;
    state_->pending.clear();
    state_->remainingPolls = 0;
    state_->speakingUntilFinished = false;
    state_->streamOpen = false;
}

FakeSpeechEngine::~FakeSpeechEngine() {
    ++state_->destroyed;
    if (state_->sinkOwner == this) {
        state_->sink = nullptr;
        state_->sinkOwner = nullptr;
        state_->pending.clear();
        state_->remainingPolls = 0;
        state_->speakingUntilFinished = false;
    }
}

std::vector<VoiceToken> FakeSpeechEngine::getVoices(const std::string& required,
                                                    const std::string& optional) {
    state_->calls.push_back({FakeSpeechState::Operation::GetVoices, required + "|" + optional, 0});
    state_->maybeFail(FakeSpeechState::Operation::GetVoices);
    // Voices matching `required` keep their order, and those also matching `optional` move to the
    // front. `optional` only sorts and never filters.
    std::vector<VoiceToken> first, rest;
    for (const VoiceToken& voice : state_->voices) {
        if (!matches(voice, required)) continue;
        (matches(voice, optional) ? first : rest).push_back(voice);
    }
    first.insert(first.end(), rest.begin(), rest.end());
    return first;
}

void FakeSpeechEngine::setVoice(const VoiceToken& voice) {
    state_->calls.push_back({FakeSpeechState::Operation::SetVoice, voice.id, 0});
    state_->maybeFail(FakeSpeechState::Operation::SetVoice);
    state_->voice = voice;
}

void FakeSpeechEngine::setRate(int rate) {
    state_->calls.push_back({FakeSpeechState::Operation::SetRate, "", rate});
    state_->maybeFail(FakeSpeechState::Operation::SetRate);
    state_->rate = rate;
}

void FakeSpeechEngine::setVolume(int volume) {
    state_->calls.push_back({FakeSpeechState::Operation::SetVolume, "", volume});
    state_->maybeFail(FakeSpeechState::Operation::SetVolume);
    state_->volume = volume;
}

void FakeSpeechEngine::speak(const std::string& text, int flags) {
    state_->calls.push_back({FakeSpeechState::Operation::Speak, text, flags});
    state_->maybeFail(FakeSpeechState::Operation::Speak);
    // A purge without text is left out of `spoken`, queues nothing and passes rejectTexts. A purge
    // that carries text is checked and said like any other.
    const bool barePurge = text.empty() && (flags & SpeakPurge);
    if (state_->rejected && !barePurge && text.find(state_->rejected->first) != std::string::npos)
        throw state_->rejected->second;
    if (!barePurge) state_->spoken.push_back(text);
    if (flags & SpeakPurge) {
        // Like the real engine: what is queued is dropped, and a stream already seen is ended.
        state_->pending.clear();
        state_->remainingPolls = 0;
        state_->speakingUntilFinished = false;
        if (state_->streamOpen) state_->pending.push_back({FakeSpeechEvent::Kind::EndStream, 0, 0});
    }
    // An empty text without purge still counts as spoken but queues no events and adds no polls.
    if (text.empty()) return;
    for (const FakeSpeechEvent& event : state_->script(text, flags))
        state_->pending.push_back(event);
    // Polls add up across utterances: two speaks with pollsPerUtterance 2 leave 4 false answers. A
    // negative leftover counts as zero.
    if (state_->pollsPerUtterance == FakeSpeechState::UntilFinished)
        state_->speakingUntilFinished = true;
    else
        state_->remainingPolls = std::max(state_->remainingPolls, 0) + state_->pollsPerUtterance;
}

bool FakeSpeechEngine::waitUntilDone(int timeoutMs) {
    state_->calls.push_back({FakeSpeechState::Operation::WaitUntilDone, "", timeoutMs});
    state_->maybeFail(FakeSpeechState::Operation::WaitUntilDone);
    // A held utterance answers false however often it is polled; timeoutMs is only recorded.
    if (state_->speakingUntilFinished) return false;
    if (state_->remainingPolls > 0) {
        --state_->remainingPolls;
        return false;
    }
    return true;
}

void FakeSpeechEngine::setEventSink(SpeechEvents* sink) {
    state_->calls.push_back({FakeSpeechState::Operation::SetEventSink, sink ? "sink" : "", 0});
    if (sink) {
        state_->sink = sink;
        state_->sinkOwner = this;
    } else if (state_->sinkOwner == this) {
        state_->sink = nullptr;
        state_->sinkOwner = nullptr;
    }
}

std::unique_ptr<platform::SpeechEngine> FakeSpeechEngineFactory::create() {
    state_->calls.push_back({FakeSpeechState::Operation::Create, "", 0});
    // A failing create throws before any engine exists, so `created` is not counted.
    state_->maybeFail(FakeSpeechState::Operation::Create);
    return std::make_unique<FakeSpeechEngine>(state_);
}

} // namespace quorp::testing
