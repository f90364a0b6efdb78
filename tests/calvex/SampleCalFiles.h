// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <string>
#include <vector>

namespace calvex::testing {

// A std::string can be joined to a literal with +. Written inside one literal, the escape would
// also swallow the hex digits after it, such as the 0 of "0:10".
inline const std::string kAck(1, '\x06');

// The lines of a calibration file in the current format, both optional blocks included, with
// a value in every field. Line n of the format is element n - 1.
inline std::vector<std::string> CurrentFileLines() {
  // Eight numbers, each 9 characters wide with 6 decimals and followed by one blank.
  const std::string zeroRow =
      " 0.000000  0.000000  0.000000  0.000000  0.000000  0.000000  0.000000  0.000000 ";
  return {
      "FT-Delta, Time:9:5, 3/14/2002, Serial #:FT 1234",
      "Counts per N = 160.0  Counts per N-m = 2000.3 Software Ver.= 1.20",
      "MaxForce(N) =   660.0 MaxTorque(N-m) =    60.0 Distance = 0.000 m",
      "Tool Frame = 2  # of gages = 6",
      "",
      "Tool #  3 : Standard tool",
      "                      Length 1     Length 2     Length 3",
      "           Big Rod : 12.5000      25.0000      137.1250",
      "         Small Rod :  5.0000      10.0625",
      "",
      "",
      "",
      "Calibration and verification loads in N",
      "CalLow=  1.5000, CalMid=200.5000, CalHigh=300.0000, CalFZLow=400.0000, "
      "CalFZHigh=1000.0000",
      "VerLow= -2.2500, VerMid=  0.0000, VerHigh=330.0000, VerFZLow=440.0000, "
      "VerFZHigh=550.0000",
      "",
      "UnbiasedVector =   100  -200  3000 -4000     5     0     0     7",
      "",
      "BiasVectorString>",
      kAck + "0:10 1:-20 2:30 3:-40 4:50 5:-60 6:70 7:-80 ",
      kAck,
      "",
      "ADC/DAC Countgain =   1.234567",
      "",
      "                      Calibration Matrix",
      "                      ----------- ------",
      "$",
      " 1.500000 -2.250000  0.125000 100.000000  0.000000 12345.678901  0.000000  0.000000 ",
      " 0.100000  0.200000  0.300000  0.400000  0.500000  0.600000  0.700000  0.800000 ",
      zeroRow,
      zeroRow,
      zeroRow,
      " 0.000000  0.000000  0.000000  0.000000  0.000000  0.000000  0.000000 -0.500000 ",
      "",
      "% Thermistor value at calibration, gain slope and bias slopes: ",
      "  25",
      "  -3     10    -20     30    -40     50   -600 ",
      "",
      "Gain Multiplier = 1.50",
      "",
      "HW Temp Comp = Yes",
      "",
      "Default Resolution 16",
      "",
      "Axis Ranges 0:660 1:660 2:1000 3:60 4:60.5 5:80",
      "",
  };
}

// Where the blocks of CurrentFileLines() stand (element indexes).
inline constexpr std::size_t kToolFrameLine = 3;
// These indexes count elements, not source lines: the CalLow and VerLow literals are each split in
// two but form one element. Adding or removing an element above shifts the later constants, which
// must be changed with it.
inline constexpr std::size_t kToolLine = 5;
// A count rather than a position: elements 0 to 8, from the part type to the small rod.
inline constexpr std::size_t kHeaderLines = 9;
inline constexpr std::size_t kUnbiasedLine = 16;
// The line of values, one below its title at 18; it begins with kAck.
inline constexpr std::size_t kBiasValuesLine = 19;
inline constexpr std::size_t kCountGainLine = 22;
inline constexpr std::size_t kMatrixTitleLine = 24;
// The six rows are elements 27 to 32, three below the title, after the dashes and the "$" line.
inline constexpr std::size_t kMatrixFirstRow = 27;
// The value itself. Its heading is at 34, and the gain slope with the six bias slopes follows at
// 36.
inline constexpr std::size_t kThermistorLine = 35;
inline constexpr std::size_t kHwTempCompLine = 40;
inline constexpr std::size_t kAxisRangesLine = 44;

}  // namespace calvex::testing
