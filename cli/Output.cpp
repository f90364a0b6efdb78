// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "Output.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "ControlNames.h"
#include "Records.h"
#include "Terminal.h"
#include "brellix/ErrorNumbers.h"

namespace brellix::cli {
namespace {

bool outputOpen = true;

void Write(std::FILE* file, const std::string& text) {
  if (file == stdout && !outputOpen) return;
  if (WriteStandard(file, text)) return;
  // Messages on standard error have nowhere else to go.
  if (file != stdout) return;
  int error = errno;
  outputOpen = false;
  // A reader that closed its end of the pipe (head -1) wanted no more: the command ends there.
  if (error == EPIPE) return;
  // Anything else (a full disk) lost data the command was asked to write.
  throw automation::Error(automation::runtime::kDeviceIoError,
                          std::string("Writing standard output failed: ") + std::strerror(error));
}

}  // namespace

void PrintJson(const Json& value) {
  Write(stdout, value.Dump(2) + "\n");
}

void PrintJsonLine(const Json& value) {
  Write(stdout, value.Dump() + "\n");
}

void PrintLine(const std::string& text) {
  Write(stdout, text + "\n");
}

void PrintText(const std::string& text) {
  Write(stdout, text);
}

void PrintFields(const std::vector<std::pair<std::string, std::string>>& fields) {
  std::size_t width = 0;
  for (const auto& field : fields) width = std::max(width, field.first.size());
  std::string out;
  for (const auto& [label, value] : fields) {
    out += label + ":" + std::string(width - label.size() + 2, ' ') + value + "\n";
  }
  Write(stdout, out);
}

void Note(const std::string& text) {
  Write(stderr, "brellix: " + text + "\n");
}

void PrintError(const std::string& text) {
  Write(stderr, text);
}

void PrintMatrix(const std::string& heading,
                 const std::function<std::string(std::int16_t row, std::int16_t col)>& entry) {
  PrintLine(heading);
  for (std::int16_t row = 0; row < 6; ++row) {
    std::string line = std::string("  ") + kAxisLabels[static_cast<std::size_t>(row)];
    for (std::int16_t col = 0; col < 8; ++col) {
      const std::string v = entry(row, col);
      line += std::string(v.size() < 11 ? 11 - v.size() : 1, ' ') + v;
    }
    PrintLine(line);
  }
}

bool OutputOpen() {
  return outputOpen;
}

std::string ErrorText(const automation::Error& error) {
  char number[16];
  if (error.Number() >= 0x10000u) {
    std::snprintf(number, sizeof number, "0x%08X", error.Number());
  } else {
    std::snprintf(number, sizeof number, "%u", error.Number());
  }
  // A controller's report may carry its line ends and prompt: one line of text is shown.
  std::string text;
  for (char c : error.Message()) {
    if (c == '\r' || c == '\n') {
      if (!text.empty() && text.back() != ' ') text += ' ';
    } else if (static_cast<unsigned char>(c) < 0x20) {
      text += ShowControls(std::string_view(&c, 1));
    } else {
      text += c;
    }
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  // The controller ends its report with its prompt, which is no part of the message.
  if (error.Number() >= errc::FromController(0) && error.Number() <= errc::FromController(255) &&
      text.ends_with('>')) {
    text.pop_back();
    while (!text.empty() && text.back() == ' ') text.pop_back();
  }
  return std::string("error ") + number + ": " + text;
}

std::string Fixed(double value, int decimals) {
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed,
                                 std::clamp(decimals, 0, 12));
  if (ec != std::errc()) return Shortest(value);
  std::string text(buffer, end);
  // A value that rounds to zero shows no sign: no "-0.000".
  if (text.front() == '-' && text.find_first_not_of("0.", 1) == std::string::npos) text.erase(0, 1);
  return text;
}

std::string Shortest(double value) {
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return ec == std::errc() ? std::string(buffer, end) : std::string("nan");
}

int DecimalsFor(double countsPerUnit) {
  if (!(countsPerUnit > 1.0) || !std::isfinite(countsPerUnit)) return 0;
  return std::clamp(static_cast<int>(std::ceil(std::log10(countsPerUnit))), 0, 6);
}

}  // namespace brellix::cli
