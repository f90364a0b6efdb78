// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// Comparing the controller's dumps with a calibration file.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>

#include "automation/Error.h"
#include "brellix/WireBytes.h"
#include "calibration/TransferProcedures.h"
#include "calibration/TransferText.h"
#include "link/ReplyText.h"

namespace brellix::calibration {
namespace {

bool IsDecimalDigit(char c) {
  return c >= '0' && c <= '9';
}

bool IsHexDigit(char c) {
  return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

// A token of digits and minus signs read as a whole number: one leading minus at most.
std::optional<long long> TokenNumber(const std::string& token) {
  long long value = 0;
  const char* first = token.data();
  const char* last = first + token.size();
  auto [end, ec] = std::from_chars(first, last, value);
  if (token.empty() || ec != std::errc() || end != last) return std::nullopt;
  return value;
}

// The rated load the dump shows: on controllers with a 16-bit matrix in whole counts per unit.
double RatedLoad(double rated, double counts, bool sixteenBit) {
  if (!sixteenBit) return rated;
  const double d = counts < 1 ? 1.0 : std::nearbyint(counts);
  return std::trunc(rated * counts / d);
}

std::string Hex4(std::int16_t value) {
  std::string digits = link::Hex(static_cast<std::uint16_t>(value));
  return std::string(4 - digits.size(), '0') + digits;
}

// The first `key` in the dump (any letter case); with atLineStart only one that begins a line.
std::size_t FindKey(const std::string& dump, const std::string& key, bool atLineStart) {
  std::size_t at = link::FindNoCase(dump, key);
  while (atLineStart && at != std::string::npos && at > 0 && dump[at - 1] != wire::kCr &&
         dump[at - 1] != wire::kLf) {
    at = link::FindNoCase(dump, key, at + 1);
  }
  return at;
}

}  // namespace

bool CheckDumpValue(CalTransfer& t, const std::string& dump, const std::string& key,
                    double expected, bool tolerant, bool atLineStart) {
  const std::size_t at = FindKey(dump, key, atLineStart);
  if (at == std::string::npos) {
    t.Show("Value not found : " + key);
    return false;
  }
  // The number after the key: a run of digits and minus signs, or nothing at the end of the dump.
  std::size_t i = at + key.size();
  while (i < dump.size() && !IsDecimalDigit(dump[i]) && dump[i] != '-') ++i;
  std::string token;
  while (i < dump.size() && (IsDecimalDigit(dump[i]) || dump[i] == '-')) token += dump[i++];

  const long long rounded = link::RoundToInt32(expected);
  if (token == std::to_string(rounded)) return true;
  if (tolerant) {
    std::optional<long long> number = TokenNumber(token);
    if (!number) {
      t.Show("Bad number formatting. Expected:" + ShortestText(expected) + " Received:" + token);
      return false;
    }
    if (std::llabs(*number - rounded) <= 1) return true;
  }
  t.Show("Values don't match. Expected: " + ShortestText(expected) + " Found: " + token);
  return false;
}

bool VerifyDownload(CalTransfer& t, ProgressView& progress) {
  CalFileSnapshot& cal = t.calFile;
  const bool sixteenBit = t.generation.sixteenBitMatrix;
  t.statusLabel = &progress;
  auto step = [&] { CalTransfer::StepProgress(progress); };
  auto readDump = [&](const std::string& command) {
    if (!t.WriteChecked(command + wire::kCr, static_cast<std::int32_t>(command.size() + 1))) {
      return false;
    }
    t.WaitForQuiet(0.3);
    t.transferLog.clear();
    t.Log(t.calPort->Read(t.calPort->InputCount()));
    // A dump cut short by a device that has gone is reported as that, not as values missing
    // from it: asked once its input is all taken, the port raises the error that says so.
    t.calPort->InputCount();
    // The verification only reads: it may stop after any dump.
    t.YieldOrStop("after its dump \"" + command + "\"");
    return true;
  };
  auto check = [&](const std::string& key, double expected, bool tolerant,
                   bool atLineStart = false) {
    if (!CheckDumpValue(t, t.transferLog, key, expected, tolerant, atLineStart)) return false;
    step();
    return true;
  };

  progress.SetMaximum(80);
  progress.SetMinimum(0);
  progress.SetValue(0);
  t.SendCalCommand(LowerUnlockCode());

  if (!readDump("DS")) return false;
  const double fcounts = cal.countsPerForce < 1 ? 1 : cal.countsPerForce;
  const double tcounts = cal.countsPerTorque < 1 ? 1 : cal.countsPerTorque;
  if (!check("Fscalar = ", cal.matrixScale, false) ||
      !check("Tscalar = ", cal.matrixScale, false) || !check("Fcounts = ", fcounts, false) ||
      !check("Tcounts = ", tcounts, false) ||
      !check("Frated = ", RatedLoad(cal.maxForce, cal.countsPerForce, sixteenBit), true) ||
      !check("Trated = ", RatedLoad(cal.maxTorque, cal.countsPerTorque, sixteenBit), true) ||
      !check("Btemp = ", cal.thermistor, false) || !check("Gtemp = ", cal.thermistor, false)) {
    return false;
  }
  // An axis line: the axis, the bias value 0, the bias slope right-aligned in 7, the gain value 0
  // and the gain slope. Its key is looked for where a line begins: inside the line of axis 0 a
  // bias slope of 2 followed by the gain value 0 would read like the start of axis 2's line.
  for (int i = 0; i < 6; ++i) {
    const std::string key = "  " + std::to_string(i) + "      0";
    if (!check(key, cal.biasSlope[i], false, true)) return false;
    const std::string slope = std::to_string(cal.biasSlope[i]);
    const std::string gainKey =
        key + std::string(slope.size() < 7 ? 7 - slope.size() : 0, ' ') + slope + "      0";
    if (!check(gainKey, cal.gainSlope, false, true)) return false;
  }

  if (!readDump("dg") || !check("Number = ", cal.numGages, false)) return false;

  if (!readDump("dd")) return false;
  const int gauges = std::min<int>(cal.numGages, 8);
  for (int i = 0; i < gauges; ++i) {
    const double expected =
        t.generation.Newer() ? 32768.0 - 16.0 * cal.unbiasedVector[i] : cal.biasVector[i];
    if (!check(std::to_string(i) + ":", expected, false)) return false;
  }

  if (!readDump("tf")) return false;
  step();
  if (cal.serialNumber.size() > 6) {
    cal.serialNumber = sixteenBit ? cal.serialNumber.substr(0, 5) : cal.serialNumber.substr(2);
  }
  if (!link::ContainsNoCase(t.transferLog, cal.serialNumber)) {
    t.Show("Serial Number not stored correctly.");
    return false;
  }

  if (!readDump("qc")) return false;
  std::string s = t.transferLog;
  std::size_t p = s.find(": ");
  if (p == std::string::npos) {
    t.Show("Bad format for calibration matrix");
    return false;
  }
  s.erase(0, p + 2);
  // The row labels of the second and third dump lines, seven characters ending with the colon.
  for (int line = 0; line < 2; ++line) {
    p = s.find(": ");
    if (p == std::string::npos || p < 6) {
      t.Show("Bad format for calibration matrix");
      return false;
    }
    s.erase(p - 6, 7);
  }
  std::size_t pos = 0;
  for (int row = 0; row < 6; ++row) {
    for (int col = 0; col < 8; ++col) {
      const std::string h = pos < s.size() ? s.substr(pos, 4) : std::string();
      const std::string e = Hex4(cal.intMatrix[row][col]);
      if (e != h) {
        t.Show("Calibration Matrix(" + std::to_string(row) + "," + std::to_string(col) +
               ") does not match. Expected: " + e + " Received:" + h);
        return false;
      }
      step();
      pos += 4;
      // The next value, or the end of the dump.
      while (pos < s.size() && !IsHexDigit(s[pos])) ++pos;
    }
  }
  return true;
}

}  // namespace brellix::calibration
