#include "core/SpeakingPipeline.h"

#include "text/StripTags.h"
#include "text/TextEdits.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace quorp::core {

std::string PitchText(int pitch, PitchForm form) {
    const std::string digits = std::to_string(pitch);
    return (form == PitchForm::LeadingBlankWhenNonNegative && pitch >= 0) ? " " + digits : digits;
}

std::string RewriteForSpeech(std::string text) {
    return text::ReplaceAll(text::ReplaceAll(std::move(text), "...", ". "), "#", "number ");
}

SpeakingPipeline::SpeakingPipeline(ProgramState& mod, speech::VoiceEngine& voice, CharacterWindow& window,
                                   const platform::Clock& clock, Random& random)
    : mod_(mod), voice_(voice), window_(window), clock_(clock), random_(random) {}

ShapedText SpeakingPipeline::shape(const std::string& text, PitchForm form,
                                   bool stripTagsForOtherVoices) const {
    if (voice_.IsMicrosoftVoice())
        return {speech::VoiceEngine::WrapPitch(text, PitchText(mod_.Settings.PitchValue, form)),
                platform::SpeakAsync};
    return {stripTagsForOtherVoices ? text::StripTags(text, onStrayCloser) : text,
            platform::SpeakAsync | platform::SpeakIsNotXml};
}

ShapedText SpeakingPipeline::ShapeWithBlankPitch(const std::string& text,
                                                 bool stripTagsForOtherVoices) const {
    return shape(text, PitchForm::LeadingBlankWhenNonNegative, stripTagsForOtherVoices);
}

void SpeakingPipeline::Speak(const std::string& text) {
    speak(text, 0);
}

void SpeakingPipeline::SpeakMarkup(const std::string& text) {
    speak(text, platform::SpeakMarkupStrictly);
}

// A failure is not final: each text is tried again, so speech comes back by itself once the engine takes a
// text (a voice installed again, a text without the markup that failed).
void SpeakingPipeline::speak(const std::string& text, int markupFlags) {
    mod_.CapturedPhonemes.clear();
    window_.clearCaption();
    const bool wasFailed = mod_.VoiceFailed;
    try {
        if (!mod_.MayInterrupt && !voice_.IsIdle()) return; // busy and not allowed to cut in: dropped
        const std::string rewritten = RewriteForSpeech(text);
        try {
            voice_.SelectConfiguredVoice();
        } catch (...) {
            // The voice that spoke last speaks on.
        }
        voice_.ApplyRateVolume();
        voice_.StopSpeech();
        const ShapedText shaped = shape(rewritten, PitchForm::Bare, true);
        const int flags =
            (shaped.flags & platform::SpeakIsNotXml) ? shaped.flags : shaped.flags | markupFlags;
        voice_.SpeakAsync(shaped.text, flags);
        mod_.VoiceFailed = false;
    } catch (...) {
        errorBranch(PendingErrorOf(std::current_exception()));
        return;
    }
    // The sick picture goes; the text now spoken shows the character again with its first sound.
    if (wasFailed) window_.hideCharacter();
}

void SpeakingPipeline::SpeakForSayIt(const std::string& text, const std::function<void()>& focusSayIt) {
    window_.clearCaption();
    const std::string rewritten = RewriteForSpeech(text);
    try {
        SayAndWait(rewritten, OtherVoiceTags::Keep);
    } catch (...) {
        // The Say it path reports nothing; the focus goes back all the same.
    }
    try {
        if (focusSayIt) focusSayIt();
    } catch (...) {
    }
}

void SpeakingPipeline::SpeakShaped(const std::string& text, OtherVoiceTags tags) {
    voice_.StopSpeech();
    const ShapedText shaped = ShapeWithBlankPitch(text, tags == OtherVoiceTags::Strip);
    voice_.SpeakAsync(shaped.text, shaped.flags);
}

void SpeakingPipeline::SayAndWait(const std::string& text, OtherVoiceTags tags) {
    SpeakShaped(text, tags);
    window_.showAndRepaint();
    voice_.WaitUntilSpoken(10);
}

void SpeakingPipeline::ReportFailure(const PendingError& error) {
    mod_.CapturedPhonemes.clear();
    window_.clearCaption();
    errorBranch(error);
}

void SpeakingPipeline::RetryVoice() {
    // An empty text for a voice without markup raises no stream, so no end of stream would hide the
    // picture: Speak takes it down once the engine has taken the text.
    Speak("");
}

void SpeakingPipeline::RandSay() {
    const phrases::PhraseList& phrases = mod_.PhraseBook.randomPhrases;
    const int count = phrases.count();
    if (mod_.PhonemeCapture || count <= 0) return;
    if (RecentIndex > 100) RecentIndex = 1;

    int drawn = random_.drawIndex(count);
    if (count > 1) {
        const std::unordered_set<std::string_view> recent(RecentPhrases.begin(), RecentPhrases.end());
        auto isRecent = [&](int number) { return recent.count(phrases.phrase(number)) != 0; };
        // Draw again while the phrase was said lately. After a few misses, draw among the phrases that
        // are left instead: the same distribution, and it ends even when every text is a recent one
        // (duplicate texts, or a phrase book that shrank), in which case the first draw stands.
        int attempts = 1;
        while (isRecent(drawn) && attempts < 32) {
            drawn = random_.drawIndex(count);
            ++attempts;
        }
        if (isRecent(drawn)) {
            std::vector<int> fresh;
            for (int number = 1; number <= count; ++number)
                if (!isRecent(number)) fresh.push_back(number);
            if (!fresh.empty())
                drawn = fresh[static_cast<std::size_t>(random_.drawIndex(int(fresh.size())) - 1)];
        }
    }

    const std::string text = phrases.phrase(drawn); // a copy: speaking may change the phrase book
    Speak(text);
    mod_.LastPhrase = text;
    if (RecentIndex <= 100 && count > 1) RecentPhrases[static_cast<std::size_t>(RecentIndex - 1)] = text;
    ++RecentIndex;
    if (RecentIndex >= count) RecentIndex = 1;
}

void SpeakingPipeline::errorBranch(const PendingError& error) {
    mod_.VoiceFailed = true;
    // The line always names the error, even one that came without a text of its own.
    PendingError named = error;
    if (named.source.empty()) named.source = "quorp";
    if (named.description.empty()) named.description = "Speech failed";
    AppendErrorLog(mod_.file(ErrorLogFileName), ErrorLogLine(clock_.localNow(), named)); // failure: skip it
    window_.showVoiceError();
}

} // namespace quorp::core
