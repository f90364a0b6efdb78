// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <string>

#include "brellix/PortBackend.h"
#include "link/FdBackend.h"
#include "link/LineSettings.h"

namespace brellix {

// A serial device or pseudo-terminal through termios: raw bytes, no controlling terminal, the
// line settings of the options string, held exclusively while it is open.
class DeviceBackend : public FdBackend {
 public:
  // Result 1 with the backend when opened; 2 when another process holds the device (it is
  // closed again); 0 when the device cannot be opened or the options cannot be used.
  static BackendOpenResult Open(const std::string& path, const std::string& options);

  // Drops what the driver holds in both directions.
  void Discard() override;

 private:
  explicit DeviceBackend(int fd) : FdBackend(fd) {}
};

// Asks the serial driver to pass received bytes on at once (ASYNC_LOW_LATENCY) where it can;
// true when the line has the setting now. Refused where the device has no such setting.
bool AskForLowLatency(int fd);

// Raw mode with `settings`: every byte passes unchanged both ways, no flow control, no
// modem-control hang-ups, and a read that finds nothing says so instead of returning 0.
void ConfigureTermios(termios& t, const LineSettings& settings);

}  // namespace brellix
