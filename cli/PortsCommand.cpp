// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// ports: the serial ports of this machine.
#include <cstdio>

#include "Commands.h"
#include "Output.h"
#include "brellix/PortList.h"

namespace brellix::cli {
namespace {

// Four lower-case hex digits with leading zeros: 1027 gives "0403". The mask keeps the low 16
// bits, so the digits and the terminator fit the buffer.
std::string UsbId(int id) {
  char text[8];
  std::snprintf(text, sizeof text, "%04x", id & 0xFFFF);
  return text;
}

// Takes only the output form from the session and does not open it, so listing needs no --port.
int RunPorts(Session& session) {
  std::vector<PortInfo> ports = ListPorts();
  if (session.Json()) {
    Json list = Json::MakeArray();
    for (const PortInfo& port : ports) {
      Json item = Json::MakeObject();
      item.Set("name", port.name);
      item.Set("description", port.description);
      item.Set("transport", port.transport);
      // A negative id stands for none and goes out as null, so every item has the same keys.
      item.Set("usb_vendor_id", port.usbVendorId >= 0 ? Json(port.usbVendorId) : Json());
      item.Set("usb_product_id", port.usbProductId >= 0 ? Json(port.usbProductId) : Json());
      item.Set("serial_number", port.serialNumber);
      list.Push(std::move(item));
    }
    PrintJson(list);
    return 0;
  }
  // Reached for text output only: with JSON, an empty list has already been printed as an empty
  // array.
  if (ports.empty()) {
    Note("no serial ports found (pseudo-terminals are not listed, but open all the same)");
    return 0;
  }
  for (const PortInfo& port : ports) {
    std::string line = port.name;
    line += "  " + (port.description.empty() ? std::string("-") : port.description);
    if (port.usbVendorId >= 0) {
      line += "  usb " + UsbId(port.usbVendorId) + ":" + UsbId(port.usbProductId);
    } else {
      line += "  " + port.transport;
    }
    if (!port.serialNumber.empty()) line += "  serial " + port.serialNumber;
    PrintLine(line);
  }
  return 0;
}

}  // namespace

void AddPortsCommand(CLI::App& app, Cli& cli) {
  CLI::App* ports = app.add_subcommand(
      "ports", "List the serial ports of this machine: name, description, USB ids, serial number");
  // Parsing only stores the action; it runs later, when there is a session. `cli` is held by
  // reference and must outlive the callback.
  ports->callback([&cli] { cli.action = RunPorts; });
}

}  // namespace brellix::cli
