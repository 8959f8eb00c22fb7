#pragma once
#include "core/SpeakingPipeline.h"
#include "core/random/Random.h"

#include <array>
#include <functional>
#include <string>
#include <string_view>

namespace quorp::oracle {

inline constexpr const char* WindowCaption = "The Psychic Quorp!";
inline constexpr const char* AskCaption =
    "CLICK HERE TO SUBMIT YOUR QUESTION TO THE ALL POWERFUL PSYCHIC QUORP!";
inline constexpr const char* SampleQuestion = "Will I have a nice day?\r\n";
inline constexpr const char* CloseCaption = "CLOSE";
// Said when the oracle is opened from the tray menu.
inline constexpr const char* OpeningText = "The Psychic Quorp.";
// Said instead of an answer when the question is empty or blank.
inline constexpr const char* EmptyQuestionPrompt =
    "Type-in a life-altering question for the great oracle, the psychic quorp.";

inline constexpr int AnswerCount = 20;
using AnswerList = std::array<const char*, AnswerCount>; // answer n is [n - 1]

extern const AnswerList StatementAnswers; // the question ends with "."
extern const AnswerList ShoutingAnswers;  // the question ends with "!"
extern const AnswerList FortuneAnswers;   // anything else

// The list that answers a question, by its very last character (a trailing blank or line break counts).
const AnswerList& ListFor(std::string_view question);

// An answer number 1..20 that differs from `last` (0: none yet), every other number equally likely.
int DrawAnswerNumber(core::Random& random, int last);

// What a submitted question leads to: the text to say, and whether the question box is emptied afterwards
// (an empty question) or keeps the question, all of it selected.
struct Submission {
    std::string say;
    bool emptyTheBox = false;
};

// The oracle's memory: the number of the last answer, kept for the whole run (the window may come and go).
class PsychicOracle {
public:
    explicit PsychicOracle(core::Random& random) : random_(random) {}

    Submission Submit(const std::string& question);

    int LastAnswerNumber = 0;

private:
    core::Random& random_;
};

// Says `text` as the oracle's voice: empties the character's caption, cuts into whatever is being said and
// says the text unchanged (the pitch written with its blank for voices that take markup, the text as it is
// for others) with the engine's voice, rate and volume as they are, shows the character and waits, letting
// events run, until it has been said. Then the focus goes back to the oracle. Failures are not reported.
void SpeakForOracle(core::SpeakingPipeline& pipeline, core::CharacterWindow& window, const std::string& text,
                    const std::function<void()>& focusOracle);

} // namespace quorp::oracle
