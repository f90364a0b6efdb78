#include "TextScanning.h"

namespace calvex {

std::string ReadUntil(TextInput& input, char delimiter, ReadFlags flags) {
  const bool skipBlanks = flags.skipBlanks || flags.numbersOnly;
  std::string kept;
  char c = input.Read();
  std::size_t count = 1;
  for (;;) {
    if (c == delimiter) break;
    if (flags.limit != 0 && count >= flags.limit) break;
    bool keep = !(skipBlanks && IsBlankChar(c));
    if (keep && flags.numbersOnly) keep = IsDigit(c) || c == '.' || (c == '-' && kept.empty());
    if (keep) kept += c;
    if (input.AtEnd()) break;
    c = input.Read();
    ++count;
  }
  if (flags.numbersOnly && kept.empty()) kept.push_back('0');
  return kept;
}

bool FindOnLine(TextInput& input, std::string_view text) {
  // Only the newest characters can complete a match, so the line is never searched again
  // from its start: a long line costs no more than its length.
  std::string recent(1, input.Read());
  const auto found = [&] { return recent.ends_with(text); };
  while (!found() && recent.back() != '\r' && !input.AtEnd()) {
    recent += input.Read();
    if (recent.size() > 2 * text.size() + 1) recent.erase(0, recent.size() - text.size());
  }
  return found();
}

std::string ReadToken(TextInput& input) {
  if (input.AtEnd()) return {};
  char c = input.Read();
  while (IsBlankChar(c) && !input.AtEnd()) c = input.Read();
  if (IsBlankChar(c)) return {};
  std::string word(1, c);
  while (!input.AtEnd()) {
    c = input.Read();
    if (IsBlankChar(c)) break;
    word += c;
  }
  return word;
}

}  // namespace calvex
