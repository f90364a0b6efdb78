// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "calibration/TransferText.h"

#include <charconv>
#include <cmath>

namespace brellix::calibration {
namespace {

// The decimal digits of a whole number held in a double, exactly, and never "-0".
std::string WholeText(double whole) {
  if (whole == 0) return "0";
  char buffer[400];
  auto [end, ec] =
      std::to_chars(buffer, buffer + sizeof buffer, whole, std::chars_format::fixed, 0);
  return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

}  // namespace

std::string RoundText(double x) {
  // The default rounding mode rounds halves to the even neighbour.
  return WholeText(std::nearbyint(x));
}

std::string FormatDecimal3(double x) {
  double whole = std::trunc(x);
  double thousandths = std::nearbyint((std::fabs(x) - std::fabs(whole)) * 1000.0);
  const bool fraction = std::fabs(x) != std::fabs(whole);
  if (thousandths >= 1000.0) {
    // 12.9996 is 13.000, not 12.1000.
    whole += x < 0 ? -1.0 : 1.0;
    thousandths = 0;
  }
  std::string text = WholeText(whole);
  if (!fraction) return text;
  if (whole == 0 && x < 0) text = "-0";
  std::string digits = WholeText(thousandths);
  return text + "." + std::string(3 - digits.size(), '0') + digits;
}

std::string ShortestText(double x) {
  // Fixed notation: 100000 is "100000", never "1e+05".
  char buffer[400];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::fixed);
  return ec == std::errc() ? std::string(buffer, end) : std::string("nan");
}

}  // namespace brellix::calibration
