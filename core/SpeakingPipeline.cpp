#include "core/SpeakingPipeline.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace quorp::core {

namespace {

std::string replaceAll(std::string_view text, std::string_view what, std::string_view with) {
    std::string result;
    result.reserve(text.size());
    std::size_t from = 0;
    for (std::size_t at; (at = text.find(what, from)) != std::string_view::npos; from = at + what.size()) {
        result.append(text, from, at - from);
        result.append(with);
    }
    result.append(text, from);
    return result;
}

} // namespace

std::string PitchText(int pitch, PitchForm form) {
    const std::string digits = std::to_string(pitch);
    return (form == PitchForm::LeadingBlankWhenNonNegative && pitch >= 0) ? " " + digits : digits;
}

std::string RewriteForSpeech(std::string text) {
    return replaceAll(replaceAll(text, "...", ". "), "#", "number ");
}

// StripTags in one pass from left to right.
//
// Taken literally the procedure repeats: find the first "<" and the first ">"; a ">" before the "<" is
// removed on its own, otherwise the tag from that "<" to that ">" is removed everywhere in the text at once.
// Each round costs the whole text, so a text of many distinct tags costs its length times their number.
//
// What one round does can be read off each ">" (a closer) instead. A round always consumes the first closer
// left, the front; a tag round also removes every closer whose text since the nearest closer still present
// before it ends with the front's tag (t without its ">", called u here; it begins with "<" and holds no
// ">"). A closer and the text before it therefore only depend on the rounds of the closers before it, so the
// closers can be settled in order, each with the round T that consumes it:
//   - `kept` holds the characters that are left so far (closers never enter it);
//   - `alive` holds the closers that may still bound the text of the next one: those with a later round
//     than every closer after them. In the rounds up to the top entry's T, the next closer's text is what
//     lies above that entry's mark; in the rounds after it and up to the next entry's T, what lies above the
//     next entry's mark; and so on down the stack;
//   - the tags of the rounds so far sit reversed in a trie, each with its rounds in order. Walking `kept`
//     from its top down through the trie finds every tag the text ends with, no deeper than the longest.
// A closer is consumed in the first round whose tag its text ends with while that text is in force. If no
// round matches before every closer to its left is consumed, it is the front of the next round: its tag is
// everything from the first "<" left in `kept`, or, with no "<" there, it is a stray closer on its own.
// The literal procedure also stops once no "<" is left: the rounds after the one that removes the last "<"
// are all stray closers, and they are not carried out.
// Every character enters `kept` once and every tag the trie once; what a closer adds is its walk, which
// ends where the trie does, so it is no longer than the longest tag that ends its text or nearly does.
std::string StripTagsInOnePass(std::string text, const std::function<void()>& onStrayCloser) {
    if (text.find('<') == std::string::npos || text.find('>') == std::string::npos) return text;
    constexpr int Never = std::numeric_limits<int>::max();

    std::vector<int> removedIn(text.size(), 0); // the round that removes each character; 0: none
    std::vector<std::size_t> kept;              // positions in text of the characters left so far
    kept.reserve(text.size());
    std::vector<std::size_t> opens; // places in `kept` of its "<" characters
    struct Bound {
        int round;        // the round that consumes the closer
        std::size_t mark; // size of `kept` just after it
    };
    std::vector<Bound> alive{{Never, 0}}; // the text's start never goes away
    std::vector<int> strays;              // rounds that removed a stray closer
    int rounds = 0;

    // The trie of reversed tags: a node's children by character, and the rounds of the tag that ends there.
    std::unordered_map<std::uint64_t, int> child;
    std::vector<int> tagOf{-1}; // per node: index into roundsOfTag, or -1
    std::vector<std::vector<int>> roundsOfTag;
    auto key = [](int node, char c) {
        return (static_cast<std::uint64_t>(node) << 8) | static_cast<unsigned char>(c);
    };

    auto removeTopOfKept = [&](std::size_t count, int round) {
        for (std::size_t i = 0; i < count; ++i) {
            removedIn[kept.back()] = round;
            kept.pop_back();
        }
        while (!opens.empty() && opens.back() >= kept.size())
            opens.pop_back();
    };

    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] != '>') {
            if (text[at] == '<') opens.push_back(kept.size());
            kept.push_back(at);
            continue;
        }
        // The first round, in the time each text of this closer is in force, whose tag that text ends with.
        int best = Never;
        std::size_t bestLength = 0;
        int node = 0;
        std::size_t depth = 0;
        bool walking = true;
        for (std::size_t entry = alive.size() - 1; entry > 0; --entry) {
            const int from = entry + 1 == alive.size() ? 1 : alive[entry + 1].round + 1;
            const int until = alive[entry].round;
            const std::size_t reach = kept.size() - alive[entry].mark;
            while (walking && depth < reach) {
                const auto next = child.find(key(node, text[kept[kept.size() - 1 - depth]]));
                if (next == child.end()) {
                    walking = false;
                    break;
                }
                node = next->second;
                ++depth;
                if (tagOf[static_cast<std::size_t>(node)] < 0) continue;
                const std::vector<int>& seen =
                    roundsOfTag[static_cast<std::size_t>(tagOf[static_cast<std::size_t>(node)])];
                const auto first = std::lower_bound(seen.begin(), seen.end(), from);
                if (first != seen.end() && *first < best) {
                    best = *first;
                    bestLength = depth;
                }
            }
            if (best <= until || (!walking && best == Never)) break;
        }

        int round;
        if (best != Never) {
            round = best;
            removeTopOfKept(bestLength, round);
        } else {
            round = ++rounds;
            if (opens.empty()) {
                strays.push_back(round);
            } else {
                // The front's tag: record it, reversed, then remove it.
                int end = 0;
                for (std::size_t i = kept.size(); i-- > opens.front();) {
                    const auto [it, added] =
                        child.emplace(key(end, text[kept[i]]), static_cast<int>(tagOf.size()));
                    if (added) tagOf.push_back(-1);
                    end = it->second;
                }
                int& tag = tagOf[static_cast<std::size_t>(end)];
                if (tag < 0) {
                    tag = static_cast<int>(roundsOfTag.size());
                    roundsOfTag.emplace_back();
                }
                roundsOfTag[static_cast<std::size_t>(tag)].push_back(round);
                removeTopOfKept(kept.size() - opens.front(), round);
            }
        }
        removedIn[at] = round;
        while (alive.back().round <= round)
            alive.pop_back();
        alive.push_back({round, kept.size()});
    }

    // The literal procedure stops in the round after the one that removes the last "<".
    int lastRound = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '<') lastRound = removedIn[i] == 0 ? Never : std::max(lastRound, removedIn[i]);
    if (onStrayCloser)
        for (const int round : strays)
            if (round <= lastRound) onStrayCloser();
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
        if (removedIn[i] == 0 || removedIn[i] > lastRound) result += text[i];
    return result;
}

namespace {

// StripTags for a text in which no "<" comes between another "<" and the ">" that closes it (a last "<" may
// stay open), as in most web pages; false for any other text. In such a text no removal changes a tag or
// makes a new one, so the rounds can be read off the tags and closers in order: a tag whose like has not
// gone yet starts a round that removes every tag of the same text; a ">" outside a tag is removed on its
// own while some "<" is left after it, and stays once none is, as does everything after it.
bool StripUnnestedTags(std::string& text, const std::function<void()>& onStrayCloser) {
    struct Piece {
        std::size_t at;
        std::size_t size; // a tag, or 1 for a ">" outside a tag
    };
    std::vector<Piece> pieces;
    std::size_t open = std::string::npos;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '<') {
            if (open != std::string::npos) return false;
            open = at;
        } else if (text[at] == '>') {
            pieces.push_back(open == std::string::npos ? Piece{at, 1} : Piece{open, at - open + 1});
            open = std::string::npos;
        }
    }
    const bool openAtEnd = open != std::string::npos;

    struct Tag {
        std::size_t count = 0;
        bool gone = false;
    };
    std::unordered_map<std::string_view, Tag> tags;
    std::size_t tagsLeft = 0;
    const std::string_view all(text);
    for (const Piece& piece : pieces)
        if (text[piece.at] == '<') {
            ++tags[all.substr(piece.at, piece.size)].count;
            ++tagsLeft;
        }
    std::vector<bool> removed(pieces.size(), false);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (text[pieces[i].at] == '<') {
            Tag& tag = tags[all.substr(pieces[i].at, pieces[i].size)];
            if (!tag.gone) {
                tag.gone = true;
                tagsLeft -= tag.count;
            }
            removed[i] = true;
        } else if (tagsLeft > 0 || openAtEnd) {
            removed[i] = true;
            if (onStrayCloser) onStrayCloser();
        }
    }
    // The text moves up over the pieces removed, in place.
    auto kept = text.begin();
    auto from = text.begin();
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (!removed[i]) continue;
        const auto piece = text.begin() + static_cast<std::ptrdiff_t>(pieces[i].at);
        kept = std::copy(from, piece, kept);
        from = piece + static_cast<std::ptrdiff_t>(pieces[i].size);
    }
    kept = std::copy(from, text.end(), kept);
    text.erase(kept, text.end());
    return true;
}

} // namespace

std::string StripTags(std::string text, const std::function<void()>& onStrayCloser) {
    if (StripUnnestedTags(text, onStrayCloser)) return text;
    // Most other texts are done after a few rounds as written, each a quick search over the text; a text
    // that is not done when they have cost a few times its length goes on in one pass.
    std::size_t budget = 8 * text.size() + 256;
    for (;;) {
        const std::size_t open = text.find('<');
        const std::size_t close = text.find('>');
        if (open == std::string::npos || close == std::string::npos) return text;
        if (budget < text.size()) return StripTagsInOnePass(std::move(text), onStrayCloser);
        budget -= text.size();
        if (close < open) {
            text.erase(close, 1);
            if (onStrayCloser) onStrayCloser();
        } else {
            text = replaceAll(text, std::string_view(text).substr(open, close - open + 1), "");
        }
    }
}

SpeakingPipeline::SpeakingPipeline(QuorpMod& mod, speech::VoiceEngine& voice, CharacterWindow& window,
                                   const platform::Clock& clock, Random& random)
    : mod_(mod), voice_(voice), window_(window), clock_(clock), random_(random) {}

ShapedText SpeakingPipeline::shape(const std::string& text, PitchForm form,
                                   bool stripTagsForOtherVoices) const {
    if (voice_.IsMicrosoftVoice())
        return {speech::VoiceEngine::WrapPitch(text, PitchText(mod_.Settings.PitchValue, form)),
                platform::SpeakAsync};
    return {stripTagsForOtherVoices ? StripTags(text, onStrayCloser) : text,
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

void SpeakingPipeline::SAYIT(const std::string& text) {
    window_.clearCaption();
    const std::string rewritten = RewriteForSpeech(text);
    try {
        SayAndWait(rewritten, OtherVoiceTags::Keep);
    } catch (...) {
        // The Say it path reports nothing; the focus goes back all the same.
    }
    try {
        window_.focusSayItWindow();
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
