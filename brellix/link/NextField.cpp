// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "link/NextField.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstddef>
#include <cstring>
#include <limits>

namespace brellix::wire {
namespace {

// A record field is at most a few characters; one with more that count cannot fit anyway.
constexpr std::size_t kMostCounted = 64;
constexpr std::int64_t kMostNegative =
    -static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::min());
constexpr std::int64_t kPastRange = kMostNegative + 1;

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

// A decimal value read from its digits, or 0 when the 32 bits cannot hold it.
std::int32_t InRange(std::int64_t value, bool minus) {
  if (minus) return value <= kMostNegative ? static_cast<std::int32_t>(-value) : 0;
  return value <= std::numeric_limits<std::int32_t>::max() ? static_cast<std::int32_t>(value) : 0;
}

// A hexadecimal field: its digits gathered, then read as a whole.
std::int32_t NextHexField(std::string_view& rec) {
  std::size_t comma = rec.find(',');
  std::size_t end = comma == std::string_view::npos ? rec.size() : comma;
  char digits[kMostCounted];
  std::size_t count = 0;
  bool tooLong = false;
  for (std::size_t i = 0; i < end; ++i) {
    char c = rec[i];
    if (IsDecimal(c) || c == '-' || IsHexLetter(c)) {
      if (count == sizeof digits) {
        tooLong = true;
        break;
      }
      digits[count++] = c;
    }
  }
  rec.remove_prefix(comma == std::string_view::npos ? rec.size() : comma + 1);
  if (tooLong) return 0;
  return HexValue(std::string_view(digits, count));
}

// A decimal field walked character by character: its value is that of the characters that
// count (digits and '-') taken together, which must be an optional '-' and then digits.
std::int32_t WalkDecimalField(std::string_view& rec) {
  const char* const begin = rec.data();
  const char* const end = begin + rec.size();
  const char* at = begin;
  std::size_t counted = 0;
  bool minus = false;
  bool malformed = false;
  std::int64_t value = 0;
  for (; at < end && *at != ','; ++at) {
    const char c = *at;
    if (IsDecimal(c)) {
      // Held just past the range, where it stays however many digits follow.
      value = std::min<std::int64_t>(value * 10 + (c - '0'), kPastRange);
      ++counted;
    } else if (c == '-') {
      if (counted == 0) {
        minus = true;
      } else {
        malformed = true;
      }
      ++counted;
    }
  }
  rec.remove_prefix(at == end ? rec.size() : static_cast<std::size_t>(at - begin) + 1);
  const std::size_t digits = counted - (minus ? 1 : 0);
  if (malformed || counted > kMostCounted || digits == 0) return 0;
  return InRange(value, minus);
}

// Eight characters side by side in a 64-bit word, the first in its lowest byte, looked at all
// at once: the high bit of each byte marks the bytes that match.
constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
constexpr std::uint64_t kLowBits = ~kHighBits;

// The bytes of `word` that are `c` (an ASCII character).
std::uint64_t BytesEqual(std::uint64_t word, char c) {
  const std::uint64_t x = word ^ (kOnes * static_cast<unsigned char>(c));
  return ~(((x & kLowBits) + kLowBits) | x) & kHighBits;
}

// The bytes of `word` that are decimal digits.
std::uint64_t DigitBytes(std::uint64_t word) {
  const std::uint64_t atLeast0 = ((word | kHighBits) - kOnes * '0') & kHighBits;
  const std::uint64_t atMost9 = ((kOnes * '9' | kHighBits) - (word & kLowBits)) & kHighBits;
  return atLeast0 & atMost9 & ~word;
}

// What PlainValue answers for a field that is not plain.
constexpr std::int64_t kNotPlain = std::numeric_limits<std::int64_t>::min();

// The field of `length` characters (1 to 8) at the start of `word` as records hold it:
// blanks, perhaps a '-', then digits to its end. Its value, or kNotPlain for any other field.
std::int64_t PlainValue(std::uint64_t word, std::size_t length) {
  // Right-aligned as the controller writes a value, blanks filled in before it.
  const unsigned shift = static_cast<unsigned>(8 * (8 - length));
  const std::uint64_t field = (word << shift) | (kOnes * ' ' & ((std::uint64_t{1} << shift) - 1));
  const std::uint64_t digits = DigitBytes(field);
  const std::uint64_t firstDigit = digits & (~digits + 1);
  const std::uint64_t minus = BytesEqual(field, '-');
  // Digits from the first to the end; before them blanks, and the sign right before them. One
  // test of all of it: a branch for each would guess wrong wherever the fields differ.
  const unsigned plain = unsigned{digits != 0} &
                         unsigned{digits == kHighBits << (std::countr_zero(firstDigit) - 7)} &
                         (unsigned{minus == 0} | unsigned{minus == firstDigit >> 8}) &
                         unsigned{(digits | minus | BytesEqual(field, ' ')) == kHighBits};
  if (plain == 0) return kNotPlain;
  // Each digit's value in its byte, the rest 0, then the eight put together as one number.
  const std::uint64_t digitBytes = (digits >> 7) * 0xFF;
  std::uint64_t value = (field & digitBytes) - (kOnes * '0' & digitBytes);
  value = value * 10 + (value >> 8);
  value = (((value & 0x000000FF000000FFull) * (100 + (1000000ull << 32))) +
           (((value >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32)))) >>
          32;
  const auto magnitude = static_cast<std::int64_t>(value & 0xFFFFFFFFu);
  return minus != 0 ? -magnitude : magnitude;
}

bool IsLineEndChar(char c) {
  return c == '\r' || c == '\n';
}

// A plain decimal field of at most eight characters read eight at a time, and taken off the
// front of `rec` with its comma; false, and `rec` as it was, for any other. A field is read for
// every value of every record, and a walk along it guesses wrong at nearly every turn (the
// blanks and digits differ from field to field).
bool TakePlainField(std::string_view& rec, std::int32_t& out) {
  if constexpr (std::endian::native != std::endian::little) return false;
  const std::size_t size = rec.size();
  std::uint64_t word = 0;
  std::size_t length = 0;
  std::size_t taken = 0;
  if (size > 8) {
    // A field and its comma within the first nine characters.
    std::memcpy(&word, rec.data(), 8);
    const std::uint64_t commas = BytesEqual(word, ',');
    length = commas != 0     ? static_cast<std::size_t>(std::countr_zero(commas)) / 8
             : rec[8] == ',' ? 8
                             : 0;
    taken = length + 1;
  } else if (size > 0) {
    // The last field, perhaps with the line end after it, which counts for nothing.
    std::memcpy(&word, rec.data(), size);
    if (BytesEqual(word, ',') != 0) return false;
    length = size;
    while (length > 0 && IsLineEndChar(rec[length - 1])) --length;
    taken = size;
  }
  if (length == 0) return false;
  const std::int64_t value = PlainValue(word, length);
  if (value == kNotPlain) return false;
  rec.remove_prefix(taken);
  out = static_cast<std::int32_t>(value);
  return true;
}

}  // namespace

std::int32_t NextField(std::string_view& rec, bool hex) {
  if (hex) return NextHexField(rec);
  std::int32_t value = 0;
  if (TakePlainField(rec, value)) return value;
  return WalkDecimalField(rec);
}

std::int32_t NextField(std::string& rec, bool hex) {
  std::string_view view(rec);
  std::int32_t value = NextField(view, hex);
  rec.erase(0, rec.size() - view.size());
  return value;
}

}  // namespace brellix::wire
