// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// brellix.list_ports(): the machine's serial ports.
#include "Bindings.h"
#include "brellix/PortList.h"

namespace brellix::python {

namespace {

// -1 stands for "not a USB adapter" in C++; None says so in Python.
py::object UsbId(int id) {
  if (id < 0) return py::none();
  return py::int_(id);
}

}  // namespace

void BindPortList(py::module_& m) {
  m.def(
      "list_ports",
      [] {
        std::vector<PortInfo> ports;
        {
          py::gil_scoped_release released;
          ports = ListPorts();
        }
        py::list list;
        for (const PortInfo& p : ports) {
          // The keys and their order are those of `brellix --json ports`.
          py::dict port;
          port["name"] = p.name;
          port["description"] = p.description;
          port["transport"] = p.transport;
          port["usb_vendor_id"] = UsbId(p.usbVendorId);
          port["usb_product_id"] = UsbId(p.usbProductId);
          port["serial_number"] = p.serialNumber;
          list.append(port);
        }
        return list;
      },
      "The machine's serial ports, sorted by name, as dicts with the keys of brellix --json "
      "ports: name, description, transport (\"native\", \"usb\" or \"bluetooth\"), "
      "usb_vendor_id, usb_product_id (None unless a USB adapter) and serial_number. "
      "Pseudo-terminals are not listed; they open all the same.");
}

}  // namespace brellix::python
