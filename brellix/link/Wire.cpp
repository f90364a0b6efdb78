#include "link/Wire.h"

#include <algorithm>

namespace brellix::wire {

bool IsBlankCommand(std::string_view command) {
  return std::all_of(command.begin(), command.end(), [](char c) { return c == ' ' || c == '\t'; });
}

bool IsMonitorOnCommand(std::string_view command) {
  // The letters S and M in either case: ASCII, whatever the host's locale.
  const auto is = [](char c, char upper) { return c == upper || c == upper - 'A' + 'a'; };
  std::size_t sm = std::string_view::npos;
  for (std::size_t i = 0; i + 1 < command.size(); ++i) {
    if (is(command[i], 'S') && is(command[i + 1], 'M')) {
      sm = i;
      break;
    }
  }
  if (sm == std::string_view::npos) return false;
  std::size_t one = command.find('1');
  // Only the first "1" of the command counts, and it must come after the "M" of "SM".
  return one != std::string_view::npos && one > sm + 1;
}

std::int32_t BytesToLong(std::string_view text, int n) {
  std::uint32_t value = 0;
  for (int i = 0; i < n && i < static_cast<int>(text.size()); ++i)
    value = value << 8 | Byte(text[i]);
  if (n == 2) return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
  if (n == 3 && (value & 0x800000u)) return static_cast<std::int32_t>(value | 0xFF000000u);
  return static_cast<std::int32_t>(value);
}

std::int16_t BytesToInt16(int high, int low) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(((high & 0xFF) << 8) | (low & 0xFF)));
}

std::uint8_t ByteSum(std::string_view bytes) {
  unsigned total = 0;
  for (char c : bytes) total += Byte(c);
  return static_cast<std::uint8_t>(total & 0xFFu);
}

}  // namespace brellix::wire
