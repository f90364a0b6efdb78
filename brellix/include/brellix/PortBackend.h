// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "brellix/Clock.h"
#include "brellix/Export.h"

namespace brellix {

/// One open connection under a Port: a serial device, a TCP serial server, a simulated
/// controller. The Port does the buffering and the time-outs; a backend only moves bytes.
/// Port::RegisterBackend makes a scheme of port names open one.
class BRELLIX_API PortBackend {
 public:
  virtual ~PortBackend() = default;  ///< Closes the connection.

  /// Sends every byte; false when the connection failed.
  virtual bool Write(std::string_view bytes) = 0;
  /// Appends whatever has arrived to `into` without blocking; returns how many bytes it added.
  virtual std::size_t ReadAvailable(std::string& into) = 0;
  /// How many bytes have arrived and wait to be read, when the connection can tell that more
  /// cheaply than a read that finds nothing (an ioctl instead of a read): the port asks it
  /// before each request, where nothing waits nearly always. Nothing when it cannot tell.
  virtual std::optional<std::size_t> Waiting() { return std::nullopt; }
  /// Blocks until input may be waiting or `seconds` have passed, whichever comes first.
  /// Returns false when nothing can arrive any more: the device has gone (a pseudo-terminal
  /// closed at its other end, an adapter unplugged, a peer that closed or reset the
  /// connection), which the port then reports on every read and write; say why with
  /// TellDeviceGone first. A line that failed in some other way waits out `seconds` as a silent
  /// one does.
  virtual bool WaitForInput(double seconds) = 0;
  /// Drops input that arrived but was not read, and output not yet sent.
  virtual void Discard() = 0;
};

/// For a backend's WaitForInput, just before it answers false: why the device has gone, as the
/// system reported it ("the line hung up (POLLHUP)"), for the detail of the port's error. Kept
/// for the calling thread until the port takes it.
BRELLIX_API void TellDeviceGone(std::string reason);

/// What opening a backend came to.
struct BRELLIX_API BackendOpenResult {
  std::unique_ptr<PortBackend> backend;  ///< the connection; null unless opened
  std::int32_t result = 0;  ///< the Open result: 0 failed, 1 opened, 2 in use elsewhere
  /// Why it did not open, or why another program may be using it: a sentence for the person
  /// who named the port ("There is no such device."). Empty when there is nothing to tell.
  std::string reason;
};

/// Opens a backend for a port name with the options string of Open. The clock is the one the
/// Port waits on, so a simulated backend can keep its time with it.
using BackendFactory = std::function<BackendOpenResult(
    const std::string& name, const std::string& options, const std::shared_ptr<Clock>& clock)>;

}  // namespace brellix
