// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// Continuous output of data records: "QS" starts it, each ReadStreaming takes the next record
// off the line, "QR" ends it.
#include <algorithm>
#include <charconv>
#include <optional>

#include "brellix/WireBytes.h"
#include "data/RecordShape.h"
#include "link/ControllerImpl.h"
#include "link/Errors.h"
#include "link/ReadLimits.h"
#include "link/Wire.h"

namespace brellix {
namespace {

using limits::kShortText;

bool GoodChecksum(std::string_view rec) {
  return !rec.empty() && wire::ByteSum(rec.substr(0, rec.size() - 1)) == wire::Byte(rec.back());
}

}  // namespace

// Completes an error report met in the stream: single bytes until it ends with the prompt, which
// a controller that left streaming to report always sends, from `text` on (what comes before,
// the code of a binary report, may be any byte, the prompt's among them). A ">" inside the
// report's text ("fz>400") does not end it.
std::size_t ControllerImpl::ReadReportToPrompt(std::string& report, std::size_t text) {
  std::optional<std::size_t> end = ReportEnd(report, text);
  for (std::size_t extra = 0; !end; ++extra) {
    if (extra > kShortText) {
      throw errors::Flooded(errors::Silence::kController, extra, "the prompt that ends its report");
    }
    std::int32_t b = port->ReadByte();
    if (b < 0) throw errors::NotResponding(errors::Silence::kController);
    report.push_back(static_cast<char>(b & 0xFF));
    end = ReportEnd(report, text);
  }
  return *end;
}

namespace {

// The decimal code of a streamed ASCII error report; anything else is a type mismatch.
int ReportCode(std::string_view digits) {
  int value = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) {
    throw automation::RuntimeError(automation::runtime::kTypeMismatch);
  }
  return value;
}

}  // namespace

void ControllerImpl::StartStreaming() {
  // ReadStreaming needs the line-feed setting and cannot ask for it once the stream runs.
  lfEnabled();
  // What waits from before (the rest of a stream the controller kept sending, a report) is not
  // the answer to "QS": a report is raised and the rest dropped, as before a command line. A
  // stream already running is started again as it is.
  if (!streaming) {
    HandlePendingInput();
    // Binary records have no end of their own: a length not yet known is learnt from a single
    // record before the stream starts, where the line falls quiet after it.
    if (dataMode == DataMode::Binary && !RecordShapeKnown()) ReadBinaryRecord();
  }
  streaming = true;
  streamFormat = CurrentRecordFormat();
  streamCarry.clear();
  port->WriteString(std::string("QS") + wire::kCr);
  if (port->Read(5).size() < 5) {
    ThrowExplained(errors::NotResponding(errors::Silence::kController));
  }
}

std::string ControllerImpl::ReadStreaming() {
  if (!streaming) throw errors::StreamingNotStarted();
  try {
    return streamFormat.Binary() ? ReadBinaryStreamRecord(streamFormat)
                                 : ReadAsciiStreamRecord(streamFormat);
  } catch (const automation::Error& e) {
    ThrowExplained(e);
  }
}

std::string ControllerImpl::ReadAsciiStreamRecord(RecordFormat format) {
  const char terminator = lfEnabledValue.value ? wire::kLf : wire::kCr;
  const std::size_t n = format.AsciiStreamLineLength(lfEnabledValue.value);
  const data::AsciiLayout layout = data::AsciiLayoutOf(format);
  std::size_t searched = 0;
  // The last line of another shape, while no record has come after it.
  std::string wrong;
  std::string line = ReadAsciiStreamLine(terminator, n);
  for (;;) {
    if (line.compare(0, errorMarkerLong.size(), errorMarkerLong) == 0) {
      const std::size_t end = ReadReportToPrompt(line, 0);
      // The controller has left streaming to report.
      streaming = false;
      std::string report = line.substr(0, end + 1);
      int code = ReportCode(std::string_view(line).substr(2, 3));
      throw errors::ControllerReport(code, report);
    }
    if (line.size() == n && data::AsciiShape(line, layout) == data::Shape::kWhole) break;
    // A line of another shape is dropped: a record cut by the start of the stream, the line
    // end of the start's answer, a line hit by noise. Two in a row are no accident: the
    // controller sends another format, and its lines are not read as values.
    if (!data::IsLineEnd(line)) {
      if (!wrong.empty()) {
        RefuseRecord("lines of " + std::to_string(n) + " characters were expected; received " +
                     data::DescribeReceived(wrong) + ", then " + data::DescribeReceived(line));
      }
      wrong = line;
    }
    searched += line.size();
    if (searched > kShortText) {
      throw errors::Flooded(errors::Silence::kController, searched, "a record");
    }
    line = ReadAsciiStreamLine(terminator, n);
  }
  ParseAsciiRecord(line, format.HexFields(), format);
  return line;
}

std::string ControllerImpl::ReadAsciiStreamLine(char terminator, std::size_t expected) {
  std::string line;
  // One allocation for a line of the record's length, not one for each time it grows.
  line.reserve(expected);
  // The characters after which the line may be complete; the port hands over those before
  // them in one go.
  const char stops[] = {terminator, wire::kPrompt};
  for (;;) {
    if (line.size() > kShortText) {
      // No line of any data format is this long.
      RefuseRecord("received a line of more than " + std::to_string(kShortText) +
                   " characters without its line end: \"" + data::ShowReceived(line) + "\"");
    }
    std::int32_t c =
        port->ReadThrough(line, std::string_view(stops, 2), kShortText + 1 - line.size());
    if (c < 0) throw errors::NotResponding(errors::Silence::kController);
    if (line.back() == terminator) return line;
    // An error report is complete at its prompt, whether or not a line end follows it.
    if (line.back() == wire::kPrompt &&
        line.compare(0, errorMarkerLong.size(), errorMarkerLong) == 0) {
      return line;
    }
  }
}

std::string ControllerImpl::TakeStreamBytes(std::size_t count) {
  if (streamCarry.empty()) return port->Read(static_cast<std::int32_t>(count));
  std::string bytes = streamCarry.substr(0, count);
  streamCarry.erase(0, bytes.size());
  if (bytes.size() < count) bytes += port->Read(static_cast<std::int32_t>(count - bytes.size()));
  return bytes;
}

std::string ControllerImpl::ReadBinaryStreamRecord(RecordFormat format) {
  const std::size_t n = format.BinaryLength() + (format.checkSum ? 1 : 0);
  std::string rec = TakeStreamBytes(n);
  if (rec.size() < n) throw errors::NotResponding(errors::Silence::kController);

  if (rec.compare(0, errorMarkerShort.size(), errorMarkerShort) == 0) {
    // NAK, "E" and a 16-bit code; a short record may hold fewer.
    std::string report = rec;
    while (report.size() < 4) {
      std::int32_t b = port->ReadByte();
      if (b < 0) throw errors::NotResponding(errors::Silence::kController);
      report.push_back(static_cast<char>(b & 0xFF));
    }
    const int code = wire::Byte(report[3]);
    if (code >= 100 && code <= 150) {
      // NAK, "E" and the two bytes of the code come before the report's text and its prompt.
      constexpr std::size_t kText = 4;
      const std::size_t end = ReadReportToPrompt(report, kText);
      streaming = false;
      report.erase(end + 1);
      throw errors::ControllerReport(code, "E" + std::to_string(code) + report.substr(kText));
    }
    // Only a record that happens to begin like a report: what was read beyond it is the
    // start of the next record.
    streamCarry.insert(0, report.substr(n));
  }

  if (checkSumOn && !GoodChecksum(rec)) {
    // Out of step with the records: slide one byte at a time until three records in a row
    // add up, and take the record after them once it adds up too.
    std::string buf = rec.substr(1);
    int good = 0;
    std::size_t searched = 0;
    for (;;) {
      std::string more = TakeStreamBytes(n - buf.size());
      searched += more.size();
      buf += more;
      if (buf.size() < n) throw errors::NotResponding(errors::Silence::kReply);
      if (!GoodChecksum(buf)) {
        // Checksums that never add up, however the bytes are cut into records, belong to
        // records of another length.
        if (searched > kShortText) {
          RefuseRecord("no three records of " + std::to_string(n) +
                       " bytes in a row added up in the " + std::to_string(searched) +
                       " bytes searched");
        }
        buf.erase(0, 1);
        good = 0;
      } else if (good == 3) {
        break;
      } else {
        ++good;
        buf.clear();
      }
    }
    rec = buf;
  }

  ParseBinaryRecord(rec, format);
  return rec;
}

}  // namespace brellix
