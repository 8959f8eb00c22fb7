/*
 * Tests three things: how espeak-ng language tags map to locale-id attributes, how attribute
 * queries match a single voice token, and how a voice list is filtered and reordered by required
 * and optional queries. Each test is a table of cases, checked in a loop that streams the case's
 * input on failure.
 */
#include "speech/VoiceCatalog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quorp::speech;
using quorp::platform::VoiceToken;

namespace {

// The name fills the other three token fields, so the name and the language attribute are the only
// inputs the cases vary.
VoiceToken voice(const std::string& name, const std::string& language) {
    return {name, name, language, name};
}

// Reduces the selected voices to their names, so the expected order can be compared as plain
// strings.
std::vector<std::string> names(const std::vector<VoiceToken>& voices) {
    std::vector<std::string> out;
    for (const auto& v : voices)
        out.push_back(v.name);
    return out;
}

} // namespace

// Tags match regardless of case, and subtags after the region are ignored ("en-us-nyc" gives
// "409;9"). Each attribute holds the full id, then its primary-language part ("407;7" for "de").
// An unmapped or empty tag gives "".
TEST(VoiceCatalog, LanguagesGetTheirLocaleIds) {
    const struct {
        const char* espeak;
        const char* attribute;
    } cases[] = {
        {"en-us", "409;9"},
        {"EN-US", "409;9"},
        {"en-us-nyc", "409;9"},
        {"en-gb", "809;9"},
        {"en-gb-x-rp", "809;9"},
        {"en-029", "2409;9"},
        {"de", "407;7"},
        {"pt-br", "416;16"},
        {"fr-fr", "40C;C"},
        {"cmn-latn-pinyin", "804;4"},
        {"bs", "141A;1A"},
        {"chr-us-qaaa-x-west", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(languageAttributeOf(c.espeak), c.attribute) << c.espeak;
}

// Keys match regardless of case but name values match exactly, trailing blank included. Language
// values compare as numbers against either id, so "0409" and "9" both match "409;9". A bare
// "Language" needs a non-empty attribute.
TEST(VoiceCatalog, QueriesMatchNameExactlyAndLanguageById) {
    const VoiceToken us = voice("English (America)", "409;9");
    const VoiceToken none = voice("Cherokee ", "");
    const struct {
        const VoiceToken& voice;
        const char* query;
        bool matches;
    } cases[] = {
        {us, "", true},
        {us, "Name=English (America)", true},
        {us, "name=English (America)", true},
        {us, "Name=english (america)", false},
        {us, "Name=English", false},
        {us, "Name=English (America) ", false},
        {us, "Language=409", true},
        {us, "Language=0409", true},
        {us, "Language=9", true},
        {us, "Language=809", false},
        {us, "Language=zz", false},
        {us, "Name=English (America);Language=409", true},
        {us, "Name=English (America);Language=809", false},
        {us, "Language!=809", true},
        {us, "Gender=Female", false},
        {us, "Gender!=Female", true},
        {us, "Language", true},
        {none, "Language", false},
        {none, "Language=409", false},
        {none, "Name=Cherokee ", true},
        {us, ";", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(voiceMatches(c.voice, c.query), c.matches) << c.query;
}

// Required queries filter the list; optional ones only move matches to the front, keeping the
// input order within each group.
TEST(VoiceCatalog, SelectionKeepsOrderAndPutsOptionalMatchesFirst) {
    const std::vector<VoiceToken> voices = {voice("Afrikaans", "436;36"), voice("English (America)", "409;9"),
                                            voice("English (Great Britain)", "809;9"),
                                            voice("English (America, New York City)", "409;9")};
    const struct {
        const char* required;
        const char* optional;
        std::vector<std::string> expected;
    } cases[] = {
        {"",
         "",
         {"Afrikaans", "English (America)", "English (Great Britain)", "English (America, New York City)"}},
        {"",
         "Language=409",
         {"English (America)", "English (America, New York City)", "Afrikaans", "English (Great Britain)"}},
        {"Name=English (Great Britain)", "Language=409", {"English (Great Britain)"}},
        {"Name=Microsoft Sam", "Language=409", {}},
        {"Language=9",
         "",
         {"English (America)", "English (Great Britain)", "English (America, New York City)"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(names(selectVoices(voices, c.required, c.optional)), c.expected)
            << c.required << " / " << c.optional;
}
