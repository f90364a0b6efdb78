// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// Single data records: the Ctrl-T request, both record forms, and the accessors of the last
// record.
#include <algorithm>

#include "automation/Error.h"
#include "brellix/WireBytes.h"
#include "data/RecordShape.h"
#include "link/ControllerImpl.h"
#include "link/Errors.h"
#include "link/NextField.h"
#include "link/ReadLimits.h"
#include "link/ReplyText.h"
#include "link/Wire.h"

namespace brellix {
namespace {

// How long the controller has to start sending an ASCII record after Ctrl-T.
constexpr double kAsciiRecordWait = 0.35;
// The pause before the last request of an ASCII record.
constexpr double kAsciiLastTryPause = 0.01;
// Requests sent for one ASCII record before the controller is declared silent.
constexpr int kAsciiRecordTries = 3;
// How much of what came in the same reads as a binary record is looked at after it: enough for
// a line end and a prompt, or the start of a longer record.
constexpr std::int32_t kLookAfterRecord = 8;
// How long the line feed and prompt after an ASCII record's carriage return may take: a USB
// adapter's next packet, with room to spare.
constexpr double kReplyEndWait = 0.05;
// How much more a refusal takes to show what came instead of the record.
constexpr std::int32_t kShownAfterRefusal = 256;

// Sets a counter back to 0 on every way out of the scope.
class ZeroOnExit {
 public:
  explicit ZeroOnExit(std::int16_t& counter) : counter_(counter) {}
  ~ZeroOnExit() { counter_ = 0; }
  ZeroOnExit(const ZeroOnExit&) = delete;
  ZeroOnExit& operator=(const ZeroOnExit&) = delete;

 private:
  std::int16_t& counter_;
};

// What came in place of a record, with whatever else is already waiting, for the refusal.
std::string ReceivedInstead(SerialPort& port, std::string text) {
  std::int32_t waiting = port.InputCount();
  if (waiting > 0) text += port.Read(std::min(waiting, kShownAfterRefusal));
  return data::DescribeReceived(text);
}

// The silence of a record that came only in part: what did come is worth telling.
automation::Error ShortRecord(std::size_t received, std::size_t expected, const char* unit) {
  automation::Error silence = errors::NotResponding(errors::Silence::kController);
  if (received == 0) return silence;
  return silence.WithDetail("only " + std::to_string(received) + " of the " +
                            std::to_string(expected) + " " + unit +
                            " of a record came within the port's time-out");
}

// A character that ends a reply (a line end, the prompt) and never begins a record.
bool IsReplyEnd(char c) {
  return c == wire::kCr || c == wire::kLf || c == wire::kPrompt;
}

// Whether a binary record's last byte is the sum of the others.
bool SumMatches(std::string_view rec) {
  return wire::ByteSum(rec.substr(0, rec.size() - 1)) == wire::Byte(rec.back());
}

}  // namespace

std::string ControllerImpl::AssumedFormat() const {
  const RecordFormat format = CurrentRecordFormat();
  std::string text = format.Binary() ? "binary" : "ASCII";
  text += ", data type ";
  const std::string_view letter = DataTypeLetter(format.type);
  text += letter.empty() ? std::to_string(ValueOf(format.type)) : std::string(letter);
  if (format.type == DataType::R) {
    std::string names;
    for (int i = 0; i < 6; ++i) {
      if (axisEnabled[i]) names += (names.empty() ? "" : " ") + axisNames[i];
    }
    text += names.empty() ? ", no axes" : ", axes " + names;
    text += format.wide ? ", wide fields" : ", narrow fields";
  }
  if (format.Binary()) text += format.checkSum ? ", with checksum" : ", without checksum";
  return text;
}

void ControllerImpl::RefuseRecord(const std::string& received) const {
  throw errors::RecordShape(AssumedFormat(), generation.known, received);
}

void ControllerImpl::ParseBinaryRecord(const std::string& rec, RecordFormat format) {
  std::array<std::int32_t, 7> fresh{};
  fresh[0] = wire::Byte(rec[0]);
  const std::size_t width = format.BinaryFieldWidth();
  std::size_t at = 1;
  for (int i = 1; i <= 6; ++i) {
    if (!format.Carries(i - 1)) continue;  // disabled axes carry no bytes
    fresh[i] = wire::BytesToLong(std::string_view(rec).substr(at), static_cast<int>(width));
    at += width;
  }
  record = fresh;
}

void ControllerImpl::ParseAsciiRecord(const std::string& rec, bool hexStatus, RecordFormat format) {
  std::string_view rest(rec);
  std::array<std::int32_t, 7> fresh{};
  fresh[0] = wire::NextField(rest, hexStatus);
  for (int i = 1; i <= 6; ++i) {
    if (!format.Carries(i - 1)) continue;
    fresh[i] = wire::NextField(rest, format.HexFields());
  }
  record = fresh;
}

void ControllerImpl::QuickData() {
  EnsurePortOpen();
  try {
    if (dataMode == DataMode::Binary) {
      ReadBinaryRecord();
    } else {
      ReadAsciiRecord();
    }
  } catch (const automation::Error& e) {
    ThrowExplained(e);
  }
}

void ControllerImpl::ReadBinaryRecord() {
  HandlePendingInput();
  const bool learn = !RecordShapeKnown();
  port->WriteByte(wire::kCtrlT);
  const RecordFormat format = CurrentRecordFormat();
  const std::size_t n = format.BinaryLength();
  const std::size_t total = n + (checkSumOn ? 1 : 0);
  std::string rec;
  std::string after;
  if (learn) {
    // A binary record has no end of its own: without a restart its length is learnt, once, as
    // the length after which the line falls quiet, before any value is returned.
    rec = ReadRecordToQuiet(total);
    if (rec.size() > total) {
      after = rec.substr(total);
      rec.resize(total);
    }
  } else {
    // The record, and of what came in the same reads, enough to see what stands after it:
    // judged from bytes the port holds already, without asking the line again.
    const std::int32_t waiting =
        port->WaitForInput(static_cast<std::int32_t>(total), PortTimeOut(), *clock);
    rec = port->Read(std::min(waiting, static_cast<std::int32_t>(total)));
    if (rec.size() == total && checkSumOn && !SumMatches(rec)) throw errors::ChecksumFailed();
    if (waiting > static_cast<std::int32_t>(total)) {
      after = port->Read(std::min(waiting - static_cast<std::int32_t>(total), kLookAfterRecord));
    }
  }
  if (rec.size() < n) throw ShortRecord(rec.size(), n, "bytes");
  // A missing checksum byte is a short record, not a checksum over the record's last byte.
  if (rec.size() < total) throw errors::NotResponding(errors::Silence::kController);
  // Nothing but a line end, a prompt or a report of the controller may follow the record;
  // more of it means records of another length (another generation, more axes, ASCII).
  if (!data::OnlyLineEndsAfter(after) &&
      after.compare(0, errorMarkerShort.size(), errorMarkerShort) != 0) {
    RefuseRecord("more came after the " + std::to_string(rec.size()) +
                 " bytes of a record: received " + ReceivedInstead(*port, rec + after));
  }
  if (checkSumOn && !SumMatches(rec)) throw errors::ChecksumFailed();
  if (learn) learntFormat = format;
  ParseBinaryRecord(rec, format);
  Purge();
}

void ControllerImpl::ReadAsciiRecord() {
  // The attempt count belongs to one record: whatever ends this read, the next starts afresh.
  ZeroOnExit attemptsGuard(recordAttempts);
  for (;;) {
    HandlePendingInput();
    const bool learn = !RecordShapeKnown();
    ++recordAttempts;
    port->WriteByte(wire::kCtrlT);

    const RecordFormat format = CurrentRecordFormat();
    const std::size_t n = format.AsciiLength();
    const data::AsciiLayout layout = data::AsciiLayoutOf(format);
    std::string rec;
    bool whole = true;
    if (learn && n > 0) {
      // Without a restart the record is judged by its line end, whatever line carries it: one
      // byte at a time, in bursts, or whole.
      if (port->WaitForInput(1, kAsciiRecordWait, *clock) <= 0) {
        throw errors::NotResponding(errors::Silence::kController);
      }
      whole = TakeAsciiRecordLine(rec);
    } else {
      // Let the whole record arrive so that one read takes it.
      const std::int32_t waiting =
          port->WaitForInput(static_cast<std::int32_t>(n), kAsciiRecordWait, *clock);
      if (waiting <= 0 && n > 0) throw errors::NotResponding(errors::Silence::kController);
      rec = port->Read(static_cast<std::int32_t>(n));
      // The line end and prompt of the last reply, come after its purge, start no record: the
      // record's own last characters are still on their way.
      std::size_t stale = 0;
      while (stale < rec.size() && IsReplyEnd(rec[stale])) ++stale;
      if (stale > 0) {
        rec.erase(0, stale);
        rec += port->Read(static_cast<std::int32_t>(stale));
      }
      whole = rec.size() >= n;
      // What came in the same reads after the record, where its end must stand.
      if (whole && n > 0 && waiting > static_cast<std::int32_t>(n + stale)) {
        rec +=
            port->Read(std::min(waiting - static_cast<std::int32_t>(n + stale), kLookAfterRecord));
      }
    }
    if (!whole) {
      // A record that ended early, or holds what no record of this format holds, is not one
      // that is still on its way.
      if (data::AsciiShape(rec, layout) == data::Shape::kWrong) {
        RefuseRecord("received " + ReceivedInstead(*port, rec));
      }
      if (recordAttempts >= kAsciiRecordTries) throw ShortRecord(rec.size(), n, "characters");
      if (recordAttempts == kAsciiRecordTries - 1) clock->Pause(kAsciiLastTryPause);
      continue;
    }
    if (n > 0) {
      std::size_t length = 0;
      if (data::AsciiShape(rec, layout, &length) != data::Shape::kWhole) {
        RefuseRecord("received " + ReceivedInstead(*port, rec));
      }
      // The values are those of the record alone, not of its line end and prompt.
      rec.resize(length);
      if (learn) learntFormat = format;
    }
    ParseAsciiRecord(rec, false, format);
    Purge();
    return;
  }
}

bool ControllerImpl::TakeAsciiRecordLine(std::string& rec) {
  // The line end and prompt of an earlier reply, come after its purge, start no record.
  std::int32_t b = port->ReadByte();
  while (b >= 0 && IsReplyEnd(static_cast<char>(b))) b = port->ReadByte();
  if (b < 0) return false;
  rec.push_back(static_cast<char>(b));
  if (b != wire::kCr) {
    const char stop = wire::kCr;
    if (port->ReadThrough(rec, std::string_view(&stop, 1), limits::kShortText) != wire::kCr) {
      return false;
    }
  }
  // The reply goes on with a line feed (while line feeds are on) and ends with the prompt, which
  // come right after the carriage return on every line: taken here, they are not left to begin
  // the next record's read.
  for (int i = 0; i < 2 && rec.back() != wire::kPrompt; ++i) {
    if (port->WaitForInput(1, kReplyEndWait, *clock) <= 0) break;
    const std::int32_t c = port->ReadByte();
    if (c < 0) break;
    rec.push_back(static_cast<char>(c));
    if (c != wire::kLf) break;
  }
  return true;
}

std::int32_t ControllerImpl::Fx(bool readFromController) {
  return SensorDataRecord(1, readFromController);
}
std::int32_t ControllerImpl::Fy(bool readFromController) {
  return SensorDataRecord(2, readFromController);
}
std::int32_t ControllerImpl::Fz(bool readFromController) {
  return SensorDataRecord(3, readFromController);
}
std::int32_t ControllerImpl::Tx(bool readFromController) {
  return SensorDataRecord(4, readFromController);
}
std::int32_t ControllerImpl::Ty(bool readFromController) {
  return SensorDataRecord(5, readFromController);
}
std::int32_t ControllerImpl::Tz(bool readFromController) {
  return SensorDataRecord(6, readFromController);
}

std::int16_t ControllerImpl::G0(bool readFromController) {
  return link::NarrowToInt16(Fx(readFromController));
}
std::int16_t ControllerImpl::G1(bool readFromController) {
  return link::NarrowToInt16(Fy(readFromController));
}
std::int16_t ControllerImpl::G2(bool readFromController) {
  return link::NarrowToInt16(Fz(readFromController));
}
std::int16_t ControllerImpl::G3(bool readFromController) {
  return link::NarrowToInt16(Tx(readFromController));
}
std::int16_t ControllerImpl::G4(bool readFromController) {
  return link::NarrowToInt16(Ty(readFromController));
}
std::int16_t ControllerImpl::G5(bool readFromController) {
  return link::NarrowToInt16(Tz(readFromController));
}

std::int16_t ControllerImpl::QueryErrorCode(bool readFromController) {
  return link::NarrowToInt16(SensorDataRecord(0, readFromController));
}

std::int32_t ControllerImpl::SensorDataRecord(std::int16_t index, bool readFromController) {
  if (readFromController) QuickData();
  if (index < 0 || index > 6)
    throw automation::RuntimeError(automation::runtime::kSubscriptOutOfRange);
  return record[static_cast<std::size_t>(index)];
}

}  // namespace brellix
