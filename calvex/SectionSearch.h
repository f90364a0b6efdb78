#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "CalFileReader.h"

namespace calvex {

// Finds the section keywords in a run of words as the reader joins them: each word after the
// one before and a single space, compared without regard to case. Looked at one word at a
// time, a keyword can only end in the newest word, so each word is tested once and nothing
// read before it is searched again: a keyword of one word lies inside the newest word, one of
// several words ends with the newest word's beginning, after words that matched its earlier
// words.
class SectionSearch {
 public:
  // The lowest section number whose keyword the words now end in, or -1.
  int Add(std::string_view word);

 private:
  // For each keyword of several words: bit j is set when the words so far end with its words 0
  // to j.
  std::array<std::uint32_t, kSectionKeywords.size()> progress_{};
  // The keywords whose progress is not empty (a bit each).
  std::uint32_t started_ = 0;
};

}  // namespace calvex
