// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "link/UnlockMask.h"

#include <cctype>

#include "brellix/UnlockCode.h"

namespace brellix {

bool UnlockCodeAt(std::string_view text, std::size_t at, std::string_view code) {
  if (at + code.size() > text.size()) return false;
  for (std::size_t i = 0; i < code.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(text[at + i])) !=
        std::toupper(static_cast<unsigned char>(code[i]))) {
      return false;
    }
  }
  return true;
}

std::string MaskUnlockCode(std::string_view text) {
  const std::string code = UnlockCode();
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    // An empty code would match at every position and move i by zero, so the loop would never end.
    if (!code.empty() && UnlockCodeAt(text, i, code)) {
      out += kMaskedUnlockCode;
      i += code.size();
    } else {
      out += text[i];
      ++i;
    }
  }
  return out;
}

}  // namespace brellix
