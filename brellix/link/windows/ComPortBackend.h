// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "brellix/PortBackend.h"
#include "link/LineSettings.h"

namespace brellix {

// A COM port through the Win32 serial API: raw bytes with the line settings of the options
// string, no flow control, held exclusively while it is open. The handle is overlapped, so
// that a wait for input can end at a deadline: WaitCommEvent(EV_RXCHAR) waits for the first
// byte, and reads take only what the driver holds, at once.
class ComPortBackend : public PortBackend {
 public:
  // Result 1 with the backend when opened; 2 when another program has the port open (Windows
  // lets one program at a time open it); 0 when it cannot be opened or the options cannot be
  // used. "COM7" and "\\.\COM7" name the same port.
  static BackendOpenResult Open(const std::string& name, const std::string& options);

  ~ComPortBackend() override;
  ComPortBackend(const ComPortBackend&) = delete;
  ComPortBackend& operator=(const ComPortBackend&) = delete;

  bool Write(std::string_view bytes) override;
  std::size_t ReadAvailable(std::string& into) override;
  bool WaitForInput(double seconds) override;
  // The driver's count (ClearCommError), so that an idle line's check reads nothing.
  std::optional<std::size_t> Waiting() override;
  void Discard() override;

  // How long a write may take before it is given up as failed.
  static constexpr DWORD kWriteLimitMs = 10000;

 private:
  explicit ComPortBackend(HANDLE handle);
  // Bytes the driver holds, or -1 when the port is gone.
  long DriverCount();
  // The wait on the driver: false once the port has failed.
  bool WaitOnPort(double seconds);
  // Ends the pending WaitCommEvent and waits until the driver has let go of its OVERLAPPED.
  void CancelWait();
  // The port is dead after `what` failed with `error`; gone, with the reason, when the error is
  // one a port answers once its device has gone.
  void CallFailed(const char* what, DWORD error);

  HANDLE handle_;
  HANDLE readEvent_;
  HANDLE writeEvent_;
  HANDLE waitEvent_;
  OVERLAPPED wait_{};
  DWORD waitMask_ = 0;
  bool dead_ = false;
  // Set once the driver's status cannot be had any more (ClearCommError fails), or a read or a
  // write fails the way a port whose adapter was pulled out does; told with the wait's false.
  std::string goneReason_;
};

// The errors a COM port answers once its device has gone (a USB adapter pulled out, a driver
// that dropped the device), by name; null for the others.
const char* GoneErrorName(DWORD error);

// The DCB of `settings`: binary, every byte passes, no flow control of any kind, DTR and RTS
// raised as a terminal program leaves them.
void ConfigureDcb(DCB& dcb, const LineSettings& settings);

// "\\.\COM7" for "COM7"; other names unchanged.
std::wstring ComDevicePath(const std::string& name);

}  // namespace brellix
