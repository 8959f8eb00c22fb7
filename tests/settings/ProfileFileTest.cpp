/*
 * Tests ProfileFile, an INI-style profile held in memory as raw bytes and edited in place. Reads
 * go through find(section, key), which gives nullopt when the key is absent, and through read,
 * which adds a fallback. Writes go through write, and the result is checked byte for byte through
 * content(). One CRLF sample holds the awkward read cases side by side. The write cases pair a
 * text before and after, to show that only the written key's line changes and that layout,
 * comments, line ends and unknown bytes stay as they were.
 */
#include "settings/ProfileFile.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace quorp::settings {
namespace {

// Test names from the cases' own names.
struct NameOf {
    // Serves as the name generator of INSTANTIATE_TEST_SUITE_P. gtest requires these names to be
    // unique and made only of letters, digits and underscores, so each case's name must obey that.
    template <typename Info> std::string operator()(const Info& testInfo) const {
        return testInfo.param.name;
    }
};

using namespace std::string_literals;

// One file with the awkward cases side by side, CRLF line ends throughout.
const std::string kSample = "; a comment before any section\r\n"
                            "Stray=outside of sections\r\n"
                            "[Quorp Settings]\r\n"
                            "  volume  =  7  \r\n"
                            "Quoted=\"  spaced  \"\r\n"
                            "Single='x'\r\n"
                            "Mixed=\"x'\r\n"
                            "Inner=a \"b\" c\r\n"
                            "Lone=\"\r\n"
                            "Doubled=\"\"x\"\"\r\n"
                            "Empty=\r\n"
                            "Blank=   \r\n"
                            "Tabbed=\tt\t\r\n"
                            "NoEquals\r\n"
                            ";Commented=yes\r\n"
                            "  ; Indented=yes\r\n"
                            "=nameless\r\n"
                            "Dup=first\r\n"
                            "DUP=second\r\n"
                            "Equals=a=b\r\n"
                            "Nul=ab\0cd\r\n"s
                            "  [ weather ]  trailing\r\n"
                            "ZipCode=12345\r\n"
                            "[Quorp Settings]\r\n"
                            "Dup=third\r\n"
                            "Later=from the second block\r\n"
                            "[S\xC3\x89"
                            "CURIT\xC3\x89]\r\n"
                            "Key=latin\r\n"
                            "[Unclosed\r\n"
                            "U=1";

// In kSample, the s suffix on one piece applies to the whole concatenated literal. The sample is
// therefore one std::string that keeps the NUL byte inside the "Nul" line; a plain literal would
// end there. expected is nullopt where find must report no key.
struct ReadCase {
    std::string section, key;
    std::optional<std::string> expected;
};

void PrintTo(const ReadCase& c, std::ostream* out) {
    *out << '[' << c.section << "] " << c.key;
}

class ProfileReadTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ProfileReadTest, FindsValuesLikeThePlatform) {
    const ReadCase& c = GetParam();
    // Each case parses kSample afresh, so no case depends on another.
    EXPECT_EQ(ProfileFile(kSample).find(c.section, c.key), c.expected) << "[" << c.section << "] " << c.key;
}

// Section names are trimmed inside the brackets, and text after the closing bracket is ignored, as
// "[ weather ]  trailing" shows. A single quote character or mismatched quotes stay as they are,
// and only one pair is stripped from a doubled pair. "Stray" comes before any section, so no
// section name, not even an empty one, finds it. "DUP" and the repeated "[Quorp Settings]" block
// do not override the first "Dup", but "Later" in that second block is still found.
INSTANTIATE_TEST_SUITE_P(
    Sample, ProfileReadTest,
    ::testing::Values(
        // Names without regard to case, value trimmed.
        ReadCase{"Quorp Settings", "Volume", "7"}, ReadCase{"QUORP SETTINGS", "VOLUME", "7"},
        ReadCase{"Weather", "zipcode", "12345"},
        ReadCase{"s\xC3\xA9"
                 "curit\xC3\xA9",
                 "KEY", "latin"},
        // Only letters fold: a name with another character of the same length does not match.
        ReadCase{"s\xC3\xA9"
                 "curit\xC3\xAA",
                 "KEY", std::nullopt},
        // One pair of matching quotes goes, after trimming.
        ReadCase{"Quorp Settings", "Quoted", "  spaced  "}, ReadCase{"Quorp Settings", "Single", "x"},
        ReadCase{"Quorp Settings", "Mixed", "\"x'"}, ReadCase{"Quorp Settings", "Inner", "a \"b\" c"},
        ReadCase{"Quorp Settings", "Lone", "\""}, ReadCase{"Quorp Settings", "Doubled", "\"x\""},
        ReadCase{"Quorp Settings", "Empty", ""}, ReadCase{"Quorp Settings", "Blank", ""},
        ReadCase{"Quorp Settings", "Tabbed", "t"}, ReadCase{"Quorp Settings", "Equals", "a=b"},
        // A value ends at a NUL byte.
        ReadCase{"Quorp Settings", "Nul", "ab"},
        // Not keys: no '=', comments, no name, outside any section, in another section.
        ReadCase{"Quorp Settings", "NoEquals", std::nullopt},
        ReadCase{"Quorp Settings", "Commented", std::nullopt},
        ReadCase{"Quorp Settings", ";Commented", std::nullopt},
        ReadCase{"Quorp Settings", "Indented", std::nullopt}, ReadCase{"Quorp Settings", "", std::nullopt},
        ReadCase{"", "Stray", std::nullopt}, ReadCase{"Weather", "Volume", std::nullopt},
        ReadCase{"Missing", "Volume", std::nullopt},
        // The first occurrence wins; a section named twice is searched in both parts.
        ReadCase{"Quorp Settings", "Dup", "first"},
        ReadCase{"Quorp Settings", "Later", "from the second block"},
        // A section line without its closing bracket still names the section.
        ReadCase{"Unclosed", "U", "1"}));

// The fallback is used only when the key is absent. A key present with an empty value reads as "",
// not as the fallback. A default-constructed ProfileFile behaves as having no keys.
TEST(ProfileFileTest, ReadGivesTheFallbackForWhatIsMissing) {
    EXPECT_EQ(ProfileFile().read("Quorp Settings", "Volume", "5"), "5");
    EXPECT_EQ(ProfileFile(kSample).read("Quorp Settings", "Pitch", "1"), "1");
    EXPECT_EQ(ProfileFile(kSample).read("Quorp Settings", "Empty", "x"), "");
}

// Without a write, content() must return the exact input: lone CR, mixed line ends, NUL and high
// bytes, and a missing final line end all survive parsing.
TEST(ProfileFileTest, KeepsEveryByteWhenNothingIsWritten) {
    for (const std::string& content : {kSample, ""s, "\n\n"s, "[A]\r\nk=v"s, "[A]\rk=v\r"s,
                                       "\x01\xff\0\n\r\r\n\n\r"s, "no line end at all"s}) {
        EXPECT_EQ(ProfileFile(content).content(), content);
    }
}

struct WriteCase {
    std::string name, before, section, key, value, after;
};

void PrintTo(const WriteCase& c, std::ostream* out) {
    *out << c.name;
}

class ProfileWriteTest : public ::testing::TestWithParam<WriteCase> {};

// A fresh file per case, one write, then the whole content is compared, so any stray change
// elsewhere fails the case.
TEST_P(ProfileWriteTest, ChangesOnlyTheKeyWritten) {
    const WriteCase& c = GetParam();
    ProfileFile file(c.before);
    file.write(c.section, c.key, c.value);
    EXPECT_EQ(file.content(), c.after);
}

// In these cases, a replaced value keeps the key's spelling, the blanks around "=" and any
// trailing blanks. An old quoted value is replaced together with its quotes, and a line that
// already reads as the value is not touched. A new key goes right after the last key line of its
// section, before comments or blank lines. A new section goes at the end, using the line end the
// file already uses. Each CR or LF in a value becomes a space, so "x\r\n[Security]..." stays on
// one line and cannot start a section.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileWriteTest,
    ::testing::Values(
        WriteCase{"ReplacesInPlaceKeepingLayout", "[A]\r\n  Key = old  \r\nOther=1\r\n", "a", "KEY", "new",
                  "[A]\r\n  Key = new  \r\nOther=1\r\n"},
        WriteCase{"ReplacesQuotedValue", "[A]\nk='old'\n", "A", "k", "new", "[A]\nk=new\n"},
        WriteCase{"LeavesALineThatAlreadyReadsSo", "[A]\nKey = 'v'  \n", "A", "key", "v",
                  "[A]\nKey = 'v'  \n"},
        WriteCase{"FillsAnEmptyValue", "[A]\nk=\nl=   \n", "A", "l", "v", "[A]\nk=\nl=v   \n"},
        WriteCase{"AppendsKeyAfterTheLastKeyOfItsSection", "[A]\nx=1\n; about B\n\n[B]\ny=2\n", "A", "z", "3",
                  "[A]\nx=1\nz=3\n; about B\n\n[B]\ny=2\n"},
        WriteCase{"AppendsKeyToASectionWithoutKeys", "[A]\n; note\n[B]\n", "a", "k", "v",
                  "[A]\nk=v\n; note\n[B]\n"},
        WriteCase{"AppendsSectionAtTheEndWithTheFilesLineEnd", "; top\r\n[A]\r\nx=1\r\n", "B", "k", "v",
                  "; top\r\n[A]\r\nx=1\r\n[B]\r\nk=v\r\n"},
        WriteCase{"KeepsLoneCarriageReturns", "[A]\rx=1\r", "A", "y", "2", "[A]\rx=1\ry=2\r"},
        WriteCase{"TerminatesAnUnterminatedLastLine", "[A]\nx=1", "A", "y", "2", "[A]\nx=1\ny=2\n"},
        WriteCase{"AppendsAfterUnterminatedOtherLine", "[A]\nx=1\n# end", "B", "y", "2",
                  "[A]\nx=1\n# end\n[B]\ny=2\n"},
        WriteCase{"StartsAnEmptyFile", "", "A", "k", "v", "[A]\nk=v\n"},
        WriteCase{"ChangesTheFirstOfDuplicates", "[A]\nk=1\n[A]\nk=2\n", "a", "K", "3",
                  "[A]\nk=3\n[A]\nk=2\n"},
        WriteCase{"ChangesAKeyFoundInALaterPartOfTheSection", "[A]\nx=1\n[B]\n[A]\nk=2\n", "A", "k", "5",
                  "[A]\nx=1\n[B]\n[A]\nk=5\n"},
        WriteCase{"LeavesCommentsAndGarbageAlone", "\x01\xff garbage\n[A]\n;k=1\nk=1\n", "A", "k", "2",
                  "\x01\xff garbage\n[A]\n;k=1\nk=2\n"},
        WriteCase{"ReplacesAValueCutByANul", "[A]\nk=ab\0cd\nl=1\n"s, "A", "k", "x", "[A]\nk=x\nl=1\n"},
        WriteCase{"QuotesAValueWithSurroundingBlanks", "", "A", "k", " padded ", "[A]\nk=\" padded \"\n"},
        WriteCase{"QuotesAValueThatIsQuoted", "", "A", "k", "'q'", "[A]\nk=\"'q'\"\n"},
        WriteCase{"KeepsLineBreaksOutOfTheFile", "[A]\n", "A", "k", "x\r\n[Security]\nDisableExit=ON",
                  "[A]\nk=x  [Security] DisableExit=ON\n"}),
    NameOf{});

// Each value goes both into the existing section A and into a new section B, and is read back from
// a re-parse of content(). Quoting blanks or quotes on write must undo exactly what trimming and
// unquoting do on read.
TEST(ProfileFileTest, WhatIsWrittenIsReadBack) {
    for (const std::string value : {"", " a ", "'x'", "\"y\"", "\"", "a=b", "; not a comment", "[x]",
                                    "tab\there", "\t", "\xC3\xA9t\xC3\xA9"}) {
        ProfileFile file("[A]\nk=old\n");
        file.write("A", "k", value);
        EXPECT_EQ(ProfileFile(file.content()).find("A", "k"), value) << '"' << value << '"';
        file.write("B", "k", value);
        EXPECT_EQ(ProfileFile(file.content()).find("B", "k"), value) << '"' << value << '"';
    }
}

} // namespace
} // namespace quorp::settings
