// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include <gtest/gtest.h>

#include <string>

#include "ErrorMatchers.h"
#include "TextScanning.h"
#include "automation/Error.h"

namespace calvex {
namespace {

using testing::FailsWith;
namespace runtime = automation::runtime;

// Checks how ReadUntil, ReadToken and FindOnLine consume a TextInput. A table case builds an input
// from a literal text, makes one call, and compares both the result and what is left unread. Rest
// gets that remainder by draining the input to its end, so it has to come after the call under
// test and leaves nothing for a later read. Inputs already at their end have tests of their own
// for ReadUntil and FindOnLine, which raise an error there, while ReadToken gives an empty word.
// The last tests run through all 256 byte values.
std::string Rest(TextInput& input) {
  std::string rest;
  while (!input.AtEnd()) rest += input.Read();
  return rest;
}

struct ReadUntilCase {
  const char* name;
  std::string text;
  char delimiter;
  // Empty braces in a case mean the default flags: blanks and letters stay in the field and no
  // limit applies.
  ReadFlags flags;
  std::string field;
  std::string rest;
};

class ReadUntilTest : public ::testing::TestWithParam<ReadUntilCase> {};

TEST_P(ReadUntilTest, KeepsSkipsAndConsumesAsTheFlagsSay) {
  const ReadUntilCase& c = GetParam();
  TextInput input = TextInput::FromText(c.text);
  EXPECT_EQ(ReadUntil(input, c.delimiter, c.flags), c.field);
  // The delimiter must be gone and nothing after it touched: "  Time:9" leaves "9", not ":9".
  EXPECT_EQ(Rest(input), c.rest);
}

// Blanks are dropped inside the field too, not just at its start: " a b" begins the field as "ab".
constexpr ReadFlags kSkip{.skipBlanks = true};
// Keeps digits and points, and a minus only while nothing has been kept yet: "1-2" gives "12", but
// " - 5" gives "-5". A field without any of these gives "0" instead of an empty text.
constexpr ReadFlags kNumbers{.numbersOnly = true};
// The limit counts characters read, and the one that reaches it is consumed without being kept.
// Five blanks and a colon give a field of four blanks and leave the colon; a limit of 1 on "ab"
// gives an empty field and leaves "b".
constexpr ReadFlags kLimit5{.limit = 5};

// The literal with \x06 is split before its 0 because a hex escape takes in all the hex digits
// that follow it. GoogleTest builds test names from the name field, so names must be unique and
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Fields, ReadUntilTest,
    ::testing::Values(
        ReadUntilCase{"PlainKeepsBlanks", "  Time:9", ':', {}, "  Time", "9"},
        ReadUntilCase{"DelimiterFirst", ":x", ':', {}, "", "x"},
        ReadUntilCase{"EndWithoutDelimiter", "abc", ':', {}, "abc", ""},
        ReadUntilCase{"StopsAtCarriageReturn", "ab\r\ncd", '\r', {}, "ab", "\ncd"},
        ReadUntilCase{"SkipDropsEveryBlank", " a b\tc\v\fd\r\n:", ':', kSkip, "abcd", ""},
        ReadUntilCase{"NumbersOnlyNumber", " 80.0  C", 'C', kNumbers, "80.0", ""},
        ReadUntilCase{"NumbersOnlyNothingIsZero", " abc C", 'C', kNumbers, "0", ""},
        ReadUntilCase{"NumbersOnlyWithUnit", "= -12.5 N\rX", '\r', kNumbers, "-12.5", "X"},
        ReadUntilCase{"NumbersOnlyMinusOnlyFirst", "1-2\r", '\r', kNumbers, "12", ""},
        ReadUntilCase{"NumbersOnlyMinusAfterBlanks", " - 5\r", '\r', kNumbers, "-5", ""},
        ReadUntilCase{"NumbersOnlyDropsExponentLetter", "1.5e3\r", '\r', kNumbers, "1.53", ""},
        ReadUntilCase{"NumbersOnlyAtEndIsZero", "x", 'C', kNumbers, "0", ""},
        ReadUntilCase{"LimitStopsAtDelimiterFirst",
                      "\n\x06"
                      "0:x",
                      ':', kLimit5,
                      "\n\x06"
                      "0",
                      "x"},
        ReadUntilCase{"LimitReadsAtMostFive", "     :", ':', kLimit5, "    ", ":"},
        ReadUntilCase{"LimitOfOne", "ab", ':', ReadFlags{.limit = 1}, "", "b"}),
    [](const auto& info) { return std::string(info.param.name); });

// Having nothing to read differs from finding no delimiter: "abc" without a colon is still a
// field, while an empty input is an error.
TEST(ReadUntil, AtTheEndFailsWithInputPastEnd) {
  TextInput empty = TextInput::FromText("");
  EXPECT_TRUE(FailsWith(runtime::kInputPastEndOfFile, [&] { ReadUntil(empty, ':'); }));
  TextInput used = TextInput::FromText("a:");
  // Takes both characters of "a:", so the next read starts at the end. The error then comes before
  // the "0" that numbersOnly gives for a field without digits.
  ReadUntil(used, ':');
  EXPECT_TRUE(FailsWith(runtime::kInputPastEndOfFile,
                        [&] { ReadUntil(used, ':', ReadFlags{.numbersOnly = true}); }));
}

struct TokenCase {
  const char* name;
  std::string text;
  std::string word;
  std::string rest;
};

class ReadTokenTest : public ::testing::TestWithParam<TokenCase> {};

// Leading blanks are skipped, the word runs to the next blank, and just one blank after it is
// consumed. In "  12.5,  word" the second blank after the comma stays in the rest.
TEST_P(ReadTokenTest, ReadsOneWordAndTheBlankAfterIt) {
  const TokenCase& c = GetParam();
  TextInput input = TextInput::FromText(c.text);
  EXPECT_EQ(ReadToken(input), c.word);
  EXPECT_EQ(Rest(input), c.rest);
}

// A carriage return counts as the one blank consumed, so its line feed is left for the next read.
// Inputs that are empty or hold only blanks give an empty word and no error.
INSTANTIATE_TEST_SUITE_P(
    Words, ReadTokenTest,
    ::testing::Values(TokenCase{"KeepsPunctuation", "  12.5,  word", "12.5,", " word"},
                      TokenCase{"LastWordWithoutLineEnd", " 250", "250", ""},
                      TokenCase{"OneCharacterFile", "x", "x", ""},
                      TokenCase{"OnlyBlanks", " \r\n\t ", "", ""}, TokenCase{"Empty", "", "", ""},
                      TokenCase{"ConsumesOneCarriageReturn", "a\r\nb", "a", "\nb"},
                      TokenCase{"ControlCharacterIsAWord", "\x06\r\n", "\x06", "\n"}),
    [](const auto& info) { return std::string(info.param.name); });

struct FindCase {
  const char* name;
  std::string text;
  std::string wanted;
  bool found;
  std::string rest;
};

class FindOnLineTest : public ::testing::TestWithParam<FindCase> {};

TEST_P(FindOnLineTest, StopsAfterTheTextOrTheLineEnd) {
  const FindCase& c = GetParam();
  TextInput input = TextInput::FromText(c.text);
  EXPECT_EQ(FindOnLine(input, c.wanted), c.found);
  EXPECT_EQ(Rest(input), c.rest);
}

// The carriage return ends a line, not the line feed. In "\n\r\nTool #" the first line feed, such
// as one left over from the line before, is passed over, the search stops after the carriage
// return, and "\nTool #" remains.
INSTANTIATE_TEST_SUITE_P(Lines, FindOnLineTest,
                         ::testing::Values(FindCase{"Found", "Tool Frame = 0", "=", true, " 0"},
                                           FindCase{"EmptyLine", "\n\r\nTool #", "=", false,
                                                    "\nTool #"},
                                           FindCase{"NotOnThisLine", "abc\r=", "=", false, "="},
                                           FindCase{"EndOfFile", "abc", "=", false, ""},
                                           FindCase{"LongerText", "xab=c", "b=", true, "c"},
                                           FindCase{"CaseCounts", "aB=", "b=", false, ""},
                                           FindCase{"FirstCharacter", "=x", "=", true, "x"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The line is far longer than those in the table, so a search that held only a short stretch of it
// would miss the text.
TEST(FindOnLine, FindsTextAfterALongLinePrefix) {
  TextInput input = TextInput::FromText(std::string(100000, 'x') + "ab=cd");
  EXPECT_TRUE(FindOnLine(input, "ab="));
  EXPECT_EQ(Rest(input), "cd");
}

// False means that something was read without finding the text, as with "abc"; an input with
// nothing left raises the error instead.
TEST(FindOnLine, AtTheEndFailsWithInputPastEnd) {
  TextInput input = TextInput::FromText("");
  EXPECT_TRUE(FailsWith(runtime::kInputPastEndOfFile, [&] { FindOnLine(input, "="); }));
}

TEST(IsBlankChar, KnowsTheSixBlanks) {
  // Codes from 128 up turn negative where char is signed, and they must not count as blanks
  // either.
  for (int code = 0; code < 256; ++code) {
    const bool blank =
        code == 9 || code == 10 || code == 11 || code == 12 || code == 13 || code == 32;
    EXPECT_EQ(IsBlankChar(static_cast<char>(code)), blank) << "code " << code;
  }
}

// A zero byte must not cut the text short, and byte 255 must not pass for an end marker, which it
// could if a signed char were compared with EOF.
TEST(TextInput, ReadsEveryByteValue) {
  std::string all;
  for (int code = 0; code < 256; ++code) all += static_cast<char>(code);
  TextInput input = TextInput::FromText(all);
  EXPECT_EQ(Rest(input), all);
  // Rest has already drained the input, so one more Read is past the end.
  EXPECT_TRUE(FailsWith(runtime::kInputPastEndOfFile, [&] { input.Read(); }));
}

}  // namespace
}  // namespace calvex
