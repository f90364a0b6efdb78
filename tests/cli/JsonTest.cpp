// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// The JSON text the command prints: strings of any bytes, numbers, and the layout of objects and
// arrays, as every script reading --json has always received them.
#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <string>

#include "Json.h"

namespace brellix::cli {
namespace {

// Compares the exact text produced by JsonQuote, JsonQuoteBytes and Json::Dump, so a changed
// escape or space fails a test. Strings take one of two paths: JsonQuote and a Json made from a
// string keep well-formed UTF-8 and escape a stray byte as the Latin-1 character of its value,
// while JsonQuoteBytes and Json::Bytes treat each byte as a character of its own. The remaining
// tests cover numbers, the order of keys, and the layout with and without an indent.
struct QuoteCase {
  const char* what;
  // A std::string can hold a zero byte, provided it is built with an explicit length as in
  // "control characters"; a plain literal would end at the zero.
  std::string bytes;
  std::string quoted;
};

// A failing case names itself, not its bytes in memory.
void PrintTo(const QuoteCase& c, std::ostream* os) {
  *os << c.what;
}

class JsonQuoteTest : public testing::TestWithParam<QuoteCase> {};

// A string must come out the same whether it is quoted directly or dumped as a Json value.
TEST_P(JsonQuoteTest, WritesTheBytesAsAlways) {
  EXPECT_EQ(JsonQuote(GetParam().bytes), GetParam().quoted);
  EXPECT_EQ(Json(GetParam().bytes).Dump(), GetParam().quoted);
}

INSTANTIATE_TEST_SUITE_P(
    Strings, JsonQuoteTest,
    testing::Values(QuoteCase{"plain", "FT12345", "\"FT12345\""},
                    QuoteCase{"quote and backslash", "a\"b\\c", "\"a\\\"b\\\\c\""},
                    QuoteCase{"line ends and tab", "SF\r\n\t>", "\"SF\\r\\n\\t>\""},
                    QuoteCase{"control characters", std::string("\x06\x00\x1b", 3),
                              "\"\\u0006\\u0000\\u001b\""},
                    QuoteCase{"backspace and form feed in full", "\b\f", "\"\\u0008\\u000c\""},
                    QuoteCase{"delete", "a\x7f", "\"a\\u007f\""},
                    QuoteCase{"UTF-8 as it is", "\xc3\xa9 \xe2\x82\xac \xf0\x9f\x99\x82",
                              "\"\xc3\xa9 \xe2\x82\xac \xf0\x9f\x99\x82\""},
                    QuoteCase{"a byte that is no UTF-8 is Latin-1", "\xe9t\xe9",
                              "\"\\u00e9t\\u00e9\""},
                    QuoteCase{"a sequence cut short", "ab\xc3", "\"ab\\u00c3\""},
                    QuoteCase{"an overlong form", "\xc0\xaf", "\"\\u00c0\\u00af\""},
                    QuoteCase{"a surrogate", "\xed\xa0\x80", "\"\\u00ed\\u00a0\\u0080\""},
                    QuoteCase{"a bad lead before good text", "\xff\xc3\xa9", "\"\\u00ff\xc3\xa9\""},
                    QuoteCase{"all mixed", "\x06\xf8\xfa-\x03\xc2\xb5\b",
                              "\"\\u0006\\u00f8\\u00fa-\\u0003\xc2\xb5\\u0008\""}),
    [](const testing::TestParamInfo<QuoteCase>& info) {
      // GoogleTest accepts only letters, digits and underscores in a test name, so "UTF-8 as it
      // is" becomes "UTF_8_as_it_is". Two descriptions that differ only in other characters would
      // collide.
      std::string name;
      for (char c : std::string(info.param.what))
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

// The serial line's bytes are bytes: a binary record or checksum whose bytes happen to form a
// UTF-8 sequence must not come out as one character.
TEST(JsonTest, BytesOfTheLineAreEachTheirOwnCharacter) {
  // The bytes \xde\xbe and \xc3\xa9 are valid UTF-8 pairs, which JsonQuote would keep as single
  // characters; here they must give two escapes each.
  const std::pair<std::string, std::string> cases[] = {
      {std::string("SF\r\x06\xde\xbe>", 7), "\"SF\\r\\u0006\\u00de\\u00be>\""},
      {"\xc3\xa9", "\"\\u00c3\\u00a9\""},
      {std::string("\x00\x7f\"\\", 4), "\"\\u0000\\u007f\\\"\\\\\""},
      {"", "\"\""},
  };
  for (const auto& [bytes, quoted] : cases) {
    EXPECT_EQ(JsonQuoteBytes(bytes), quoted);
    EXPECT_EQ(Json::Bytes(bytes).Dump(), quoted);
    // The value has to remember that it holds raw bytes once it is stored in an object, since
    // quoting happens only at Dump.
    Json object = Json::MakeObject();
    object.Set("reply", Json::Bytes(bytes));
    EXPECT_EQ(object.Dump(), "{\"reply\":" + quoted + "}");
  }
}

// A whole double keeps a mark of its type, so 40.0 does not turn into the integer 40, and the
// exponent form is used where it is shorter, as in 1e+05. JSON has no NaN or infinity, so both
// become null. The unsigned 4000000000 is above the largest 32-bit signed value, 2147483647, and
// must not wrap to a negative number.
TEST(JsonTest, NumbersAreShortestAndDoublesStayDoubles) {
  const std::pair<Json, std::string> cases[] = {
      {Json(40.0), "40.0"},
      {Json(0.125), "0.125"},
      {Json(-0.05), "-0.05"},
      {Json(1e-05), "1e-05"},
      {Json(100000.0), "1e+05"},
      {Json(123456789012.5), "123456789012.5"},
      {Json(-0.0), "-0.0"},
      {Json(std::numeric_limits<double>::quiet_NaN()), "null"},
      {Json(std::numeric_limits<double>::infinity()), "null"},
      {Json(-32768), "-32768"},
      {Json(4000000000u), "4000000000"},
      {Json(true), "true"},
      {Json(), "null"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(value.Dump(), text);
}

TEST(JsonTest, ObjectsKeepTheirOrderAndArraysOfValuesStayOnOneLine) {
  Json matrix = Json::MakeArray();
  matrix.Push(Json(Json::Array{1, 2})).Push(Json(Json::Array{3.5, -4}));
  Json records = Json::MakeArray();
  // A default Json is null until the first Set turns it into an object.
  records.Push(Json().Set("status", 0).Set("fx", 60));
  Json out = Json::MakeObject();
  out.Set("z", "last set first").Set("axes", Json(Json::Array{"FX", "FY"})).Set("matrix", matrix);
  out.Set("records", records).Set("none", Json::MakeArray()).Set("empty", Json::MakeObject());
  // Setting a key again replaces its value but keeps its position, so "z" still comes first.
  out.Set("z", "first set, kept in its place");

  EXPECT_EQ(out.Dump(),
            "{\"z\":\"first set, kept in its place\",\"axes\":[\"FX\",\"FY\"],\"matrix\":[[1,2],"
            "[3.5,-4]],\"records\":[{\"status\":0,\"fx\":60}],\"none\":[],\"empty\":{}}");
  // With an indent, an array that holds only plain values stays on one line, while one that holds
  // arrays or objects puts each element on a line of its own. Empty containers stay closed up.
  EXPECT_EQ(out.Dump(2),
            "{\n"
            "  \"z\": \"first set, kept in its place\",\n"
            "  \"axes\": [\"FX\", \"FY\"],\n"
            "  \"matrix\": [\n"
            "    [1, 2],\n"
            "    [3.5, -4]\n"
            "  ],\n"
            "  \"records\": [\n"
            "    {\n"
            "      \"status\": 0,\n"
            "      \"fx\": 60\n"
            "    }\n"
            "  ],\n"
            "  \"none\": [],\n"
            "  \"empty\": {}\n"
            "}");
}

// Keys follow the string path: a lone \xe9 is not UTF-8 and is escaped as Latin-1.
TEST(JsonTest, KeysOfAnyBytesAreQuotedAsStringsAre) {
  EXPECT_EQ(Json().Set("\xe9", 1).Dump(), "{\"\\u00e9\":1}");
}

}  // namespace
}  // namespace brellix::cli
