#include "speech/SapiMarkup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quorp::speech;

namespace {

// Code-point index of the n-th occurrence of `word` in espeak-ng's UTF-8 text, 1-based as espeak reports it.
int espeakPosition(const std::string& utf8, const std::string& word, int occurrence = 1) {
    std::size_t byte = std::string::npos;
    for (int i = 0; i < occurrence; ++i)
        byte = utf8.find(word, byte == std::string::npos ? 0 : byte + 1);
    if (byte == std::string::npos) return -1;
    int codePoints = 0;
    for (std::size_t i = 0; i < byte; ++i)
        if ((static_cast<unsigned char>(utf8[i]) & 0xC0u) != 0x80u) ++codePoints;
    return codePoints + 1;
}

std::string cut(const std::string& source, const SourceSpan& span) {
    return source.substr(static_cast<std::size_t>(span.begin),
                         static_cast<std::size_t>(span.end - span.begin));
}

} // namespace

TEST(SpeechScales, RateStepsAreGeometricAroundTheNormalSpeed) {
    EXPECT_EQ(wordsPerMinute(0), 175);
    EXPECT_EQ(wordsPerMinute(-10), 80);
    EXPECT_EQ(wordsPerMinute(10), 383);
    EXPECT_EQ(wordsPerMinute(-40), 80);
    EXPECT_EQ(wordsPerMinute(40), 383);
    for (int rate = -10; rate < 10; ++rate) {
        const double ratio = static_cast<double>(wordsPerMinute(rate + 1)) / wordsPerMinute(rate);
        EXPECT_GT(ratio, 1.07) << rate; // every step is heard
        EXPECT_LT(ratio, 1.09) << rate;
    }
}

TEST(SpeechScales, VolumeAndPitchAreCutToTheirRanges) {
    const struct {
        int in, volume, pitch;
    } cases[] = {{-5, 0, 30},  {0, 0, 50},   {1, 1, 54},     {10, 10, 90},
                 {25, 25, 90}, {-25, 0, 10}, {100, 100, 90}, {150, 100, 90}};
    for (const auto& c : cases) {
        EXPECT_EQ(espeakVolume(c.in), c.volume) << c.in;
        EXPECT_EQ(espeakPitch(c.in), c.pitch) << c.in;
    }
}

TEST(SapiMarkup, ElementsBecomeWhatEspeakHonours) {
    const std::string fast =
        std::to_string(100 * wordsPerMinute(2) / 175 + (100 * wordsPerMinute(2) % 175 >= 88));
    const struct {
        const char* sent;
        ProsodyBase base;
        std::string espeak;
    } cases[] = {
        {"hello", {}, "hello"},
        // the pitch wrapper of every utterance, with and without the blank
        {"<pitch middle=\"1\">Hi</pitch>", {}, "<prosody pitch=\"54\">Hi</prosody>"},
        {"<pitch middle=\" 1\">Hi</pitch>", {}, "<prosody pitch=\"54\">Hi</prosody>"},
        {"<pitch middle=\"-3\">Hi</pitch>", {}, "<prosody pitch=\"38\">Hi</prosody>"},
        {"<pitch middle=\"+2 \">Hi</pitch>", {}, "<prosody pitch=\"58\">Hi</prosody>"},
        // the panel's -25..25 is cut to the markup's -10..10
        {"<pitch middle=\"25\">Hi</pitch>", {}, "<prosody pitch=\"90\">Hi</prosody>"},
        {"<pitch middle=\"-25\">Hi</pitch>", {}, "<prosody pitch=\"10\">Hi</prosody>"},
        // middle adds to the enclosing level, absmiddle replaces it
        {"<pitch middle=\"5\"><pitch middle=\"3\">a</pitch></pitch>",
         {},
         "<prosody pitch=\"70\"><prosody pitch=\"82\">a</prosody></prosody>"},
        {"<pitch middle=\"5\"><pitch absmiddle=\"-2\">a</pitch></pitch>",
         {},
         "<prosody pitch=\"70\"><prosody pitch=\"42\">a</prosody></prosody>"},
        {"<PITCH Middle='2'>a</Pitch>", {}, "<prosody pitch=\"58\">a</prosody>"},
        {"<emph>big</emph> dog", {}, "<emphasis>big</emphasis> dog"},
        {"<emph >big</emph > dog", {}, "<emphasis>big</emphasis> dog"},
        {"<spell>abc</spell>", {}, "<say-as interpret-as=\"characters\">abc</say-as>"},
        {"<spell>a<spell>b</spell></spell>", {}, "<say-as interpret-as=\"characters\">ab</say-as>"},
        // volume is a share of the engine's volume; rate is relative to what is in force
        {"<volume level=\"70\">x</volume>", {0, 50}, "<prosody volume=\"35\">x</prosody>"},
        {"<volume level=\"170\">x</volume>", {0, 80}, "<prosody volume=\"80\">x</prosody>"},
        {"<rate absspeed=\"2\">x</rate>", {}, "<prosody rate=\"" + fast + "%\">x</prosody>"},
        {"<rate absspeed=\"0\">x</rate>", {-10, 100}, "<prosody rate=\"219%\">x</prosody>"},
        {"<rate speed=\"-20\">x</rate>", {0, 100}, "<prosody rate=\"46%\">x</prosody>"},
        // empty elements hold to the end of the enclosing element
        {"<emph>a<volume level=\"50\"/>b</emph>c",
         {},
         "<emphasis>a<prosody volume=\"50\">b</prosody></emphasis>c"},
        {"a<pitch absmiddle=\"10\"/>b", {}, "a<prosody pitch=\"90\">b</prosody>"},
        {"<silence msec=\"500\"/>x", {}, "<break time=\"500ms\"/>x"},
        {"<bookmark mark=\"m1\"/>x<emph/>y<sapi>z</sapi>", {}, "xyz"},
        // the pronunciation replaces the enclosed text
        {"<pron sym=\"h eh 1 l ow\">hello</pron> there", {}, " [[h|'E|l|oU]]  there"},
        {"say <pron sym=\"m ae 1 p\"/> now", {}, "say  [[m|'a|p]]  now"},
        // the markup editor's full phrase
        {"<emph><spell><volume level=\"70\"><rate absspeed=\"2\"><pitch "
         "absmiddle=\"5\">Hi</pitch></rate></volume>"
         "</spell></emph>",
         {},
         "<emphasis><say-as interpret-as=\"characters\"><prosody volume=\"70\"><prosody rate=\"" + fast +
             "%\"><prosody pitch=\"70\">Hi</prosody></prosody></prosody></say-as></emphasis>"},
        // text: entities stay entities, a lone "&" and ">" are read as themselves, UTF-8 stays, and a byte
        // that is not UTF-8 becomes the replacement character
        {"Tom &amp; Jerry", {}, "Tom &amp; Jerry"},
        {"a & b > c", {}, "a &amp; b &gt; c"},
        // so is a "<" that cannot begin a tag: before a blank, a digit, "=" or the end
        {"<pitch middle=\"1\">Is 1 < 2? Yes.</pitch>",
         {},
         "<prosody pitch=\"54\">Is 1 &lt; 2? Yes.</prosody>"},
        {"a <= b, x<3, y <\tz, end <", {}, "a &lt;= b, x&lt;3, y &lt;\tz, end &lt;"},
        {"1 &lt; 2 &quot;x&quot; &apos;", {}, "1 &lt; 2 \"x\" '"},
        {"&#65;&#x42;&#233;", {}, "AB\xC3\xA9"},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", {}, "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
        {"caf\xE9!", {}, "caf\xEF\xBF\xBD!"},
        {"&bogus; &#; &#xZZ;", {}, "&amp;bogus; &amp;#; &amp;#xZZ;"},
        {"a [[b]]", {}, "a [ [b]]"},
        {"a<!-- note -->b<?xml version=\"1.0\"?>c", {}, "abc"},
        {"tab\there\x01", {}, "tab\there "},
    };
    for (const auto& c : cases) {
        const EspeakInput input = translateMarkup(c.sent, c.base);
        EXPECT_EQ(input.text, c.espeak) << c.sent;
        EXPECT_TRUE(input.markup);
    }
}

TEST(SapiMarkup, MarkupThatCannotBeSpokenIsRejectedWhereItGoesWrong) {
    const struct {
        const char* sent;
        std::size_t position;
    } cases[] = {
        {"<foo>x</foo>", 0},                                // unknown element
        {"ab<voice required=\"x\">c</voice>", 2},           // element the engine does not follow
        {"<pitch>x</pitch>", 0},                            // value missing
        {"<pitch middle=\"high\">x</pitch>", 15},           // not a number
        {"<pitch middle=\"\">x</pitch>", 15},               // empty number
        {"<pitch middle=\"1.5\">x</pitch>", 15},            // not a whole number
        {"<pitch middle=1>x</pitch>", 14},                  // not quoted
        {"<pitch middle=\"1>x</pitch>", 14},                // quote never closed
        {"<pitch middle=\"1\" bogus=\"2\">x</pitch>", 25},  // unknown attribute
        {"<pitch middle=\"1\" middle=\"2\">x</pitch>", 18}, // attribute twice
        {"<pitch middle=\"1\"middle=\"2\">x</pitch>", 17},  // no blank between attributes
        {"<pitch middle=\"1\">x", 0},                       // never closed
        {"x</pitch>", 1},                                   // closes nothing
        {"<emph><spell>x</emph></spell>", 14},              // does not nest
        {"a <b", 2},                                        // a tag that never ends
        {"a <- b", 2},                                      // "<" before a character no name begins with
        {"a <b> c", 2},                                     // unknown element
        {"<emph>less <</emph>", 11},                        // "<" before a "<"
        {"<emph", 0},                                       // tag never ends
        {"</ emph>", 0},
        {"<pron sym=\"h qq\">x</pron>", 11},           // unknown phone symbol
        {"<pron sym=\"1 h\">x</pron>", 11},            // stress before any vowel
        {"<pron sym=\"h\"><emph>x</emph></pron>", 14}, // markup inside a pronunciation
        {"<pron sym=\"h\">x", 0},                      // pronunciation never closed
        {"a<!-- x", 1},                                // comment never closed
        {"<volume>x</volume>", 0},
        {"<silence/>", 0},
        {"<emph level=\"2\">x</emph>", 13},
        {"<rate absspeed=\"x\"/>", 16},
    };
    for (const auto& c : cases) {
        try {
            translateMarkup(c.sent, {});
            ADD_FAILURE() << "accepted: " << c.sent;
        } catch (const MarkupError& e) {
            EXPECT_EQ(e.position, c.position) << c.sent << ": " << e.what();
        }
    }
}

// Texts that come from other programs are read forgivingly: nothing in them fails the engine.
TEST(SapiMarkup, ForgivenMarkupIsReadAsTextOrDropped) {
    const struct {
        const char* sent;
        const char* espeak;
    } cases[] = {
        {"x <y> z", "x  z"},                                // unknown element: dropped
        {"<foo>x</foo>", "x"},                              // with its closing tag
        {"<y/>x", "x"},                                     // empty unknown element
        {"<pitch>x</pitch>", "x"},                          // value missing: the element is dropped
        {"<pitch middle=\"high\">x</pitch>", "x"},          // not a number
        {"<pitch middle=\"1\" bogus=\"2\">x</pitch>", "x"}, // unknown attribute
        {"<pitch middle=\"1\">x", "<prosody pitch=\"54\">x</prosody>"}, // never closed: ends with the text
        {"x</pitch>", "x"},                                             // closes nothing
        {"<emph><spell>x</emph></spell>",                               // closes what was opened inside it
         "<emphasis><say-as interpret-as=\"characters\">x</say-as></emphasis>"},
        {"<emph>a<pitch middle=\"1\">b</emph>c", "<emphasis>a<prosody pitch=\"54\">b</prosody></emphasis>c"},
        {"a <b", "a &lt;b"}, // no tag: the "<" is text
        {"a <- b", "a &lt;- b"},
        {"<emph>less <</emph>", "<emphasis>less &lt;</emphasis>"},
        {"<emph", "&lt;emph"},
        {"</ emph>", "&lt;/ emph&gt;"},
        {"<pitch middle=\"1>x</pitch>", "&lt;pitch middle=\"1&gt;x"},       // quote never closed
        {"a<!-- x", "a&lt;!-- x"},                                          // comment never closed
        {"<pron sym=\"h qq\">hello</pron>", "hello"},                       // unknown phone symbol
        {"<pron sym=\"m ae 1 p\"><emph>x</emph></pron>!", " [[m|'a|p]] !"}, // markup inside: dropped
        {"<pron sym=\"m ae 1 p\">x", " [[m|'a|p]] "},                       // never closed
        {"<silence/>a<rate absspeed=\"x\"/>b", "ab"},
    };
    for (const auto& c : cases) {
        EspeakInput input;
        ASSERT_NO_THROW(input = translateMarkup(c.sent, {}, MarkupErrors::Forgive)) << c.sent;
        EXPECT_EQ(input.text, c.espeak) << c.sent;
        EXPECT_EQ(input.spans.size(), input.punctuation.size()) << c.sent;
    }
    // Markup that is right reads the same either way.
    const std::string fine = "<emph>a</emph><pitch middle=\"2\">b<volume level=\"50\"/>c</pitch>";
    EXPECT_EQ(translateMarkup(fine, {}, MarkupErrors::Forgive).text, translateMarkup(fine, {}).text);

    // Nesting deeper than the engine follows: the elements past the limit are dropped.
    std::string tooDeep = "x";
    for (int i = 0; i < 17; ++i)
        tooDeep = "<emph>" + tooDeep + "</emph>";
    std::string followed = "x";
    for (int i = 0; i < 16; ++i)
        followed = "<emphasis>" + followed + "</emphasis>";
    EXPECT_EQ(translateMarkup(tooDeep, {}, MarkupErrors::Forgive).text, followed);
}

TEST(SapiMarkup, NestingDeeperThanTheEngineFollowsIsRejected) {
    std::string ok, tooDeep;
    for (int i = 0; i < 16; ++i)
        ok = "<emph>" + ok + "</emph>";
    tooDeep = "<emph>" + ok + "</emph>";
    EXPECT_NO_THROW(translateMarkup(ok, {}));
    EXPECT_THROW(translateMarkup(tooDeep, {}), MarkupError);
    // Empty elements count too, since each opens an element to the end of its scope.
    std::string flat;
    for (int i = 0; i < 17; ++i)
        flat += "<volume level=\"50\"/>a";
    EXPECT_THROW(translateMarkup(flat, {}), MarkupError);
}

TEST(SapiMarkup, WordPositionsLeadBackToTheTextAsSent) {
    const struct {
        const char* sent;
        const char* spokenWord; // as it appears in espeak-ng's text
        int occurrence;
        const char* sentWord; // what the position and length cut out of the sent text
    } cases[] = {
        {"<pitch middle=\"1\">Hello there world</pitch>", "Hello", 1, "Hello"},
        {"<pitch middle=\"1\">Hello there world</pitch>", "there", 1, "there"},
        {"<pitch middle=\" 1\">Hello there world</pitch>", "world", 1, "world"},
        {"<pitch middle=\"-12\">caf\xC3\xA9 au lait</pitch>", "au", 1, "au"},
        {"<pitch middle=\"-12\">caf\xC3\xA9 au lait</pitch>", "caf\xC3\xA9", 1, "caf\xC3\xA9"},
        {"<pitch middle=\"-12\">\xE2\x80\x9C"
         "cr\xC3\xA8me\xE2\x80\x9D br\xC3\xBBl\xC3\xA9\x65</pitch>",
         "br\xC3\xBBl\xC3\xA9\x65", 1, "br\xC3\xBBl\xC3\xA9\x65"},
        {"x &#233;t&#233; \xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9", 2, "\xC3\xA9t\xC3\xA9"},
        {"<emph>big</emph> <spell>dog</spell>", "dog", 1, "dog"},
        {"Tom &amp; Jerry", "Jerry", 1, "Jerry"},
        {"Tom &amp; Jerry", "&amp;", 1, "&amp;"},
        {"Tom & Jerry", "&amp;", 1, "&"},
        {"x &#233;t&#233; y", "y", 1, "y"},
        {"Is 1 < 2? Yes.", "2", 1, "2"},
        {"Is 1 < 2? Yes.", "&lt;", 1, "<"},
        {"say <pron sym=\"h eh 1 l ow\">hello</pron> there", "[[", 1, "hello"},
        {"say <pron sym=\"h eh 1 l ow\">hello</pron> there", "there", 1, "there"},
        {"say <pron sym=\"h eh 1 l ow\"/> there", "[[", 1, "<pron sym=\"h eh 1 l ow\"/>"},
    };
    for (const auto& c : cases) {
        const EspeakInput input = translateMarkup(c.sent, {});
        const std::string word = c.spokenWord;
        int length = 0;
        for (unsigned char ch : word)
            length += (ch & 0xC0u) != 0x80u;
        const auto span = input.sourceOf(espeakPosition(input.text, word, c.occurrence), length);
        ASSERT_TRUE(span.has_value()) << c.sent;
        EXPECT_EQ(cut(c.sent, *span), c.sentWord) << c.sent;
    }
}

TEST(SapiMarkup, SentenceMarksAtAWordsEndAreLeftOut) {
    // espeak-ng counts the full stop into a word that markup follows.
    const std::string sent = "<pitch middle=\"1\">Hello there.</pitch>";
    const EspeakInput input = translateMarkup(sent, {});
    EXPECT_EQ(cut(sent, *input.sourceOf(espeakPosition(input.text, "there"), 6)), "there");
    EXPECT_EQ(cut(sent, *input.sourceOf(espeakPosition(input.text, "there"), 1)), "t");
    // Marks that stand alone, and entities ending in ";", stay.
    const std::string marks = "Wait ... what?! &amp;";
    const EspeakInput other = translateMarkup(marks, {});
    EXPECT_EQ(cut(marks, *other.sourceOf(espeakPosition(other.text, "..."), 3)), ".");
    EXPECT_EQ(cut(marks, *other.sourceOf(espeakPosition(other.text, "what"), 6)), "what");
    EXPECT_EQ(cut(marks, *other.sourceOf(espeakPosition(other.text, "&amp;"), 5)), "&amp;");
    const EspeakInput literal = literalInput("Done.");
    EXPECT_EQ(cut("Done.", *literal.sourceOf(1, 5)), "Done");
}

TEST(SapiMarkup, PositionsOutsideTheTextLeadNowhere) {
    const EspeakInput input = translateMarkup("<emph>ab</emph>", {});
    EXPECT_FALSE(input.sourceOf(0, 1).has_value());
    EXPECT_FALSE(input.sourceOf(static_cast<int>(input.spans.size()) + 1, 1).has_value());
    // A length past the end is cut at the end.
    EXPECT_EQ(input.sourceOf(static_cast<int>(input.spans.size()), 5)->end, 15);
}

TEST(SapiMarkup, LiteralTextIsSpokenAsWrittenWithEveryPositionItsOwn) {
    const std::string sent = "<pitch middle=\"1\">a & [[b]] caf\xC3\xA9 \xE2\x82\xAC\xF0\x9F\x98\x80.";
    const EspeakInput input = literalInput(sent);
    EXPECT_FALSE(input.markup);
    EXPECT_EQ(input.text, sent);
    // One span per character, covering its bytes.
    const std::size_t ascii = sent.find("\xC3");
    ASSERT_EQ(input.spans.size(), ascii + 5);
    for (std::size_t i = 0; i < ascii; ++i)
        EXPECT_EQ(input.spans[i], (SourceSpan{static_cast<int>(i), static_cast<int>(i) + 1}));
    const int a = static_cast<int>(ascii);
    EXPECT_EQ(std::vector<SourceSpan>(input.spans.begin() + a, input.spans.end()),
              (std::vector<SourceSpan>{
                  {a, a + 2}, {a + 2, a + 3}, {a + 3, a + 6}, {a + 6, a + 10}, {a + 10, a + 11}}));
    EXPECT_EQ(cut(sent, *input.sourceOf(espeakPosition(input.text, "caf"), 4)), "caf\xC3\xA9");
}
