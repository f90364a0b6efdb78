// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <optional>
#include <string>

#include "brellix/PortBackend.h"
#include "link/FdBackend.h"
#include "link/TcpName.h"

namespace brellix {

// A serial line behind a device server that passes raw bytes over TCP (ser2net in raw mode and
// the like). The server owns the line settings; the options string is still checked, so a
// mistyped one fails here as it would on a local device.
class TcpBackend : public FdBackend {
 public:
  // How long Open tries to connect before it gives up.
  static constexpr double kConnectSeconds = 5.0;

  // Result 1 with the backend when connected, 0 otherwise.
  static BackendOpenResult Open(const std::string& name, const std::string& options);

  // TCP cannot take back what was sent: drops only what has arrived.
  void Discard() override;
  // A peer that has closed still counts nothing waiting: only a read finds the end, so the
  // port reads instead of asking for the count.
  std::optional<std::size_t> Waiting() override { return std::nullopt; }

 protected:
  long WriteSome(const char* data, std::size_t size) override;
  std::string EndOfLine() const override;

 private:
  explicit TcpBackend(int fd) : FdBackend(fd) {}
};

}  // namespace brellix
