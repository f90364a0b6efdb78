#include "link/NextField.h"

#include <charconv>

namespace brellix::wire {
namespace {

bool IsDecimal(char c) {
  return c >= '0' && c <= '9';
}
bool IsHexLetter(char c) {
  return (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

std::int32_t HexValue(std::string_view digits) {
  // A sign has no place in a hexadecimal field.
  if (digits.empty() || digits.find('-') != std::string_view::npos) return 0;
  std::uint32_t value = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
  if (ec != std::errc() || end != digits.data() + digits.size() || value > 0xFFFFu) return 0;
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
}

std::int32_t DecimalValue(std::string_view digits) {
  std::int32_t value = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (ec != std::errc() || end != digits.data() + digits.size()) return 0;
  return value;
}

}  // namespace

std::int32_t NextField(std::string_view& rec, bool hex) {
  std::size_t comma = rec.find(',');
  std::size_t end = comma == std::string_view::npos ? rec.size() : comma;
  // A record field is at most a few characters; anything longer cannot fit anyway.
  char digits[64];
  std::size_t count = 0;
  bool tooLong = false;
  for (std::size_t i = 0; i < end; ++i) {
    char c = rec[i];
    if (IsDecimal(c) || c == '-' || (hex && IsHexLetter(c))) {
      if (count == sizeof digits) {
        tooLong = true;
        break;
      }
      digits[count++] = c;
    }
  }
  rec.remove_prefix(comma == std::string_view::npos ? rec.size() : comma + 1);
  if (tooLong) return 0;
  std::string_view field(digits, count);
  return hex ? HexValue(field) : DecimalValue(field);
}

std::int32_t NextField(std::string& rec, bool hex) {
  std::string_view view(rec);
  std::int32_t value = NextField(view, hex);
  rec.erase(0, rec.size() - view.size());
  return value;
}

}  // namespace brellix::wire
