// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// Tool frame transforms: the active frame's transform in the calibration's units, and new
// frames created from one.
#include <algorithm>

#include "automation/Error.h"
#include "config/CalInfoRecord.h"
#include "link/ControllerImpl.h"
#include "link/Errors.h"
#include "link/NextField.h"
#include "link/ReplyText.h"
#include "link/Wire.h"

namespace brellix {
namespace {

// Counts of zero make the conversion fail instead of giving infinities that look like values.
double Divided(double value, double by) {
  if (by == 0) throw automation::RuntimeError(automation::runtime::kDivisionByZero);
  return value / by;
}

// The distance unit per raw translation step: counts per force over counts per torque, in
// hundredths.
double TranslationScale(double countsPerForce, double countsPerTorque) {
  return Divided(countsPerForce, countsPerTorque) / 100;
}

// A field of the reply that is one whole number, blanks around it: "-450" or " 25 ". Anything
// else (no digits, or words beside them, as "5 SN FT1234") would read as another value.
bool IsWholeNumberField(std::string_view field) {
  std::size_t i = 0;
  while (i < field.size() && field[i] == ' ') ++i;
  if (i < field.size() && field[i] == '-') ++i;
  const std::size_t digits = i;
  while (i < field.size() && field[i] >= '0' && field[i] <= '9') ++i;
  if (i == digits) return false;
  while (i < field.size() && field[i] == ' ') ++i;
  return i == field.size();
}

[[noreturn]] void NoTransform() {
  throw automation::RuntimeError(automation::runtime::kTypeMismatch)
      .WithDetail("the controller's tool frame reply (TF) holds fewer than six transform values");
}

}  // namespace

void ControllerImpl::ToolFrameData(std::span<double> transData) {
  const double scale = TranslationScale(CountsPerForce(), CountsPerTorque());
  if (!toolFrameDataKnown) {
    const std::string reply = SendCommand("TF");
    std::array<std::int16_t, 6> raw{};
    if (dataMode == DataMode::Ascii) {
      // The reply's line, "0) NAME, tx, ty, tz, rx, ry, rz", with or without a comma after the
      // sixth value and what may follow it: six fields after the name, the last one running to
      // the end of the line when no comma ends it. A missing one would read as a transform of 0.
      const std::size_t ack = reply.find(wire::kAck);
      const std::size_t from = ack == std::string::npos ? 0 : ack + 1;
      std::string_view line = std::string_view(reply).substr(from);
      line = line.substr(0, line.find(wire::kCr));
      const std::size_t comma = line.find(',');
      if (comma == std::string_view::npos) NoTransform();
      std::string_view text = line.substr(comma + 1);
      for (std::int16_t& v : raw) {
        if (!IsWholeNumberField(text.substr(0, text.find(',')))) NoTransform();
        v = link::NarrowToInt16(wire::NextField(text, false));
      }
    } else {
      const std::size_t comma = reply.find(',');
      if (comma == std::string::npos) NoTransform();
      std::string text = reply.substr(comma + 1);
      // Two bytes each, high byte first, and a separator between them.
      if (text.size() < 17) NoTransform();
      for (std::size_t i = 0; i < raw.size(); ++i) {
        raw[i] = static_cast<std::int16_t>(wire::BytesToLong(text, 2));
        if (i < 5) text.erase(0, 3);
      }
    }
    toolFrameData = raw;
    toolFrameDataKnown = true;
  }
  if (transData.size() < 6)
    throw automation::RuntimeError(automation::runtime::kSubscriptOutOfRange);
  for (std::size_t j = 0; j < 6; ++j) transData[j] = toolFrameData[j] * (j < 3 ? scale : 0.1);
}

void ControllerImpl::CreateToolTransform(std::int16_t index, const std::string& name, double transX,
                                         double transY, double transZ, double rotX, double rotY,
                                         double rotZ) {
  EnsurePortOpen();
  RequireGenerationToStore();  // the new frame gets the active frame's information
  // The name goes into the command line as it is: a comma would shift the values after it, a
  // carriage return would end the line and send the rest as a command of its own.
  for (char c : name) {
    if (c == ',' || wire::Byte(c) < 0x20 || c == 0x7F) throw errors::InvalidFrameName();
  }
  const double countsPerTorque = CountsPerTorque();
  const double countsPerForce = CountsPerForce();
  const double scale = TranslationScale(countsPerForce, countsPerTorque);
  std::string line = "TC" + link::Decimal(index) + ", " + name;
  for (double t : {transX, transY, transZ}) {
    line += ", " + link::Decimal(link::RoundToInt32(Divided(t, scale)));
  }
  for (double r : {rotX, rotY, rotZ}) line += ", " + link::Decimal(link::RoundToInt32(r * 10));
  SendCommand(line);

  const std::int16_t active = ActiveFrame();
  if (index == active) {
    // The active frame was defined anew: its cached name and transform are gone.
    toolFrameDataKnown = false;
    frameName.Forget();
  }
  CalInfoRecord record;
  ReadCalInfoRecord(active, record);
  StoreCalInfoRecord(index, record);
  StoreRunMemory();
}

}  // namespace brellix
