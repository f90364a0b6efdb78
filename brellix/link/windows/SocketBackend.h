// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <winsock2.h>

#include <string>

#include "brellix/PortBackend.h"

namespace brellix {

// A serial line behind a device server that passes raw bytes over TCP, through Winsock: a
// non-blocking socket waited on with select(). The server owns the line settings; the options
// string is still checked, so a mistyped one fails here as it would on a COM port.
class SocketBackend : public PortBackend {
 public:
  // How long Open tries to connect before it gives up.
  static constexpr double kConnectSeconds = 5.0;
  // How long a write may make no progress at all before it is given up as failed.
  static constexpr double kWriteStallSeconds = 10.0;

  // Result 1 with the backend when connected, 0 otherwise.
  static BackendOpenResult Open(const std::string& name, const std::string& options);

  ~SocketBackend() override;
  SocketBackend(const SocketBackend&) = delete;
  SocketBackend& operator=(const SocketBackend&) = delete;

  bool Write(std::string_view bytes) override;
  std::size_t ReadAvailable(std::string& into) override;
  bool WaitForInput(double seconds) override;
  // TCP cannot take back what was sent: drops only what has arrived.
  void Discard() override;

 private:
  explicit SocketBackend(SOCKET socket) : socket_(socket) {}
  // The connection is dead after `what` failed with `error`; gone, with the reason, when the
  // error says the peer closed, reset or dropped it.
  void CallFailed(const char* what, int error);

  SOCKET socket_;
  bool dead_ = false;
  // Set once the device server closed the connection or it was reset or aborted; told with the
  // wait's false.
  std::string goneReason_;
  bool receivedAny_ = false;  // anything came on the line since it opened
};

// Winsock for this process, started once; false when it cannot start.
bool StartWinsock();

}  // namespace brellix
