// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "SectionSearch.h"

#include <algorithm>
#include <bit>
#include <string>
#include <vector>

namespace calvex {
namespace {

char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// `text` equals `lower`, which is in lower case, apart from the case of its letters.
bool SameText(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (Lower(text[i]) != lower[i]) return false;
  }
  return true;
}

bool StartsWith(std::string_view text, std::string_view lower) {
  return text.size() >= lower.size() && SameText(text.substr(0, lower.size()), lower);
}

bool EndsWith(std::string_view text, std::string_view lower) {
  return text.size() >= lower.size() && SameText(text.substr(text.size() - lower.size()), lower);
}

bool Contains(std::string_view text, std::string_view lower) {
  if (text.size() < lower.size()) return false;
  const char first = lower.front();
  for (std::size_t at = 0; at + lower.size() <= text.size(); ++at) {
    if (Lower(text[at]) == first && SameText(text.substr(at, lower.size()), lower)) return true;
  }
  return false;
}

// The keywords in lower case, cut into their words, with what turns most words away at once.
struct Keywords {
  std::array<std::vector<std::string>, kSectionKeywords.size()> words;
  std::uint32_t singles = 0;  // the keywords of one word (a bit each)
  // The keywords of several words whose first word ends in the character.
  std::array<std::uint32_t, 256> firstWordEndsIn{};
  std::size_t shortestSingle = 0;  // the shortest keyword of one word
};

const Keywords& TheKeywords() {
  static const Keywords keywords = [] {
    Keywords all;
    all.shortestSingle = std::string::npos;
    for (std::size_t k = 0; k < kSectionKeywords.size(); ++k) {
      std::string word;
      for (char c : kSectionKeywords[k]) {
        if (c == ' ') {
          all.words[k].push_back(word);
          word.clear();
        } else {
          word += Lower(c);
        }
      }
      all.words[k].push_back(word);
      const auto& words = all.words[k];
      if (words.size() == 1) {
        all.singles |= 1u << k;
        all.shortestSingle = std::min(all.shortestSingle, words[0].size());
      } else {
        const auto end = static_cast<unsigned char>(words[0].back());
        all.firstWordEndsIn[end] |= 1u << k;
        // A word ends in an upper-case letter as well as in its lower-case one.
        if (end >= 'a' && end <= 'z') all.firstWordEndsIn[end - 'a' + 'A'] |= 1u << k;
      }
    }
    return all;
  }();
  return keywords;
}

}  // namespace

int SectionSearch::AddOther(std::string_view word) {
  const Keywords& keywords = TheKeywords();
  // Most words of a file are numbers and short words that hold no keyword, end no keyword's
  // first word and follow none of its words: they are turned away after a comparison or two.
  // The keywords are tried by their bits, the lowest section number first.
  std::uint32_t tried = started_;
  if (word.size() >= keywords.shortestSingle) tried |= keywords.singles;
  for (std::uint32_t left = tried; left != 0; left &= left - 1) {
    const int k = std::countr_zero(left);
    const std::vector<std::string>& words = keywords.words[static_cast<std::size_t>(k)];
    const std::size_t last = words.size() - 1;
    if (last == 0 ? Contains(word, words[0])
                  : ((progress_[k] >> (last - 1)) & 1) != 0 && StartsWith(word, words[last])) {
      return k;
    }
  }
  if (word.empty()) return -1;
  const std::uint32_t ending = keywords.firstWordEndsIn[static_cast<unsigned char>(word.back())];
  std::uint32_t started = 0;
  for (std::uint32_t left = ending | started_; left != 0; left &= left - 1) {
    const int k = std::countr_zero(left);
    const std::vector<std::string>& words = keywords.words[static_cast<std::size_t>(k)];
    std::uint32_t next = ((ending >> k) & 1) != 0 && EndsWith(word, words[0]) ? 1 : 0;
    for (std::size_t j = 1; j + 1 < words.size(); ++j) {
      if (((progress_[k] >> (j - 1)) & 1) != 0 && SameText(word, words[j])) next |= 1u << j;
    }
    progress_[k] = next;
    if (next != 0) started |= 1u << k;
  }
  started_ = started;
  return -1;
}

}  // namespace calvex
