/*
 * Chooses the psychic oracle's answers. The question's last character picks one of three lists of
 * twenty, and DrawAnswerNumber picks a number within the list that differs from the previous one.
 * PsychicOracle::Submit joins the two and keeps the number in LastAnswerNumber. A blank question
 * gets the prompt instead and leaves LastAnswerNumber as it was. SpeakForOracle then says the text
 * and gives the focus back, dropping any exception from either step.
 */
#include "oracle/Oracle.h"

namespace quorp::oracle {

const AnswerList StatementAnswers = {
    "Very funny wise guy.",
    "Your opinion doesn't really matter to me.",
    "Is that a question?",
    "I hope you are happy with yourself?",
    "I'm glad you think so, now do you have a question for me?",
    "I think you are wasting your time.",
    "This is getting old.",
    "How about asking me a question.",
    "Thats a funny looking question mark you have there.",
    "Whatever floats your boat.",
    "That's a nice looking sentance, but how about a question.",
    "I can only answer your questions.",
    "If you want advice, you're in the wrong place.",
    "Um, yeah, ok, whatever.",
    "Please ask a question.",
    "Can I help you?",
    "What can I do about that?",
    "I don't know what to tell you.",
    "Hello?  Is this thing on?",
    "Check, 1, 2, maybe you should ask a question.",
};

const AnswerList ShoutingAnswers = {
    "Whoa, calm down there pal!",
    "Your opinion doesn't really matter to me.",
    "What!?  I can't hear you.",
    "Do you kiss your mother with that mouth?",
    "I'm rubber and you're glue... never mind, I won't stoop to your level.",
    "I think you are wasting your time.",
    "I don't have to take this, you know?",
    "How about asking me a question.",
    "No need to get hostile.",
    "With that, attitude, what makes you think I should tell you anything.",
    "What's your problem buddy?",
    "Hey, I'm a psychic, not a punching bag.",
    "We'll if that's the way you're going to act.  I just won't say anything.",
    "If you can't say something nice, don't say anything at all.",
    "I think you've lost your mind.",
    "That sentance couldn't be any louder, ouch, my ears.",
    "Wow, aren't you mature.",
    "Your face gets red when you talk like that.",
    "Maybe you should see a psychologist.",
    "Watch it, bud.",
};

const AnswerList FortuneAnswers = {
    "I wouldn't plan on it.",
    "It looks promising.",
    "I wouldn't ask that question right now if I were you.",
    "I hate to be the bearer of bad news, but, no.",
    "I just can't seem to get a reading on that.",
    "You might be lucky as far as that goes.",
    "I think you'd be disappointed with the answer, so I'll just say, no.",
    "It could happen, but I can't seem to see anything right now.",
    "It looks like a good out come, yes.",
    "It's a possiblility.",
    "No.",
    "I would try asking that question again.",
    "Yes.",
    "Things do not look good with that right now.",
    "The crystal ball is quite hazy on that question.",
    "There is a really good chance with that.",
    "Wow, um, yipes, well, I'll just say, no.",
    "I can't tell you now.",
    "Looks good.",
    "I would say so, yes.",
};

const AnswerList& ListFor(std::string_view question) {
    // The text is UTF-8: a "." or "!" byte is always a character of its own.
    if (!question.empty() && question.back() == '.') return StatementAnswers;
    if (!question.empty() && question.back() == '!') return ShoutingAnswers;
    return FortuneAnswers;
}

int DrawAnswerNumber(core::Random& random, int last) {
    for (;;) {
        // The integer part of 21 times the draw; 0, anything above AnswerCount and the last number
        // are drawn again. For example, a draw of 0.5 gives 10, which is kept unless `last` is 10.
        const int number = static_cast<int>(21.0 * random.next());
        if (number >= 1 && number <= AnswerCount && number != last) return number;
    }
}

Submission PsychicOracle::Submit(const std::string& question) {
    // Only spaces count as blank here: "" and "   " get the prompt, but a lone line break or tab
    // is treated as a question.
    if (question.find_first_not_of(' ') == std::string::npos) return {EmptyQuestionPrompt, true};
    LastAnswerNumber = DrawAnswerNumber(random_, LastAnswerNumber);
    return {ListFor(question)[static_cast<std::size_t>(LastAnswerNumber - 1)], false};
}

void SpeakForOracle(core::SpeakingPipeline& pipeline, core::CharacterWindow& window, const std::string& text,
                    const std::function<void()>& focusOracle) {
    // The caption is emptied before saying anything, so it is cleared even when saying fails.
    window.clearCaption();
    try {
        pipeline.SayAndWait(text, core::OtherVoiceTags::Keep);
    } catch (...) {
        // The oracle reports nothing; the focus goes back all the same.
    }
    // A separate try, so an exception from the focus callback is dropped as well and never leaves
    // this function.
    try {
        if (focusOracle) focusOracle();
    } catch (...) {
    }
}

} // namespace quorp::oracle
