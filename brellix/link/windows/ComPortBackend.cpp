// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "link/windows/ComPortBackend.h"

#include <climits>
#include <cmath>
#include <memory>

#include "automation/WindowsText.h"
#include "link/Backends.h"

namespace brellix {
namespace {

// One read takes at most this much; a burst larger than that takes a few reads.
constexpr DWORD kReadChunk = 16 * 1024;
// Bounds one ReadAvailable, so a peer that never stops sending cannot keep the caller here.
constexpr std::size_t kReadAvailableLimit = 1024 * 1024;
constexpr DWORD kQueueSize = 32768;

BackendOpenResult Failed(std::int32_t result, std::string reason) {
  BackendOpenResult failed;
  failed.result = result;
  failed.reason = std::move(reason);
  return failed;
}

// The reason of a failed CreateFile of a COM port.
std::string OpenError(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return "There is no such device.";
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
      return "Another program has the port open (Windows lets one program at a time open a COM "
             "port).";
    case ERROR_GEN_FAILURE:
    case ERROR_DEVICE_NOT_CONNECTED:
    case ERROR_DEV_NOT_EXIST:
      return "There is no such device: nothing answers behind the port (an adapter that was "
             "unplugged).";
    default:
      return "The device cannot be opened: " + automation::SystemErrorText(error) + ".";
  }
}

// Milliseconds for a wait that never ends before `seconds`.
DWORD WaitMilliseconds(double seconds) {
  if (!(seconds > 0)) return 0;
  const double ms = std::ceil(seconds * 1000.0);
  if (ms >= static_cast<double>(INFINITE - 1)) return INFINITE - 1;
  return static_cast<DWORD>(ms);
}

bool IsAsciiDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

const char* GoneErrorName(DWORD error) {
  switch (error) {
    case ERROR_ACCESS_DENIED:  // the handle of a device that was removed
      return "ERROR_ACCESS_DENIED";
    case ERROR_BAD_COMMAND:  // the device does not know the request any more
      return "ERROR_BAD_COMMAND";
    case ERROR_DEVICE_NOT_CONNECTED:
      return "ERROR_DEVICE_NOT_CONNECTED";
    case ERROR_DEV_NOT_EXIST:
      return "ERROR_DEV_NOT_EXIST";
    case ERROR_GEN_FAILURE:
      return "ERROR_GEN_FAILURE";
    case ERROR_NOT_READY:  // what wine answers for a pseudo-terminal that hung up
      return "ERROR_NOT_READY";
    default:
      return nullptr;
  }
}

std::wstring ComDevicePath(const std::string& name) {
  // "COM" and a number: the device namespace reaches COM10 and above, which the plain name
  // does not.
  const bool comName = name.size() > 3 && (name[0] == 'C' || name[0] == 'c') &&
                       (name[1] == 'O' || name[1] == 'o') && (name[2] == 'M' || name[2] == 'm') &&
                       IsAsciiDigit(name[3]);
  std::wstring wide = automation::Widen(name);
  return comName ? L"\\\\.\\" + wide : wide;
}

void ConfigureDcb(DCB& dcb, const LineSettings& settings) {
  dcb.DCBlength = sizeof dcb;
  dcb.BaudRate = settings.speed;
  dcb.fBinary = TRUE;
  dcb.fParity = settings.parity != 'n' ? TRUE : FALSE;
  dcb.fOutxCtsFlow = FALSE;
  dcb.fOutxDsrFlow = FALSE;
  dcb.fDtrControl = DTR_CONTROL_ENABLE;
  dcb.fDsrSensitivity = FALSE;
  dcb.fTXContinueOnXoff = TRUE;
  dcb.fOutX = FALSE;
  dcb.fInX = FALSE;
  dcb.fErrorChar = FALSE;
  dcb.fNull = FALSE;
  dcb.fRtsControl = RTS_CONTROL_ENABLE;
  dcb.fAbortOnError = FALSE;
  dcb.ByteSize = static_cast<BYTE>(settings.dataBits);
  switch (settings.parity) {
    case 'e':
      dcb.Parity = EVENPARITY;
      break;
    case 'o':
      dcb.Parity = ODDPARITY;
      break;
    case 'm':
      dcb.Parity = MARKPARITY;
      break;
    case 's':
      dcb.Parity = SPACEPARITY;
      break;
    default:
      dcb.Parity = NOPARITY;
      break;
  }
  switch (settings.stopBits) {
    case StopBits::kOneAndHalf:
      dcb.StopBits = ONE5STOPBITS;
      break;
    case StopBits::kTwo:
      dcb.StopBits = TWOSTOPBITS;
      break;
    default:
      dcb.StopBits = ONESTOPBIT;
      break;
  }
}

BackendOpenResult ComPortBackend::Open(const std::string& name, const std::string& options) {
  std::string why;
  auto settings = ParseLineSettings(options, &why);
  if (!settings) return Failed(0, why);

  // Share mode 0: nobody else may open the port while it is ours.
  HANDLE handle = CreateFileW(ComDevicePath(name).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                              OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    const bool inUse = error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION;
    return Failed(inUse ? 2 : 0, OpenError(error));
  }
  std::unique_ptr<ComPortBackend> port(new ComPortBackend(handle));
  if (port->readEvent_ == nullptr || port->writeEvent_ == nullptr || port->waitEvent_ == nullptr) {
    return Failed(0,
                  "The port cannot be used: " + automation::SystemErrorText(GetLastError()) + ".");
  }

  DCB dcb{};
  dcb.DCBlength = sizeof dcb;
  if (!GetCommState(handle, &dcb)) {
    return Failed(0,
                  "It is not a serial port: " + automation::SystemErrorText(GetLastError()) + ".");
  }
  ConfigureDcb(dcb, *settings);
  if (!SetCommState(handle, &dcb)) {
    return Failed(0, "The device does not take the line settings \"" + options +
                         "\": " + automation::SystemErrorText(GetLastError()) + ".");
  }
  SetupComm(handle, kQueueSize, kQueueSize);
  // Reads return at once with what the driver holds; the wait for input is WaitCommEvent's.
  // A write that the line cannot take within the limit fails instead of hanging.
  COMMTIMEOUTS timeouts{};
  timeouts.ReadIntervalTimeout = MAXDWORD;
  timeouts.ReadTotalTimeoutMultiplier = 0;
  timeouts.ReadTotalTimeoutConstant = 0;
  timeouts.WriteTotalTimeoutMultiplier = 0;
  timeouts.WriteTotalTimeoutConstant = kWriteLimitMs;
  if (!SetCommTimeouts(handle, &timeouts) || !SetCommMask(handle, EV_RXCHAR)) {
    return Failed(0, "The port does not take its time-outs: " +
                         automation::SystemErrorText(GetLastError()) + ".");
  }
  PurgeComm(handle, PURGE_RXCLEAR | PURGE_TXCLEAR);
  return {std::move(port), 1, {}};
}

ComPortBackend::ComPortBackend(HANDLE handle)
    : handle_(handle),
      readEvent_(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      writeEvent_(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      waitEvent_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

ComPortBackend::~ComPortBackend() {
  CloseHandle(handle_);
  for (HANDLE event : {readEvent_, writeEvent_, waitEvent_}) {
    if (event != nullptr) CloseHandle(event);
  }
}

void ComPortBackend::CallFailed(const char* what, DWORD error) {
  dead_ = true;
  if (const char* name = GoneErrorName(error)) {
    goneReason_ = std::string(what) + " failed with " + name + " (" +
                  automation::SystemErrorText(error) + ")";
  }
}

bool ComPortBackend::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    if (dead_) return false;
    OVERLAPPED overlapped{};
    overlapped.hEvent = writeEvent_;
    ResetEvent(writeEvent_);
    const DWORD asked = bytes.size() > kQueueSize ? kQueueSize : static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    if (!WriteFile(handle_, bytes.data(), asked, &written, &overlapped)) {
      if (GetLastError() != ERROR_IO_PENDING ||
          !GetOverlappedResult(handle_, &overlapped, &written, TRUE)) {
        // A write given up at the write limit is aborted; the line may still move later.
        const DWORD error = GetLastError();
        if (error != ERROR_OPERATION_ABORTED) CallFailed("writing", error);
        return false;
      }
    }
    // Nothing taken within the write limit: the line does not move.
    if (written == 0) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

long ComPortBackend::DriverCount() {
  DWORD errors = 0;
  COMSTAT status{};
  if (!ClearCommError(handle_, &errors, &status)) {
    // A port whose driver no longer answers for its status has lost its device.
    const DWORD error = GetLastError();
    dead_ = true;
    goneReason_ =
        "the port's status (ClearCommError) failed: " + automation::SystemErrorText(error) +
        (GoneErrorName(error) ? std::string(" (") + GoneErrorName(error) + ")" : "");
    return -1;
  }
  return static_cast<long>(status.cbInQue);
}

std::optional<std::size_t> ComPortBackend::Waiting() {
  // A port that is gone answers nothing here: the read that follows finds out and says so.
  const long count = DriverCount();
  if (count < 0) return std::nullopt;
  return static_cast<std::size_t>(count);
}

std::size_t ComPortBackend::ReadAvailable(std::string& into) {
  std::size_t added = 0;
  char chunk[kReadChunk];
  while (!dead_ && added < kReadAvailableLimit) {
    const long waiting = DriverCount();
    if (waiting <= 0) break;
    OVERLAPPED overlapped{};
    overlapped.hEvent = readEvent_;
    ResetEvent(readEvent_);
    const DWORD asked =
        waiting > static_cast<long>(kReadChunk) ? kReadChunk : static_cast<DWORD>(waiting);
    DWORD count = 0;
    // With the time-outs of Open the read completes at once, pending or not.
    if (!ReadFile(handle_, chunk, asked, &count, &overlapped)) {
      if (GetLastError() != ERROR_IO_PENDING ||
          !GetOverlappedResult(handle_, &overlapped, &count, TRUE)) {
        CallFailed("reading", GetLastError());
        break;
      }
    }
    if (count == 0) break;
    into.append(chunk, count);
    added += count;
  }
  return added;
}

bool ComPortBackend::WaitForInput(double seconds) {
  if (!dead_ && WaitOnPort(seconds)) return true;
  if (!goneReason_.empty()) {
    TellDeviceGone(goneReason_);
    return false;
  }
  // A port that failed in another way: the time passes as on a quiet line.
  Sleep(WaitMilliseconds(seconds));
  return true;
}

bool ComPortBackend::WaitOnPort(double seconds) {
  const long before = DriverCount();
  if (before != 0) return before > 0;
  // EV_RXCHAR fires for a byte that arrives after the wait began; one that came between the
  // look above and the start of the wait is caught by the second look.
  wait_ = OVERLAPPED{};
  wait_.hEvent = waitEvent_;
  ResetEvent(waitEvent_);
  waitMask_ = 0;
  if (WaitCommEvent(handle_, &waitMask_, &wait_)) return true;
  if (const DWORD error = GetLastError(); error != ERROR_IO_PENDING) {
    if (GoneErrorName(error) != nullptr) {
      CallFailed("waiting for input (WaitCommEvent)", error);
      return false;
    }
    // A port that refuses to wait would refuse on every try: wait out the time as a quiet line.
    Sleep(WaitMilliseconds(seconds));
    return DriverCount() >= 0;
  }
  if (DriverCount() != 0) {
    CancelWait();
    return !dead_;
  }
  const DWORD waited = WaitForSingleObject(waitEvent_, WaitMilliseconds(seconds));
  if (waited == WAIT_OBJECT_0) {
    DWORD ignored = 0;
    GetOverlappedResult(handle_, &wait_, &ignored, TRUE);
    return DriverCount() >= 0;
  }
  CancelWait();
  return !dead_;
}

void ComPortBackend::CancelWait() {
  // Setting the mask again completes a pending WaitCommEvent with an empty mask.
  SetCommMask(handle_, EV_RXCHAR);
  DWORD ignored = 0;
  if (!GetOverlappedResult(handle_, &wait_, &ignored, TRUE) &&
      GetLastError() != ERROR_OPERATION_ABORTED) {
    CancelIoEx(handle_, &wait_);
    GetOverlappedResult(handle_, &wait_, &ignored, TRUE);
  }
}

void ComPortBackend::Discard() {
  PurgeComm(handle_, PURGE_RXCLEAR | PURGE_TXCLEAR | PURGE_RXABORT | PURGE_TXABORT);
}

namespace link {

BackendOpenResult OpenDevice(const std::string& name, const std::string& options) {
  return ComPortBackend::Open(name, options);
}

}  // namespace link
}  // namespace brellix
