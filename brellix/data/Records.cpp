// Single data records: the Ctrl-T request, both record forms, and the accessors of the last
// record.
#include <algorithm>

#include "automation/Error.h"
#include "brellix/Controller.h"
#include "brellix/WireBytes.h"
#include "config/ReplyText.h"
#include "data/NextField.h"
#include "link/Errors.h"
#include "link/Wire.h"

namespace brellix {
namespace {

// How long the controller has to start sending an ASCII record after Ctrl-T.
constexpr double kAsciiRecordWait = 0.35;
// How often the buffered input is looked at while an ASCII record comes in.
constexpr double kAsciiPollInterval = 0.001;
// What is left of a wait that has, for all purposes, run out.
constexpr double kClockResolution = 1e-9;
// The pause before the last request of an ASCII record.
constexpr double kAsciiLastTryPause = 0.01;
// Requests sent for one ASCII record before the controller is declared silent.
constexpr int kAsciiRecordTries = 3;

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

}  // namespace

std::size_t Controller::BinaryRecordLength() const {
  if (dataType != 2) return 13;
  const std::size_t width = controllerVersionFlag != 0 ? 3 : 2;
  return width * static_cast<std::size_t>(std::max<std::int16_t>(enabledAxisCount, 0)) + 1;
}

std::size_t Controller::AsciiRecordLength() const {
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

void Controller::ParseBinaryRecord(const std::string& rec) {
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

void Controller::ParseAsciiRecord(const std::string& rec, bool hexStatus) {
  std::string_view rest(rec);
  std::array<std::int32_t, 7> fresh{};
  fresh[0] = data::NextField(rest, hexStatus);
  for (int i = 1; i <= 6; ++i) {
    if (dataType == 2 && !axisEnabled[i - 1]) continue;
    fresh[i] = data::NextField(rest, dataType == 0);
  }
  record = fresh;
}

void Controller::QuickData() {
  EnsurePortOpen();
  if (dataMode != 0) {
    ReadBinaryRecord();
  } else {
    ReadAsciiRecord();
  }
}

void Controller::ReadBinaryRecord() {
  HandlePendingInput();
  port->WriteByte(wire::kCtrlT);
  const std::size_t n = BinaryRecordLength();
  std::string rec = port->Read(static_cast<std::int32_t>(n));
  if (rec.size() < n) throw errors::NotResponding(errors::Silence::kController);
  if (checkSumOn) {
    // A missing checksum byte is a short record, not a checksum over the record's last byte.
    std::string sum = port->Read(1);
    if (sum.empty()) throw errors::NotResponding(errors::Silence::kController);
    if (wire::ByteSum(rec) != wire::Byte(sum[0])) throw errors::ChecksumFailed();
  }
  ParseBinaryRecord(rec);
  Purge();
}

void Controller::ReadAsciiRecord() {
  // The attempt count belongs to one record: whatever ends this read, the next starts afresh.
  ZeroOnExit attemptsGuard(recordAttempts);
  for (;;) {
    HandlePendingInput();
    ++recordAttempts;
    port->WriteByte(wire::kCtrlT);

    // Let the whole record arrive so that one read takes it.
    const std::size_t n = AsciiRecordLength();
    const double deadline = clock->Now() + kAsciiRecordWait;
    auto waiting = static_cast<std::size_t>(std::max(port->InputCount(), 0));
    while (waiting < n) {
      double left = deadline - clock->Now();
      if (left <= kClockResolution) break;
      clock->Pause(std::min(left, kAsciiPollInterval));
      waiting = static_cast<std::size_t>(std::max(port->InputCount(), 0));
    }
    if (waiting == 0 && n > 0) throw errors::NotResponding(errors::Silence::kController);

    std::string rec = port->Read(static_cast<std::int32_t>(n));
    if (rec.size() < n) {
      if (recordAttempts >= kAsciiRecordTries) {
        throw errors::NotResponding(errors::Silence::kController);
      }
      if (recordAttempts == kAsciiRecordTries - 1) clock->Pause(kAsciiLastTryPause);
      continue;
    }
    ParseAsciiRecord(rec, false);
    Purge();
    return;
  }
}

std::int32_t Controller::Fx(bool readFromController) {
  return SensorDataRecord(1, readFromController);
}
std::int32_t Controller::Fy(bool readFromController) {
  return SensorDataRecord(2, readFromController);
}
std::int32_t Controller::Fz(bool readFromController) {
  return SensorDataRecord(3, readFromController);
}
std::int32_t Controller::Tx(bool readFromController) {
  return SensorDataRecord(4, readFromController);
}
std::int32_t Controller::Ty(bool readFromController) {
  return SensorDataRecord(5, readFromController);
}
std::int32_t Controller::Tz(bool readFromController) {
  return SensorDataRecord(6, readFromController);
}

std::int16_t Controller::G0(bool readFromController) {
  return config::NarrowToInt16(Fx(readFromController));
}
std::int16_t Controller::G1(bool readFromController) {
  return config::NarrowToInt16(Fy(readFromController));
}
std::int16_t Controller::G2(bool readFromController) {
  return config::NarrowToInt16(Fz(readFromController));
}
std::int16_t Controller::G3(bool readFromController) {
  return config::NarrowToInt16(Tx(readFromController));
}
std::int16_t Controller::G4(bool readFromController) {
  return config::NarrowToInt16(Ty(readFromController));
}
std::int16_t Controller::G5(bool readFromController) {
  return config::NarrowToInt16(Tz(readFromController));
}

std::int16_t Controller::QueryErrorCode(bool readFromController) {
  return config::NarrowToInt16(SensorDataRecord(0, readFromController));
}

std::int32_t Controller::SensorDataRecord(std::int16_t index, bool readFromController) {
  if (readFromController) QuickData();
  if (index < 0 || index > 6)
    throw automation::RuntimeError(automation::runtime::kSubscriptOutOfRange);
  return record[static_cast<std::size_t>(index)];
}

}  // namespace brellix
