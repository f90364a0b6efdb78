// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <string>

// How the calibration transfer writes numbers into the lines it sends and the messages it shows.
// Every text is locale-free: "." is the point, and a minus sign is the only sign.
namespace brellix::calibration {

// x rounded to a whole number, halves to the even neighbour: 3 -> "3", -12 -> "-12",
// 4.5 -> "4", 5.5 -> "6". A value that rounds to zero shows no sign.
std::string RoundText(double x);

// The whole part of x (truncated toward zero) and, when a fraction remains, a point and the
// fraction in three digits, rounded half to even: 12 -> "12", 12.5 -> "12.500",
// 3.0625 -> "3.062", -2.25 -> "-2.250", 0.0005 -> "0.000". A fraction that rounds up to a whole
// thousand carries into the whole part (12.9996 -> "13.000"), and a negative value keeps its
// sign when its whole part is 0 (-0.5 -> "-0.500").
std::string FormatDecimal3(double x);

// The shortest decimal text that reads back as x, without an exponent; whole numbers have no
// point ("8192", "100000", "0.4").
std::string ShortestText(double x);

}  // namespace brellix::calibration
