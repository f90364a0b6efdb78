// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <string>
#include <vector>

#include "brellix/Export.h"

namespace brellix {

/// One serial port of this machine, as the operating system describes it.
struct BRELLIX_API PortInfo {
  std::string name;          ///< what Port::Open takes, e.g. "/dev/ttyUSB0"
  std::string description;   ///< e.g. the adapter's product name; may be empty
  int usbVendorId = -1;      ///< the USB vendor id; -1 unless the port is a USB adapter
  int usbProductId = -1;     ///< the USB product id; -1 unless the port is a USB adapter
  std::string serialNumber;  ///< the USB adapter's serial number; may be empty
  std::string transport;     ///< "native", "usb" or "bluetooth"
};

/// The machine's serial ports, sorted by name; asks the system and opens none. Pseudo-terminals
/// are not listed; they open all the same. Throws automation::Error when the system's list
/// cannot be read.
BRELLIX_API std::vector<PortInfo> ListPorts();

}  // namespace brellix
