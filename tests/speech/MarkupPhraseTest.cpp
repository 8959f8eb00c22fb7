/*
 * Checks how markup choices become one nested phrase string, and how phoneme events are collected
 * as phone symbols during a conversion. The collected symbols must also be accepted as input for a
 * pronunciation element.
 */
#include "speech/MarkupPhrase.h"
#include "speech/PhoneSet.h"

#include <gtest/gtest.h>

#include <string>

namespace quorp::speech {
namespace {

// The choices are, in order: English text, phoneme text, use phonemes, emphasis, spell only, then
// volume, rate and pitch. An empty {} slider value means its box is unticked. Volume is scaled by
// ten, rate has five taken off and pitch has twenty-five taken off. Only spaces are trimmed, so
// tabs stay. Text of blanks alone gives "". Phoneme text is kept exactly as typed.
TEST(MarkupPhrase, ChosenElementsNestInTheirOrderAroundTheTrimmedText) {
    struct Case {
        const char* what;
        MarkupChoices choices;
        std::string phrase;
    };
    const Case cases[] = {
        {"nothing chosen", {"  Hello there  ", "", false, false, false, {}, {}, {}}, "Hello there"},
        {"all but phonemes at volume 7, rate 7, pitch 30",
         {"hi", "", false, true, true, 7, 7, 30},
         "<emph><spell><volume level=\"70\"><rate absspeed=\"2\"><pitch absmiddle=\"5\">hi</pitch></rate>"
         "</volume></spell></emph>"},
        {"slider ends",
         {"x", "", false, false, false, 0, 0, 0},
         "<volume level=\"0\"><rate absspeed=\"-5\">"
         "<pitch absmiddle=\"-25\">x</pitch></rate></volume>"},
        {"other slider ends",
         {"x", "", false, false, false, 10, 10, 50},
         "<volume level=\"100\"><rate absspeed=\"5\"><pitch absmiddle=\"25\">x</pitch></rate></volume>"},
        {"phonemes as written",
         {"hello", " h eh 1 l ow ", true, false, false, {}, {}, {}},
         "<pron sym=\" h eh 1 l ow \">hello</pron>"},
        {"phonemes innermost",
         {"hello", "h ah", true, true, false, {}, {}, 25},
         "<emph><pitch absmiddle=\"0\"><pron sym=\"h ah\">hello</pron></pitch></emph>"},
        {"blanks only", {"   ", "", false, false, false, {}, {}, {}}, ""},
        {"only tabs are not blanks", {"\thi\t", "", false, false, false, {}, {}, {}}, "\thi\t"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BuildMarkupPhrase(c.choices), c.phrase) << c.what;
}

// The symbol and a space are appended whether or not a capture is running; the return value is
// true only while capturing and for a shown id. Silence (id 7) appends nothing and returns false.
// Out-of-range ids append nothing yet still return the capturing flag.
TEST(MarkupPhrase, PhonemeEventsAreCollectedAsPhoneSymbolsWithTheBoxShownOnlyWhileCapturing) {
    struct Case {
        int id;
        std::string added;
        bool shown; // while capturing
    };
    const Case cases[] = {{1, "- ", true},   {2, "! ", true},   {3, "& ", true}, {6, "? ", true},
                          {7, "", false},    {8, "1 ", true},   {9, "2 ", true}, {10, "aa ", true},
                          {20, "dh ", true}, {49, "zh ", true}, {0, "", true},   {50, "", true},
                          {-3, "", true}};
    for (const Case& c : cases) {
        for (const bool capturing : {true, false}) {
            std::string captured = "h ";
            EXPECT_EQ(CapturePhoneme(c.id, captured, capturing), capturing && c.shown) << c.id;
            EXPECT_EQ(captured, "h " + c.added) << c.id;
        }
    }
    // What a capture collects is ready for a pronunciation element.
    std::string captured;
    // Ids 20, 21, 3 and 1 are dh, eh, the word boundary and the syllable boundary.
    for (const int id : {20, 21, 3, 1})
        CapturePhoneme(id, captured, true);
    EXPECT_EQ(captured, "dh eh & - ");
    EXPECT_NO_THROW(espeakPhonemesOfSymbols(captured));
}

} // namespace
} // namespace quorp::speech
