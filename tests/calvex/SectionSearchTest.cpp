// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// The search for the next section keyword: its answer and where it leaves the input, on a table
// of cases and against the plain reading of the rule (join the words read so far with single
// spaces, look for each keyword in the lowered text) on many random runs of words.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "CalFileReader.h"
#include "TextScanning.h"

namespace calvex {
namespace {

// Drains the input, so that comparing the result shows exactly where a search stopped. Nothing can
// be read from the input afterwards.
std::string Rest(TextInput& input) {
  std::string rest;
  while (!input.AtEnd()) rest += input.Read();
  return rest;
}

// The rule as it reads, one word at a time.
int PlainSearch(TextInput& input) {
  // Lowers the letters A to Z only, independent of any locale; other bytes stay as they are.
  auto lower = [](std::string text) {
    for (char& c : text) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    return text;
  };
  std::string joined = lower(ReadToken(input));
  for (;;) {
    // The end is tested before the keywords, so a word that uses up the input is never looked at.
    // "Axis Ranges" gives -1, but with "\r\n" behind it the word takes only the carriage return,
    // the line feed remains and the answer is 9.
    if (input.AtEnd()) return -1;
    // Keywords are tried in the order of their numbers, so the lowest wins when one word completes
    // several: "HW Temp CompThermistor" holds both 7 and 5 and gives 5.
    for (std::size_t k = 0; k < kSectionKeywords.size(); ++k) {
      if (joined.find(lower(std::string(kSectionKeywords[k]))) != std::string::npos) {
        return static_cast<int>(k);
      }
    }
    // One space replaces whatever blanks stood between the words, which lets a keyword match
    // across line ends. All words so far are searched again each time; that is slow but plain, and
    // a match always ends in the newest word, because an earlier one would have returned already.
    joined += " " + lower(ReadToken(input));
  }
}

// The section is an index into kSectionKeywords, or -1 for none; rest is what must still be unread
// after the search.
struct SearchCase {
  const char* name;
  std::string text;
  int section;
  std::string rest;
};

// Matching goes by substring, so only the outer edges of a keyword may touch other letters:
// "xCalibration Matrix" and "Calibration Matrixes" both count, while a foreign word in the middle
// breaks the chain.
TEST(SectionSearch, FindsTheKeywordAndStopsAfterTheWordThatEndsIt) {
  const SearchCase cases[] = {
      {"a keyword of one word inside a word", "notes xxADC/DACyy 12\r\n", 3, "12\r\n"},
      {"words across lines and blanks", "Calibration\r\n \t Matrix $ 1", 4, "$ 1"},
      {"the lowest number within one word", "ThermistorADC/DAC more", 3, "more"},
      {"the lowest number across words", "HW Temp CompThermistor x", 5, "x"},
      {"letter case does not count", "hw TEMP comp = Yes", 7, "= Yes"},
      {"a first word that begins another", "hw hw temp comp x", 7, "x"},
      {"a chain broken by a word", "Calibration foo Matrix and more words", -1, ""},
      {"a chain whose middle word is another", "Calibration and Matrix x", -1, ""},
      {"a start again after a broken chain", "Calibration Calibration and verification x", 0, "x"},
      {"the last word needs only its beginning", "Calibration Matrixes x", 4, "x"},
      {"the first word needs only its end", "xCalibration Matrix x", 4, "x"},
      {"a keyword spelt out of one word each", "Default Resolution 16\r\n", 8, "16\r\n"},
      {"a word that brings the end is not looked at", "Axis Ranges", -1, ""},
      {"the blank after it is consumed", "Axis Ranges\r\n", 9, "\n"},
      {"nothing but blanks", " \r\n\t ", -1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TextInput input = TextInput::FromText(c.text);
    // The search has to come before Rest, since both read from the same input.
    EXPECT_EQ(FindNextSection(input), c.section);
    EXPECT_EQ(Rest(input), c.rest);
  }
}

// Random runs of words, from pieces of the keywords in mixed case, numbers and glue, with
// random blanks between them.
std::string RandomText(std::mt19937& random, std::size_t words) {
  // Some pieces make a longer word only when glued: "Bias" and "VectorString" together spell
  // "BiasVectorString". Others, such as "Gainx" and "xAxis", put a stray letter at the edge of a
  // word.
  static const std::vector<std::string> pieces = {"Calibration",
                                                  "calibration",
                                                  "and",
                                                  "AND",
                                                  "verification",
                                                  "Matrix",
                                                  "matrix",
                                                  "UnbiasedVector",
                                                  "Bias",
                                                  "VectorString",
                                                  "BiasVectorString",
                                                  "ADC/DAC",
                                                  "adc/",
                                                  "/dac",
                                                  "Thermistor",
                                                  "thermis",
                                                  "Gain",
                                                  "Multiplier",
                                                  "HW",
                                                  "hw",
                                                  "Temp",
                                                  "Comp",
                                                  "Default",
                                                  "Resolution",
                                                  "Axis",
                                                  "Ranges",
                                                  "12.5",
                                                  "-0.25",
                                                  "=",
                                                  "x",
                                                  "note,",
                                                  "Calibrationand",
                                                  "Gainx",
                                                  "xAxis"};
  static const std::vector<std::string> blanks = {" ", "  ", "\r\n", "\t", "\r\n\r\n", " \v "};
  std::string text;
  for (std::size_t i = 0; i < words; ++i) {
    text += pieces[random() % pieces.size()];
    // Sometimes two pieces glued into one word.
    if (random() % 5 == 0) text += pieces[random() % pieces.size()];
    // The last word gets a blank too, and which one matters: a single space is consumed with the
    // word and leaves the input at its end, while "\r\n" leaves a line feed, so the word is still
    // looked at.
    text += blanks[random() % blanks.size()];
  }
  return text;
}

TEST(SectionSearch, AgreesWithThePlainRuleOnRandomWords) {
  // A fixed seed makes a failure repeatable. The generator's sequence is set by the C++ standard
  // and the choices use a plain remainder, so the texts do not depend on the library.
  std::mt19937 random(11);
  for (int run = 0; run < 3000; ++run) {
    const std::string text = RandomText(random, 1 + random() % 12);
    SCOPED_TRACE(text);
    // Each search consumes what it reads, so both need an input of their own over the same text.
    TextInput fast = TextInput::FromText(text);
    TextInput plain = TextInput::FromText(text);
    ASSERT_EQ(FindNextSection(fast), PlainSearch(plain));
    ASSERT_EQ(Rest(fast), Rest(plain));
  }
}

// Words that run over the end of a block of the file read the same as any other.
TEST(SectionSearch, AgreesWithThePlainRuleAcrossTheBlocksOfAFile) {
  // The process number in the name keeps test processes that run at the same time from sharing a
  // file.
  const auto path = std::filesystem::temp_directory_path() /
                    ("section-search-" + std::to_string(::getpid()) + ".txt");
  std::mt19937 random(5);
  // Shift 0 starts "Calibration" 12 bytes before the boundary, so the word and one blank just fit.
  // Shifts 2 to 11 cut the word in two, and from 12 on it lies wholly in the next block.
  for (std::size_t shift = 0; shift < 24; ++shift) {
    // The keyword's words around the 64 KB boundary of the reader's blocks.
    std::string text(64 * 1024 - 12 + shift, ' ');
    // No blank follows "Matrix", so the first random piece is glued to it; the keyword still
    // matches, because its last word needs only its beginning.
    text += "Calibration \r\n Matrix" + RandomText(random, 3) + " tail";
    {
      // The stream has to be closed by the end of this block, so that all bytes are in the file
      // before the two readers open it.
      std::ofstream out(path, std::ios::binary);
      out << text;
    }
    SCOPED_TRACE(shift);
    TextInput fast = TextInput::OpenFile(path.string());
    TextInput plain = TextInput::OpenFile(path.string());
    ASSERT_EQ(FindNextSection(fast), PlainSearch(plain));
    ASSERT_EQ(Rest(fast), Rest(plain));
  }
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace calvex
