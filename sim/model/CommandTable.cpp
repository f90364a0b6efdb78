// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// The controller's commands and the exact layout of every reply.
//
// The component's readers fix how a reply is read, not how it looks; each layout below is
// derived from the reader that parses it (last column) and, where two readers parse the same
// reply, satisfies both. Notation: echo = the line as received, CR included, and an LF after the
// CR while line feeds are on and records are ASCII (for a person at a terminal); nl = CR, or CR LF
// while line feeds are on; "value" = ACK, the value text, nl, ACK, nl, ">" (what the command
// transaction and the value readers expect); "plain" = ACK, nl, ">"; "refusal" = NAK, the error
// report, nl, ">", the report being "E" + three digits + " " + text while records are ASCII and
// "E" + the code as two bytes + " " + text while they are binary. A binary value is always
// followed by a space or a separator, never directly by CR, so that no value byte of ACK or
// NAK can pair with the carriage return and end or restart a transaction early.

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

#include "CommandArgs.h"
#include "ModelCore.h"
#include "ReplyText.h"
#include "brellix/WireBytes.h"

namespace brellix::sim {

namespace {

// Tells whether a name can stand in a "TF" reply and a "TC" line without upsetting them. A comma
// separates the items of both, and the readers find the frame number by the ')' after it, so
// neither may occur in a name. The length is 1 to 10 characters.
bool ValidFrameName(std::string_view name) {
  if (name.empty() || name.size() > 10) return false;
  return std::none_of(name.begin(), name.end(), [](char c) {
    return c == ' ' || c == ',' || c == ')' || c == '\0' || c == '"' || c == ';';
  });
}

}  // namespace

// Each row ties a two-letter command to the handler that answers it, then describes the reply's
// layout and the host code that reads it. When a handler's reply changes, both texts and the named
// readers have to be checked with it.
const std::vector<ModelCore::Command>& ModelCore::CommandTable() {
  using M = ModelCore;
  // Built once, at the first call, and shared by all models: the rows hold member function
  // pointers and fixed texts, no state of a single controller.
  static const std::vector<Command> table = {
      // Communication and data settings.
      {"CD", &M::DataFormat,
       "CDA CDB CDE CDU CDH CDD CDR (a space may stand before the letter): plain",
       "DataMode, DataType and checkSum writes; ApplyStartupSettings reads the same tokens"},
      {"CV", &M::AxisMask, "CV + hex mask (CV alone: mask 0): plain; not hex: refusal",
       "EnableAxes; ApplyStartupSettings (an empty mask passes as 0)"},
      {"CA", &M::AnalogOutput, "CA: value 'Analog output enabled|disabled'; CA0/CA1: plain",
       "UseAnalog (reply contains 'enabled')"},
      {"CF", &M::FastLevel, "CF: value 'Fast mode N' or 'Fast mode disabled'; CFn: plain",
       "CommFastLevel ('disabled', else the character 10 after 'Fast mode')"},
      {"CL", &M::LineFeeds, "CL: value 'Line feeds enabled|disabled'; CL0/CL1: plain (new nl)",
       "lfEnabled (reply contains 'enabled')"},
      // Sensor processing settings, start-up buffer and monitoring.
      {"ST", &M::TempComp, "ST: value 'Temperature compensation enabled|disabled'; ST0/ST1: plain",
       "TempComp"},
      {"SP", &M::PeakCollection, "SP: value 'Peak collection enabled|disabled'; SP0/SP1: plain",
       "CollectPeaks"},
      {"SM", &M::Monitoring, "SM: value 'Sensor monitoring enabled|disabled'; SM0/SM1: plain",
       "SensorMonitoring; ReadMonitoringState ('disabled' or 'enabled'); ForceMonitoringOff "
       "(echo)"},
      {"SF", &M::SampleFrequency, "SF: value = digits (binary: 2 bytes, space); SFn: plain",
       "SampleFrequency (ParseAckValue)"},
      {"SA", &M::Averaging,
       "SA: value 'Averaging off' | 'Averaging = N' (binary: 'Averaging =' + 2 bytes + space)",
       "SensorAveraging ('off', else after the first '=')"},
      {"FC", &M::FilterClock, "FC: value = digits (binary: 2 bytes, space); FCn: plain",
       "FilterClock (ParseAckValue)"},
      {"ZC", &M::ZipMacro,
       "ZC[n]: value = macro text + ';' (empty macro: empty value); ZCn,\"text\": plain",
       "StartUpBuffer (after the first ACK up to CR, one ';' dropped)"},
      {"MD", &M::MonitorDefinitions,
       "MD*: echo, 'Erase all monitor conditions (Y/N)?'; then the answer line: value",
       "EraseAllMonitorConditions (reads to '?', sends Y CR, reads to '>')"},
      // Bias and peaks.
      {"SB", &M::Bias, "plain (refusal 105 when eight biases are stacked)", "Bias"},
      {"SU", &M::UnBias, "plain", "UnBias"},
      {"SZ", &M::DeleteBiases, "plain", "DeleteAllBiases"},
      {"QP", &M::QueryPeaks, "value 'Min,' 6 x (v ',') nl 'Max,' 6 x (v ','); binary v = 2 bytes",
       "PeakFTData (after 'Min,' and 'Max,', NextField or 2 bytes + separator)"},
      {"SC", &M::ClearPeaks, "plain", "ClearPeaks"},
      // Records.
      {"QS", &M::QueryStream,
       "echo, ACK, nl (binary: ACK CR), then records at the sample rate, no prompt",
       "StartStreaming (drops 5 characters), ReadStreaming"},
      {"QR", &M::QueryRecord,
       "ends a stream; value = one record (binary: ACK, record, space, nl, ACK, nl, '>')",
       "StopStreaming (to the echo, then to '>'); thermistorValue (6 characters at 36 after ',')"},
      // Tool frames and memory.
      {"TF", &M::ToolFrameCommand,
       "TF: value 'N) NAME, tx, ty, tz, rx, ry, rz, SN serial' (binary: "
       "frame byte, ') NAME,' 6 x (2 bytes ','), ' SN serial'); TFn: plain",
       "ActiveFrame (character before ')'), FrameName, ToolFrameData (after the first comma), 'tf' "
       "dump (serial); TFn: ActiveFrame writes, StoreCalInfoRecord 6.0 for a frame not active"},
      {"TD", &M::DeleteFrame, "plain; frame 0 or an undefined frame: refusal", "DeleteToolFrame"},
      {"TC", &M::CreateFrame,
       "TCn, NAME, six whole numbers: plain (copies the active frame's calibration)",
       "CreateToolTransform"},
      {"RS", &M::SaveMemory, "plain after store-seconds (0.25 s)",
       "StoreRunMemory (0.6 s time-out), download (0.6 s beyond the port's time-out)"},
      {"RL", &M::LoadMemory, "plain", "LoadPermanentMemory"},
      // Calibration information and dumps.
      {"DS", &M::CalibrationSettings,
       "DS: value of lines 'Fscalar = n  Tscalar = n', 'Fcounts = ..', "
       "'Frated = n  Trated = n' (n ends at space, then CR; with a 16-bit matrix the rated load "
       "x the record's counts / Fcounts, truncated), 'Btemp = ..', axis lines at the start of a "
       "line '  i' + bias value, bias slope, gain value, gain slope right-aligned in 7 (binary: "
       "2 bytes + space each); DSxx,..: plain, locked",
       "ReadCalibrationInfo (Frated/Trated), ReadMatrixText/Binary (first '='), VerifyDownload "
       "keys"},
      {"DX", &M::CalInfoText,
       "DX: value 'FC=n,TC=n,FU=u,TU=u,DU=u' (locked, 6.0 on); DX FC=..: plain",
       "ReadCalInfoRecord 6.0 (ReadDelimitedValue '=' ','), StoreCalInfoRecord 6.0"},
      {"TT", &M::TransducerSerialQuery, "value = transducer serial (locked, 6.0 on)",
       "ReadCalInfoRecord 6.0 (between the first ACK and CR)"},
      {"QC", &M::MatrixDump,
       "value of three lines 'Fx, Fy:' / 'Fz, Tx:' / 'Ty, Tz:' + ' ' + 16 x HHHH, a "
       "single-precision matrix x Fscalar rounded (binary: label ':' + 2 spaces, per value high "
       "' ' low, then ' ' after even and '  ' after odd columns, NAK bytes doubled, a space "
       "before nl); locked",
       "ReadMatrixText, ReadMatrixBinary, VerifyDownload (7-character row labels)"},
      {"ED", &M::MemoryEditor,
       "EDaddr: echo, ACK, nl, 'AAAA: HH'; CR: nl + next line; '/' HH CR: store, "
       "nl + same line; q: 'q' nl '>'",
       "ReadCalInfoRecord before 6.0, WriteCalInfoBytes"},
      {"DG", &M::Gauges, "dg: value 'Number = n' nl 'Output = ..'; DGN,n (0 to 8) / DGO,n: plain",
       "VerifyDownload ('Number = '), thermistorValue, download"},
      {"DD", &M::GaugeBias, "dd: value of lines 'i: v'; DDi,v: plain, locked",
       "VerifyDownload ('i:')"},
      {"DN", &M::SerialNumber, "DN: value = serial; DN text: plain, locked", "download"},
      {"DT", &M::IntegerMatrixDownload,
       "DT: echo, ACK; then the tool frame byte (echoed) and 140 bytes of 16-bit entries and "
       "transform words, each echoed and acknowledged by the host; nl '>' after the last ACK; "
       "locked",
       "DownloadCalibration (SendLine to ACK, SendByteEchoed, AckByte: nothing after an ACK)"},
      {"DF", &M::FloatMatrixDownload,
       "DF: as DT with single-precision entries (268 bytes); 6.0 on; locked",
       "DownloadCalibration with controllerVersionFlag 1"},
      {"DU", &M::PartType, "DU: value = part type; DUtext: plain, locked", "Download16BitMatrix"},
      {"DV", &M::ValidAxes, "DV: value = hex mask; DVhex: plain, locked", "download"},
      {"DP", &M::AnalogRange, "dp: value of lines 'i: range'; dpi,range: plain, locked",
       "download"},
      // Microcode.
      {"FU", &M::UpdateCommand,
       "FU: 'Erase the microcode and start the update (Y/N)?'; then the answer line; locked",
       "UpdateMicrocode (reads to '?', sends Y CR, reads what waits after 0.6 s)"},
  };
  return table;
}

// The common body of the on/off commands. The caller passes the setting by reference, so it is
// changed in place, and the label that starts the query's answer. Only a single "0" or "1" is
// taken; "01" or "on" is refused and leaves the setting alone.
Reply ModelCore::OnOffSetting(std::string_view args, bool& setting, std::string_view label) {
  std::string_view a = Trim(args);
  if (a.empty()) return {Value(std::string(label) + (setting ? " enabled" : " disabled"))};
  if (a == "0" || a == "1") {
    setting = a == "1";
    return {Ok()};
  }
  return Refuse(code::kBadArgument, kBadArgument);
}

// One letter changes one of three independent settings: encoding (A, B), checksum (E, U) or data
// type (H, D, R). "CDB" followed by "CDH" therefore leaves records binary and of type H. All three
// lie outside the run-time memory, so "RS" and "RL" do not touch them.
Reply ModelCore::DataFormat(std::string_view args) {
  std::string_view a = Trim(args);
  // Exactly one letter per line: neither a bare "CD" nor "CDAB" passes.
  if (a.size() != 1) return Refuse(code::kBadArgument, kBadArgument);
  switch (std::toupper(static_cast<unsigned char>(a[0]))) {
    case 'A':
      state.binary = false;
      break;
    case 'B':
      state.binary = true;
      break;
    case 'E':
      state.checksum = true;
      break;
    case 'U':
      state.checksum = false;
      break;
    case 'H':
      state.dataType = 0;
      break;
    case 'D':
      state.dataType = 1;
      break;
    case 'R':
      state.dataType = 2;
      break;
    default:
      return Refuse(code::kBadArgument, kBadArgument);
  }
  return {Ok()};
}

// Here an empty argument is a write of mask 0, not a query as in most other settings, so this
// command has no form that reads the mask back.
Reply ModelCore::AxisMask(std::string_view args) {
  std::string_view a = Trim(args);
  if (a.empty()) {
    state.axisMask = 0;
    return {Ok()};
  }
  auto mask = ParseHex(a);
  // Checked before the cast to eight bits, which would otherwise quietly turn 100 hex into 0.
  if (!mask || *mask > 0xFF) return Refuse(code::kBadArgument, kBadArgument);
  state.axisMask = static_cast<std::uint8_t>(*mask);
  return {Ok()};
}

Reply ModelCore::AnalogOutput(std::string_view args) {
  return OnOffSetting(args, state.run.analogOutput, "Analog output");
}

Reply ModelCore::FastLevel(std::string_view args) {
  std::string_view a = Trim(args);
  if (a.empty()) {
    int level = state.run.fastLevel;
    // Level 0 is told in words, the others as a digit: "Fast mode 2". The reader picks the single
    // character at offset 10, so the wording and its blanks must keep their length.
    return {Value(level == 0 ? "Fast mode disabled" : "Fast mode " + std::to_string(level))};
  }
  auto level = ParseInt(a);
  // The upper limit of 3 also keeps the level to the one digit that reader takes.
  if (!level || *level < 0 || *level > 3) return Refuse(code::kBadArgument, kBadArgument);
  state.run.fastLevel = static_cast<std::int32_t>(*level);
  return {Ok()};
}

// The setting is stored before Ok() builds the reply, so the answer to "CL0" already ends its
// lines without line feeds.
Reply ModelCore::LineFeeds(std::string_view args) {
  return OnOffSetting(args, state.run.lineFeeds, "Line feeds");
}

Reply ModelCore::TempComp(std::string_view args) {
  return OnOffSetting(args, state.run.tempComp, "Temperature compensation");
}

Reply ModelCore::PeakCollection(std::string_view args) {
  // Runs before the setting can change, so the update still works under the old one. The same call
  // precedes the answer in QueryPeaks.
  UpdatePeaks(now_);
  return OnOffSetting(args, state.run.collectPeaks, "Peak collection");
}

// Compares the setting before and after the shared handler, so the flag is raised only when
// monitoring goes from off to on. A query, a refusal or "SM1" while already on leaves it alone.
Reply ModelCore::Monitoring(std::string_view args) {
  bool was = state.run.monitoring;
  Reply reply = OnOffSetting(args, state.run.monitoring, "Sensor monitoring");
  if (!was && state.run.monitoring) floodStartPending_ = true;
  return reply;
}

Reply ModelCore::SampleFrequency(std::string_view args) {
  std::string_view a = Trim(args);
  if (a.empty()) {
    std::int32_t v = state.run.sampleFrequency;
    // The binary form is two bytes and a space, which separates the value from the carriage return
    // after it.
    return {Value(state.binary ? Binary16(v) + " " : std::to_string(v))};
  }
  auto v = ParseInt(a);
  // Only text that is no number is refused. A number out of range is pulled to the nearest limit:
  // 0 gives 1 and 20000 gives 10000, and the query then shows the number in use.
  if (!v) return Refuse(code::kBadArgument, kBadArgument);
  // The controller runs at the nearest rate it can: 1 to 10000 samples a second.
  state.run.sampleFrequency = static_cast<std::int32_t>(std::clamp(*v, 1L, 10000L));
  return {Ok()};
}

Reply ModelCore::Averaging(std::string_view args) {
  std::string_view a = Trim(args);
  if (a.empty()) {
    std::int32_t v = state.run.averaging;
    // Zero is told as "off" and has no '='; the reader looks for that word first and otherwise
    // takes what follows the '='.
    if (v == 0) return {Value("Averaging off")};
    // In binary no blank follows the '=', because the reader takes the bytes right after it as the
    // value.
    return {Value(state.binary ? "Averaging =" + Binary16(v) + " "
                               : "Averaging = " + std::to_string(v))};
  }
  auto v = ParseInt(a);
  if (!v || *v < 0 || *v > 255) return Refuse(code::kBadArgument, kBadArgument);
  state.run.averaging = static_cast<std::int32_t>(*v);
  return {Ok()};
}

Reply ModelCore::FilterClock(std::string_view args) {
  std::string_view a = Trim(args);
  if (a.empty()) {
    // Zero is shown as a plain number here, without a word of its own as in Averaging.
    std::int32_t v = state.run.filterClock;
    return {Value(state.binary ? Binary16(v) + " " : std::to_string(v))};
  }
  auto v = ParseInt(a);
  if (!v || *v < 0 || *v > 255) return Refuse(code::kBadArgument, kBadArgument);
  state.run.filterClock = static_cast<std::int32_t>(*v);
  return {Ok()};
}

// Shows or sets one of the ten macros. A comma makes the line a write: "3" shows macro 3, while
// 3,"CDB;SM1" stores two commands in it.
Reply ModelCore::ZipMacro(std::string_view args) {
  std::string_view a = Trim(args);
  auto comma = a.find(',');
  std::string_view number = Trim(a.substr(0, comma));
  long index = 0;
  // A missing number means macro 0, the start-up buffer, for the query and for the write alike.
  if (!number.empty()) {
    auto n = ParseInt(number);
    if (!n || *n < 0 || *n > 9) return Refuse(code::kBadArgument, kBadArgument);
    index = *n;
  }
  std::string& macro = state.run.zipMacros[static_cast<std::size_t>(index)];
  if (comma == std::string_view::npos) {
    // The reader drops one ';' from the end, so one is added here to keep the macro's own text
    // whole. An empty macro gets none.
    return {Value(macro.empty() ? std::string() : macro + ";")};
  }
  std::string_view text = Trim(a.substr(comma + 1));
  // The length test comes first for two reasons: front() and back() need a character, and a lone
  // quote would pass as both the opening and the closing one, making the length below wrap around.
  if (text.size() < 2 || text.front() != '"' || text.back() != '"') {
    return Refuse(code::kBadArgument, kBadArgument);
  }
  // Only the outer quotes go. Commas inside stay, since the line was split at its first comma
  // alone, and an empty pair of quotes clears the macro.
  macro = std::string(text.substr(1, text.size() - 2));
  return {Ok()};
}

Reply ModelCore::MonitorDefinitions(std::string_view args) {
  std::string_view a = Trim(args);
  if (a == "*") {
    // Nothing is erased yet. The mode makes the host's next line an answer to the question instead
    // of a command.
    mode_ = Mode::Confirm;
    // Starts the answer empty, so that nothing left from an earlier question can become part of
    // it.
    confirmLine_.clear();
    // Sent bare, without the ACK and prompt that Value() and Ok() add, because the host reads up
    // to the '?' and then answers.
    return {"Erase all monitor conditions (Y/N)?"};
  }
  if (!a.empty()) return Refuse(code::kBadArgument, kBadArgument);
  const auto& conditions = state.run.conditions;
  if (conditions.empty()) return {Value("No monitor conditions")};
  std::string list;
  for (std::size_t i = 0; i < conditions.size(); ++i) {
    if (i > 0) list += Nl();
    list += std::to_string(i) + ": " + conditions[i].text;
  }
  return {Value(list)};
}

Reply ModelCore::Bias(std::string_view args) {
  if (!Trim(args).empty()) return Refuse(code::kBadArgument, kBadArgument);
  // Checked before the load is read, so a refusal leaves the stack as it was. The stack holds at
  // most eight entries.
  if (state.biases.size() >= 8) return Refuse(code::kBiasStackFull, "Bias stack full");
  auto c = UnbiasedCountsAt(now_);
  std::array<std::int32_t, 6> bias{};
  // Rounds to the nearest count instead of cutting: -2.7 becomes -3, where a plain cast would give
  // -2.
  for (int a = 0; a < 6; ++a) bias[a] = static_cast<std::int32_t>(std::nearbyint(c[a]));
  state.biases.push_back(bias);
  return {Ok()};
}

Reply ModelCore::UnBias(std::string_view args) {
  if (!Trim(args).empty()) return Refuse(code::kBadArgument, kBadArgument);
  // With nothing stacked the command still succeeds and does nothing, so a host may send it
  // without knowing how many biases there are.
  if (!state.biases.empty()) state.biases.pop_back();
  return {Ok()};
}

Reply ModelCore::DeleteBiases(std::string_view args) {
  if (!Trim(args).empty()) return Refuse(code::kBadArgument, kBadArgument);
  state.biases.clear();
  return {Ok()};
}

Reply ModelCore::QueryPeaks(std::string_view args) {
  if (!Trim(args).empty()) return Refuse(code::kBadArgument, kBadArgument);
  // Brings the peaks up to the present moment first, so the answer does not depend on when they
  // were last updated.
  UpdatePeaks(now_);
  auto list = [&](const std::array<std::int32_t, 6>& values) {
    std::string out;
    for (std::int32_t v : values) {
      // Until there are valid peaks, six zeros are sent, which keeps the layout the same for the
      // reader. The clamp is needed because a binary value has two bytes: a peak of 40000 is shown
      // as 32767.
      std::int32_t x = state.peaksValid ? std::clamp(v, -32768, 32767) : 0;
      // The comma follows every value, the sixth included, so a binary value is never directly
      // before a carriage return.
      out += (state.binary ? Binary16(x) : std::to_string(x)) + ",";
    }
    return out;
  };
  return {Value("Min," + list(state.peakMin) + Nl() + "Max," + list(state.peakMax))};
}

Reply ModelCore::ClearPeaks(std::string_view args) {
  if (!Trim(args).empty()) return Refuse(code::kBadArgument, kBadArgument);
  // The old numbers stay in the arrays; the flag alone makes QueryPeaks show zeros instead of
  // them.
  state.peaksValid = false;
  // Moves the starting point of the next update to now, so that the time before the clearing does
  // not count again.
  lastPeakAt_ = now_;
  return {Ok()};
}

Reply ModelCore::QueryStream(std::string_view args) {
  if (!Trim(args).empty()) return Refuse(code::kBadArgument, kBadArgument);
  // Only asks for the stream to start; state.streaming is not set here, so the acknowledgement
  // below can go out ahead of the first record.
  streamStartPending_ = true;
  // Binary records follow the carriage return directly: a line feed would shift every record.
  return {std::string(1, wire::kAck) + (state.binary ? std::string("\r") : Nl())};
}

Reply ModelCore::QueryRecord(std::string_view args) {
  if (!Trim(args).empty()) return Refuse(code::kBadArgument, kBadArgument);
  // Ends the stream before the record is made, so the reply is a single record. A line with
  // arguments is refused above and leaves the streaming flag as it is.
  state.streaming = false;
  return {RecordForCommand(now_)};
}

// Without arguments this describes the active frame, with a number it selects another one. The
// text and binary forms differ in how they write the frame number and the six values, but share
// the serial at the end.
Reply ModelCore::ToolFrameCommand(std::string_view args) {
  std::string_view a = Trim(args);
  if (a.empty()) {
    const ToolFrame& frame = ActiveFrame();
    std::string text;
    if (state.binary) {
      // The number goes out as a raw byte from 0 to 9, not as a digit; the host finds it as the
      // character before the ')'.
      text.push_back(static_cast<char>(state.run.activeFrame));
      text += ") " + frame.name + ",";
      // Each value is followed by its comma, so the sixth already has the one that stands before
      // the serial.
      for (std::int16_t v : frame.transform) text += Binary16(v) + ",";
    } else {
      text = std::to_string(state.run.activeFrame) + ") " + frame.name;
      // Here the separator comes before each value, so the sixth is left without a comma; it is
      // added below unless the line is to end with the number.
      for (std::int16_t v : frame.transform) text += ", " + std::to_string(v);
      // Some controllers end the line with the sixth number and tell the serial on a line of
      // its own; the readers take both.
      if (options.frameLineEndsWithValue) {
        text += Nl() + "SN " + frame.calibration.serial;
        return {Value(text)};
      }
      text += ",";
    }
    text += " SN " + frame.calibration.serial;
    return {Value(text)};
  }
  auto n = ParseInt(a);
  if (!n || *n < 0 || *n >= kFrameCount) return Refuse(code::kBadArgument, kBadArgument);
  // Keeps the active frame from becoming a blank slot, whose empty calibration the other handlers
  // would then read and change.
  if (!state.run.frames[static_cast<std::size_t>(*n)].defined) {
    return Refuse(code::kNoSuchFrame, "Tool frame not defined");
  }
  state.run.activeFrame = static_cast<std::int32_t>(*n);
  return {Ok()};
}

Reply ModelCore::DeleteFrame(std::string_view args) {
  auto n = ParseInt(args);
  if (!n || *n < 0 || *n >= kFrameCount) return Refuse(code::kBadArgument, kBadArgument);
  // Frame 0 has to stay, because it is the one that becomes active when the active frame is
  // deleted.
  if (*n == 0) return Refuse(code::kBadArgument, "The base frame cannot be deleted");
  ToolFrame& frame = state.run.frames[static_cast<std::size_t>(*n)];
  if (!frame.defined) return Refuse(code::kNoSuchFrame, "Tool frame not defined");
  // Clears the definition, name, transform and calibration in one go. A fresh ToolFrame has a
  // record of zeros, so the record is filled with FF separately afterwards.
  frame = ToolFrame{};
  frame.calInfo.fill(0xFF);
  // Without this the active number would keep pointing at the frame just cleared.
  if (state.run.activeFrame == *n) state.run.activeFrame = 0;
  return {Ok()};
}

Reply ModelCore::CreateFrame(std::string_view args) {
  std::vector<std::string_view> items;
  std::string_view rest = args;
  // Splits at each comma and keeps empty items, so a left-out value still takes its place and is
  // refused later instead of shifting the ones after it.
  for (;;) {
    auto comma = rest.find(',');
    items.push_back(Trim(rest.substr(0, comma)));
    if (comma == std::string_view::npos) break;
    rest = rest.substr(comma + 1);
  }
  // Index, name and six transform values: "3,TOOL,0,0,100,0,0,900" has the eight items.
  if (items.size() != 8) return Refuse(code::kBadArgument, kBadArgument);
  auto index = ParseInt(items[0]);
  // The index starts at 1, so the base frame cannot be replaced this way.
  if (!index || *index < 1 || *index >= kFrameCount || !ValidFrameName(items[1])) {
    return Refuse(code::kBadArgument, kBadArgument);
  }
  std::array<std::int16_t, 6> transform{};
  // The values are gathered in a local array, so a bad one refuses the line before any frame has
  // changed.
  for (std::size_t i = 0; i < 6; ++i) {
    auto v = ParseInt(items[i + 2]);
    if (!v || *v < -32768 || *v > 32767) return Refuse(code::kBadArgument, kBadArgument);
    transform[i] = static_cast<std::int16_t>(*v);
  }
  const ToolFrame& active = ActiveFrame();
  // The new frame is put together completely before it is stored, because the target may be the
  // active frame itself, whose calibration is still being copied from. A frame already defined at
  // that index is replaced, and the active frame number does not change.
  ToolFrame frame;
  frame.defined = true;
  frame.name = std::string(items[1]);
  frame.transform = transform;
  frame.calibration = active.calibration;
  frame.calInfo = active.calInfo;
  state.run.frames[static_cast<std::size_t>(*index)] = frame;
  return {Ok()};
}

Reply ModelCore::SaveMemory(std::string_view args) {
  if (!Trim(args).empty()) return Refuse(code::kBadArgument, kBadArgument);
  // The corruption mark belongs to the permanent memory: it is set aside and put back, so saving
  // neither clears it nor takes over the one in the run-time copy.
  bool corrupt = state.permanent.nvramCorrupt;
  state.permanent = state.run;
  state.permanent.nvramCorrupt = corrupt;
  // Writing the non-volatile memory takes a while.
  return {Ok(), options.storeSeconds};
}

Reply ModelCore::LoadMemory(std::string_view args) {
  if (!Trim(args).empty()) return Refuse(code::kBadArgument, kBadArgument);
  // Replaces the whole run-time memory, so unsaved changes to settings, frames and macros are
  // lost, and the active frame goes back to the saved one. The data format, the bias stack and the
  // peaks lie outside it and stay. The reply is built afterwards and follows the loaded line feed
  // setting.
  state.run = state.permanent;
  return {Ok(), 0.05};
}

}  // namespace brellix::sim
