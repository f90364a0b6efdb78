// Single data records: the Ctrl-T request, both record forms, and the accessors of the last
// record.
#include <algorithm>

#include "automation/Error.h"
#include "brellix/WireBytes.h"
#include "config/ReplyText.h"
#include "data/RecordShape.h"
#include "link/ControllerImpl.h"
#include "link/Errors.h"
#include "link/NextField.h"
#include "link/Wire.h"

namespace brellix {
namespace {

// How long the controller has to start sending an ASCII record after Ctrl-T.
constexpr double kAsciiRecordWait = 0.35;
// The pause before the last request of an ASCII record.
constexpr double kAsciiLastTryPause = 0.01;
// Requests sent for one ASCII record before the controller is declared silent.
constexpr int kAsciiRecordTries = 3;
// How much of what waits after a record is looked at: enough for its line end and prompt.
constexpr std::int32_t kLookAfterRecord = 8;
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

}  // namespace

std::size_t ControllerImpl::BinaryRecordLength() const {
  if (dataType != 2) return 13;
  const std::size_t width = controllerVersionFlag != 0 ? 3 : 2;
  return width * static_cast<std::size_t>(std::max<std::int16_t>(enabledAxisCount, 0)) + 1;
}

std::size_t ControllerImpl::AsciiRecordLength() const {
  const auto axes = static_cast<std::size_t>(std::max<std::int16_t>(enabledAxisCount, 0));
  switch (dataType) {
    case 0:
      return 32;
    case 1:
      return 45;
    case 2:
      return (controllerVersionFlag == 1 ? 9 : 7) * axes + 1;
    default:
      return 0;
  }
}

std::string ControllerImpl::AssumedFormat() const {
  static constexpr const char* kTypeNames[] = {"H", "D", "R"};
  std::string text = dataMode != 0 ? "binary" : "ASCII";
  text += ", data type ";
  text += dataType >= 0 && dataType <= 2 ? kTypeNames[dataType] : std::to_string(dataType);
  if (dataType == 2) {
    std::string names;
    for (int i = 0; i < 6; ++i) {
      if (axisEnabled[i]) names += (names.empty() ? "" : " ") + axisNames[i];
    }
    text += names.empty() ? ", no axes" : ", axes " + names;
    text += controllerVersionFlag != 0 ? ", wide fields" : ", narrow fields";
  }
  if (dataMode != 0) text += checkSumOn ? ", with checksum" : ", without checksum";
  return text;
}

void ControllerImpl::RefuseRecord(const std::string& received) const {
  throw errors::RecordShape(AssumedFormat(), generationKnown, received);
}

std::string ControllerImpl::WaitingAfterRecord() {
  std::int32_t waiting = port->InputCount();
  return waiting > 0 ? port->Read(std::min(waiting, kLookAfterRecord)) : std::string();
}

void ControllerImpl::ParseBinaryRecord(const std::string& rec) {
  std::array<std::int32_t, 7> fresh{};
  fresh[0] = wire::Byte(rec[0]);
  const int width = (controllerVersionFlag != 0 && dataType == 2) ? 3 : 2;
  std::size_t at = 1;
  for (int i = 1; i <= 6; ++i) {
    if (dataType == 2 && !axisEnabled[i - 1]) continue;  // disabled axes carry no bytes
    fresh[i] = wire::BytesToLong(std::string_view(rec).substr(at), width);
    at += width;
  }
  record = fresh;
}

void ControllerImpl::ParseAsciiRecord(const std::string& rec, bool hexStatus) {
  std::string_view rest(rec);
  std::array<std::int32_t, 7> fresh{};
  fresh[0] = wire::NextField(rest, hexStatus);
  for (int i = 1; i <= 6; ++i) {
    if (dataType == 2 && !axisEnabled[i - 1]) continue;
    fresh[i] = wire::NextField(rest, dataType == 0);
  }
  record = fresh;
}

void ControllerImpl::QuickData() {
  EnsurePortOpen();
  try {
    if (dataMode != 0) {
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
  port->WriteByte(wire::kCtrlT);
  const std::size_t n = BinaryRecordLength();
  std::string rec = port->Read(static_cast<std::int32_t>(n));
  if (rec.size() < n) throw ShortRecord(rec.size(), n, "bytes");
  if (checkSumOn) {
    // A missing checksum byte is a short record, not a checksum over the record's last byte.
    std::string sum = port->Read(1);
    if (sum.empty()) throw errors::NotResponding(errors::Silence::kController);
    if (wire::ByteSum(rec) != wire::Byte(sum[0])) throw errors::ChecksumFailed();
    rec += sum;
  }
  // Nothing but a line end, a prompt or a report of the controller may follow the record;
  // more of it means records of another length (another generation, more axes, ASCII).
  std::string after = WaitingAfterRecord();
  if (!data::OnlyLineEndsAfter(after) &&
      after.compare(0, errorMarkerShort.size(), errorMarkerShort) != 0) {
    RefuseRecord("more came after the " + std::to_string(rec.size()) +
                 " bytes of a record: received " + ReceivedInstead(*port, rec + after));
  }
  ParseBinaryRecord(rec);
  Purge();
}

void ControllerImpl::ReadAsciiRecord() {
  // The attempt count belongs to one record: whatever ends this read, the next starts afresh.
  ZeroOnExit attemptsGuard(recordAttempts);
  for (;;) {
    HandlePendingInput();
    ++recordAttempts;
    port->WriteByte(wire::kCtrlT);

    // Let the whole record arrive so that one read takes it.
    const std::size_t n = AsciiRecordLength();
    const std::int32_t waiting =
        port->WaitForInput(static_cast<std::int32_t>(n), kAsciiRecordWait, *clock);
    if (waiting <= 0 && n > 0) throw errors::NotResponding(errors::Silence::kController);

    std::string rec = port->Read(static_cast<std::int32_t>(n));
    const data::AsciiLayout layout = data::AsciiLayoutOf(
        dataType, static_cast<std::size_t>(std::max<std::int16_t>(enabledAxisCount, 0)),
        controllerVersionFlag == 1);
    if (rec.size() < n) {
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
      // The record must end where the format says: a longer one is still arriving.
      std::string after = WaitingAfterRecord();
      if (after.empty() && dataType == 2 && !generationKnown) {
        // The field width is assumed: a record of wider fields can hold commas where a
        // narrow one does (one axis, say) and so only its end tells the two apart.
        after = port->Read(1);
      }
      rec += after;
      std::size_t length = 0;
      if (data::AsciiShape(rec, layout, &length) != data::Shape::kWhole) {
        RefuseRecord("received " + ReceivedInstead(*port, rec));
      }
      // The values are those of the record alone, not of what may follow its prompt.
      rec.resize(length);
    }
    ParseAsciiRecord(rec, false);
    Purge();
    return;
  }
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
  return config::NarrowToInt16(Fx(readFromController));
}
std::int16_t ControllerImpl::G1(bool readFromController) {
  return config::NarrowToInt16(Fy(readFromController));
}
std::int16_t ControllerImpl::G2(bool readFromController) {
  return config::NarrowToInt16(Fz(readFromController));
}
std::int16_t ControllerImpl::G3(bool readFromController) {
  return config::NarrowToInt16(Tx(readFromController));
}
std::int16_t ControllerImpl::G4(bool readFromController) {
  return config::NarrowToInt16(Ty(readFromController));
}
std::int16_t ControllerImpl::G5(bool readFromController) {
  return config::NarrowToInt16(Tz(readFromController));
}

std::int16_t ControllerImpl::QueryErrorCode(bool readFromController) {
  return config::NarrowToInt16(SensorDataRecord(0, readFromController));
}

std::int32_t ControllerImpl::SensorDataRecord(std::int16_t index, bool readFromController) {
  if (readFromController) QuickData();
  if (index < 0 || index > 6)
    throw automation::RuntimeError(automation::runtime::kSubscriptOutOfRange);
  return record[static_cast<std::size_t>(index)];
}

}  // namespace brellix
