// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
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
  int Add(std::string_view word) {
    // Most words of a file are numbers and short words: too short to hold a keyword of one
    // word, ending in no letter that ends a first word, after no word that began a keyword.
    if (started_ == 0 && word.size() < kShortestSingle &&
        (word.empty() || !kEndsFirstWord[static_cast<unsigned char>(word.back())])) {
      return -1;
    }
    return AddOther(word);
  }

 private:
  // The length of the shortest keyword of one word, and the characters (either case) that end
  // the first word of a keyword of several.
  static constexpr std::size_t kShortestSingle = [] {
    std::size_t shortest = 0;
    for (std::string_view keyword : kSectionKeywords) {
      if (keyword.find(' ') == std::string_view::npos &&
          (shortest == 0 || keyword.size() < shortest)) {
        shortest = keyword.size();
      }
    }
    return shortest;
  }();
  static constexpr std::array<bool, 256> kEndsFirstWord = [] {
    std::array<bool, 256> ends{};
    for (std::string_view keyword : kSectionKeywords) {
      const std::size_t space = keyword.find(' ');
      if (space == std::string_view::npos) continue;
      const char c = keyword[space - 1];
      const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
      const char upper = lower >= 'a' && lower <= 'z' ? static_cast<char>(lower - 'a' + 'A') : c;
      ends[static_cast<unsigned char>(lower)] = true;
      ends[static_cast<unsigned char>(upper)] = true;
    }
    return ends;
  }();

  int AddOther(std::string_view word);

  // For each keyword of several words: bit j is set when the words so far end with its words 0
  // to j.
  std::array<std::uint32_t, kSectionKeywords.size()> progress_{};
  // The keywords whose progress is not empty (a bit each).
  std::uint32_t started_ = 0;
};

}  // namespace calvex
