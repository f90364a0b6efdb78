// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// The controller's calibration commands: the settings lines a download sends ("DS", "DN", "DV",
// "DG", "DD", "dp", "DU", "DX") and the dumps that show them ("DS", "dg", "dd", "qc", "dp", "DX").
// Each dump answers from the state the settings lines changed, in the layout the component's
// reader of that dump expects (the command table in CommandTable.cpp names the reader).

#include <algorithm>
#include <cctype>
#include <cmath>

#include "CommandArgs.h"
#include "ModelCore.h"
#include "ReplyText.h"
#include "brellix/WireBytes.h"

namespace brellix::sim {

namespace {

// A matrix entry as the "qc" dump shows it: a 16-bit integer; a single-precision matrix scaled
// by the force scale, as the integer matrix was before it went to the controller.
std::uint16_t DumpedEntry(const FrameCalibration& cal, int row, int col) {
  const auto r = static_cast<std::size_t>(row);
  const auto c = static_cast<std::size_t>(col);
  // The cast keeps the two's complement bits, so an entry of -2 leaves as FFFE.
  if (!cal.floatEncoding) return static_cast<std::uint16_t>(cal.matrix[r][c]);
  // nearbyint follows the current rounding mode, by default halves to even: a float entry of 0.625
  // with an fscalar of 4 gives 2.5 and is shown as 2.
  double scaled = std::nearbyint(static_cast<double>(cal.floatMatrix[r][c]) * cal.fscalar);
  // The clamp comes before the narrowing, because converting a double outside the 16-bit range has
  // no defined result; a scaled 40000 is shown as 7FFF.
  return static_cast<std::uint16_t>(
      static_cast<std::int16_t>(std::clamp(scaled, -32768.0, 32767.0)));
}

}  // namespace

// Serves the force and the torque line of the "DS" dump alike: the caller passes the offset of the
// matching record field and the matching whole count. Only the shown number changes; the stored
// rated load stays as it was given.
std::int32_t ModelCore::ShownRated(std::int32_t rated, std::size_t countsOffset,
                                   std::int32_t counts) const {
  // With a 16-bit matrix the controller shows the rated load in the counts per unit of the
  // calibration information, per whole count it was given ("DSfc").
  if (!state.run.matrix16 || counts == 0) return rated;
  double exact = RecordDouble(ActiveFrame().calInfo, countsOffset);
  // An infinite or NaN field would carry through the product into a cast with no defined result,
  // so the plain rated load is shown instead.
  if (!std::isfinite(exact)) return rated;
  // Example: rated 100, a record value of 4.448 and 4 whole counts give 111.2, shown as 111. The
  // check for zero counts above keeps this division defined.
  return static_cast<std::int32_t>(std::trunc(rated * exact / counts));
}

// Without arguments this dumps the active frame's settings; with them it changes one value of that
// frame in run-time memory, which "RS" then copies to the permanent one. The dump comes before the
// lock check, so reading works on a locked controller and writing does not.
Reply ModelCore::CalibrationSettings(std::string_view args) {
  FrameCalibration& cal = ActiveFrame().calibration;
  std::string_view a = Trim(args);
  if (a.empty()) {
    // In binary each value brings its own trailing space, which keeps its second byte from
    // standing directly before the carriage return of a line end.
    auto n = [&](std::int32_t v) { return state.binary ? Binary16(v) + " " : std::to_string(v); };
    std::string dump = "Fscalar = " + n(cal.fscalar) + "  Tscalar = " + n(cal.tscalar) + Nl();
    dump += "Fcounts = " + n(cal.fcounts) + "  Tcounts = " + n(cal.tcounts) + Nl();
    dump += "Frated = " + n(ShownRated(cal.frated, calinfo::kCountsPerForce, cal.fcounts)) +
            "  Trated = " + n(ShownRated(cal.trated, calinfo::kCountsPerTorque, cal.tcounts)) +
            Nl();
    dump += "Btemp = " + n(cal.btemp) + "  Gtemp = " + n(cal.gtemp) + Nl();
    dump += "Axis   Bias  Slope   Gain  Slope";
    for (int i = 0; i < 6; ++i) {
      dump += Nl() + "  " + std::to_string(i);
      // The binary columns rely on the space n() adds. In text the width of 7 leaves a blank even
      // before -32768, which has six characters, so neighbouring columns cannot run together.
      if (state.binary) {
        dump += " " + n(cal.biasValue[i]) + n(cal.biasSlope[i]) + n(cal.gainValue[i]) +
                n(cal.gainSlope[i]);
      } else {
        dump += Padded(cal.biasValue[i], 7) + Padded(cal.biasSlope[i], 7) +
                Padded(cal.gainValue[i], 7) + Padded(cal.gainSlope[i], 7);
      }
    }
    return {Value(dump)};
  }
  if (!state.unlocked) return Refuse(code::kLocked, kLocked);
  // Only the first comma splits here: "bv,2,150" gives the key "bv" and the rest "2,150", which is
  // split again further down for the per-axis keys.
  auto pair = SplitPair(a);
  if (!pair) return Refuse(code::kBadArgument, kBadArgument);
  std::string key;
  for (char c : pair->first)
    key.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  // Keys with one value per frame. The pointer leads into the active frame's calibration, so
  // storing through it is the whole update; null means the key may still be one of the per-axis
  // ones.
  std::int32_t* single = key == "fs"   ? &cal.fscalar
                         : key == "ts" ? &cal.tscalar
                         : key == "fc" ? &cal.fcounts
                         : key == "tc" ? &cal.tcounts
                         : key == "fr" ? &cal.frated
                         : key == "tr" ? &cal.trated
                         : key == "bt" ? &cal.btemp
                         : key == "gt" ? &cal.gtemp
                                       : nullptr;
  if (single) {
    auto v = ParseInt(pair->second);
    // The fields have 32 bits, but the binary dump gives each value two bytes, so just the signed
    // 16-bit range is taken.
    if (!v || *v < -32768 || *v > 32767) return Refuse(code::kBadArgument, kBadArgument);
    *single = static_cast<std::int32_t>(*v);
    return {Ok()};
  }
  // Keys with one value per axis, which need a second pair "axis,value" after the key.
  std::array<std::int32_t, 6>* perAxis = key == "bv"   ? &cal.biasValue
                                         : key == "bs" ? &cal.biasSlope
                                         : key == "gv" ? &cal.gainValue
                                         : key == "gs" ? &cal.gainSlope
                                                       : nullptr;
  auto axisAndValue = SplitPair(pair->second);
  // An unknown key and a missing second comma end in the same refusal. This must stand before the
  // lines below, which dereference both.
  if (!perAxis || !axisAndValue) return Refuse(code::kBadArgument, kBadArgument);
  auto axis = ParseInt(axisAndValue->first);
  auto v = ParseInt(axisAndValue->second);
  // Axis and value are both checked before the store, so a refused line changes nothing and the
  // index stays within the six entries.
  if (!axis || *axis < 0 || *axis > 5 || !v || *v < -32768 || *v > 32767) {
    return Refuse(code::kBadArgument, kBadArgument);
  }
  (*perAxis)[static_cast<std::size_t>(*axis)] = static_cast<std::int32_t>(*v);
  return {Ok()};
}

// Shows or changes the calibration information record of the active frame, on firmware 6.0 and
// later. Here the lock guards the reading: the branch that takes "KEY=value" items does not look
// at it.
Reply ModelCore::CalInfoText(std::string_view args) {
  if (options.FirmwareNumber() < 6.0) return Refuse(code::kUnknownCommand, "Unknown command");
  auto& record = ActiveFrame().calInfo;
  std::string_view a = Trim(args);
  if (a.empty()) {
    if (!state.unlocked) return Refuse(code::kLocked, kLocked);
    return {Value("FC=" + Decimal3(RecordDouble(record, calinfo::kCountsPerForce)) +
                  ",TC=" + Decimal3(RecordDouble(record, calinfo::kCountsPerTorque)) +
                  ",FU=" + RecordText(record, calinfo::kForceUnit) +
                  ",TU=" + RecordText(record, calinfo::kTorqueUnit) +
                  ",DU=" + RecordText(record, calinfo::kDistanceUnit))};
  }
  // The items are applied to a copy, so one bad item discards the whole line: "FC=10,XX=1" leaves
  // the frame's record as it was, FC included.
  auto updated = record;
  while (!a.empty()) {
    // Without a comma, find returns npos and substr(0, npos) takes all that is left. A trailing
    // comma, as in "FC=1,", leaves nothing to read and is accepted; an empty item between two
    // commas has no '=' and is refused.
    auto comma = a.find(',');
    std::string_view item = Trim(a.substr(0, comma));
    a = comma == std::string_view::npos ? std::string_view() : a.substr(comma + 1);
    auto eq = item.find('=');
    if (eq == std::string_view::npos) return Refuse(code::kBadArgument, kBadArgument);
    std::string key;
    for (char c : Trim(item.substr(0, eq)))
      key.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    std::string_view value = Trim(item.substr(eq + 1));
    // A unit name longer than its field is refused, not cut.
    auto text = [&](CalInfoField field) {
      if (value.size() > field.size) return false;
      PutRecordText(updated, field, value);
      return true;
    };
    // Writes the field just when the whole value reads as a number, and reports whether it did.
    auto number = [&](std::size_t offset) {
      auto v = ParseReal(value);
      if (v) PutRecordDouble(updated, offset, *v);
      return v.has_value();
    };
    // The conditional chain evaluates only the branch whose key matches, so each item touches one
    // field at most. An unknown key counts as a failure.
    bool ok = key == "FC"   ? number(calinfo::kCountsPerForce)
              : key == "TC" ? number(calinfo::kCountsPerTorque)
              : key == "FU" ? text(calinfo::kForceUnit)
              : key == "TU" ? text(calinfo::kTorqueUnit)
              : key == "DU" ? text(calinfo::kDistanceUnit)
                            : false;
    if (!ok) return Refuse(code::kBadArgument, kBadArgument);
  }
  // Sealing runs once, over the finished copy, and before the assignment, so the frame takes the
  // new fields and their seal together.
  SealCalInfo(updated);
  record = updated;
  return {Ok()};
}

// Returns the same text "DN" shows without arguments, but behind the lock and on firmware 6.0 and
// later.
Reply ModelCore::TransducerSerialQuery(std::string_view args) {
  if (options.FirmwareNumber() < 6.0) return Refuse(code::kUnknownCommand, "Unknown command");
  if (!Trim(args).empty()) return Refuse(code::kBadArgument, kBadArgument);
  if (!state.unlocked) return Refuse(code::kLocked, kLocked);
  return {Value(ActiveFrame().calibration.serial)};
}

// Dumps the 6 x 8 matrix as three lines of two rows each. It changes nothing, yet it needs the
// unlock code, unlike the dumps of "DS" and "dd".
Reply ModelCore::MatrixDump(std::string_view args) {
  if (!Trim(args).empty()) return Refuse(code::kBadArgument, kBadArgument);
  if (!state.unlocked) return Refuse(code::kLocked, kLocked);
  static constexpr std::string_view kLabels[] = {"Fx, Fy:", "Fz, Tx:", "Ty, Tz:"};
  const FrameCalibration& cal = ActiveFrame().calibration;
  std::string dump;
  for (int line = 0; line < 3; ++line) {
    if (line > 0) dump += Nl();
    dump += kLabels[line];
    dump += state.binary ? "  " : " ";
    for (int half = 0; half < 2; ++half) {
      for (int col = 0; col < 8; ++col) {
        std::uint16_t v = DumpedEntry(cal, 2 * line + half, col);
        if (!state.binary) {
          // The label has already brought its blank, so the first value of a line gets none; the
          // second row continues after a single blank.
          if (half > 0 || col > 0) dump += " ";
          dump += Hex(v, 4);
          continue;
        }
        // A data byte of NAK goes out twice, so that it cannot be taken for a refusal.
        auto byte = [&](unsigned b) {
          dump.push_back(static_cast<char>(b));
          if (b == static_cast<unsigned char>(wire::kNak)) dump.push_back(static_cast<char>(b));
        };
        // High byte first, with a space between the two bytes. The doubling applies to each byte
        // by itself, so a value can take up to four bytes plus its blanks and a reader cannot
        // count on a fixed width.
        byte(v >> 8);
        dump += " ";
        byte(v & 0xFF);
        // Two blanks close each pair of columns. The last column is an odd one, so a line ends in
        // blanks and no value byte stands directly before the carriage return.
        dump += col % 2 == 1 ? "  " : " ";
      }
    }
  }
  return {Value(dump)};
}

// Takes a letter and a number with or without a comma between them: "N6", "n 6" and "N,6" set the
// same gauge count.
Reply ModelCore::Gauges(std::string_view args) {
  std::string_view a = Trim(args);
  if (a.empty()) {
    return {Value("Number = " + std::to_string(state.run.gaugeCount) + Nl() +
                  "Output = " + (state.diagnosticOutput ? "raw" : "calibrated"))};
  }
  char which = static_cast<char>(std::toupper(static_cast<unsigned char>(a[0])));
  std::string_view value = Trim(a.substr(1));
  if (!value.empty() && value.front() == ',') value = Trim(value.substr(1));
  // A lone letter leaves an empty value, which ParseInt turns into nothing, so it falls through to
  // the refusal at the end.
  auto v = ParseInt(value);
  if (which == 'N' && v && *v >= 0 && *v <= kGaugeChannels) {
    state.run.gaugeCount = static_cast<std::int32_t>(*v);
    return {Ok()};
  }
  if (which == 'O' && v && (*v == 0 || *v == 1)) {
    // The sense is reversed: 0 selects raw gauge output and 1 calibrated output. This flag lies
    // outside the run-time memory, so "RS" does not save it, while the gauge count above is saved.
    state.diagnosticOutput = *v == 0;
    return {Ok()};
  }
  return Refuse(code::kBadArgument, kBadArgument);
}

Reply ModelCore::GaugeBias(std::string_view args) {
  std::string_view a = Trim(args);
  if (a.empty()) {
    std::string dump;
    for (int i = 0; i < kGaugeChannels; ++i) {
      if (i > 0) dump += Nl();
      dump += std::to_string(i) + ": " + std::to_string(state.run.gaugeBias[i]);
    }
    return {Value(dump)};
  }
  if (!state.unlocked) return Refuse(code::kLocked, kLocked);
  auto pair = SplitPair(a);
  // Without a comma both values stay empty, so the one condition below covers a missing comma, bad
  // numbers and numbers out of range.
  auto gauge = pair ? ParseInt(pair->first) : std::nullopt;
  auto v = pair ? ParseInt(pair->second) : std::nullopt;
  // The range runs from the lowest signed to the highest unsigned 16-bit value, so a word may be
  // given either way. It is kept as given: -1 and 65535 stay different in the dump.
  if (!gauge || *gauge < 0 || *gauge >= kGaugeChannels || !v || *v < -32768 || *v > 65535) {
    return Refuse(code::kBadArgument, kBadArgument);
  }
  state.run.gaugeBias[static_cast<std::size_t>(*gauge)] = static_cast<std::int32_t>(*v);
  return {Ok()};
}

Reply ModelCore::SerialNumber(std::string_view args) {
  std::string_view a = Trim(args);
  std::string& serial = ActiveFrame().calibration.serial;
  // An empty argument is the query, so this command cannot set an empty serial.
  if (a.empty()) return {Value(serial)};
  if (!state.unlocked) return Refuse(code::kLocked, kLocked);
  // The controller keeps the serial number as it is told, up to 16 characters; its calibration
  // information record keeps seven of them.
  serial = std::string(a.substr(0, 16));
  return {Ok()};
}

Reply ModelCore::PartType(std::string_view args) {
  std::string_view a = Trim(args);
  std::string& part = ActiveFrame().calibration.partType;
  if (a.empty()) return {Value(part)};
  if (!state.unlocked) return Refuse(code::kLocked, kLocked);
  // A longer text is cut to 20 characters and still acknowledged, not refused.
  part = std::string(a.substr(0, 20));
  return {Ok()};
}

Reply ModelCore::ValidAxes(std::string_view args) {
  std::string_view a = Trim(args);
  std::int32_t& axes = ActiveFrame().calibration.validAxes;
  if (a.empty()) return {Value(Hex(static_cast<unsigned>(axes), 2))};
  if (!state.unlocked) return Refuse(code::kLocked, kLocked);
  // The mask is read as hex without a prefix: "3F" selects six axes, "0x3F" is refused because the
  // reading stops at the x.
  auto mask = ParseHex(a);
  // Anything above FF would not fit the two digits the query shows.
  if (!mask || *mask > 0xFF) return Refuse(code::kBadArgument, kBadArgument);
  axes = static_cast<std::int32_t>(*mask);
  return {Ok()};
}

Reply ModelCore::AnalogRange(std::string_view args) {
  std::string_view a = Trim(args);
  auto& ranges = ActiveFrame().calibration.analogRange;
  if (a.empty()) {
    std::string dump;
    for (int i = 0; i < 6; ++i) {
      if (i > 0) dump += Nl();
      // The range is kept as a full double; the dump rounds it, so 2.5 shows as "2.500" and 10 as
      // "10".
      dump += std::to_string(i) + ": " + Decimal3(ranges[static_cast<std::size_t>(i)]);
    }
    return {Value(dump)};
  }
  if (!state.unlocked) return Refuse(code::kLocked, kLocked);
  auto pair = SplitPair(a);
  auto axis = pair ? ParseInt(pair->first) : std::nullopt;
  auto v = pair ? ParseReal(pair->second) : std::nullopt;
  if (!axis || *axis < 0 || *axis > 5 || !v) return Refuse(code::kBadArgument, kBadArgument);
  ranges[static_cast<std::size_t>(*axis)] = *v;
  return {Ok()};
}

}  // namespace brellix::sim
