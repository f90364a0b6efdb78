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
          py::dict port;
          port["name"] = p.name;
          port["description"] = p.description;
          port["usbVendorId"] = UsbId(p.usbVendorId);
          port["usbProductId"] = UsbId(p.usbProductId);
          port["serialNumber"] = p.serialNumber;
          port["transport"] = p.transport;
          list.append(port);
        }
        return list;
      },
      "The machine's serial ports, sorted by name, as dicts with the keys name, description, "
      "usbVendorId, usbProductId (None unless a USB adapter), serialNumber and transport "
      "(\"native\", \"usb\" or \"bluetooth\"). Pseudo-terminals are not listed; they open all "
      "the same.");
}

}  // namespace brellix::python
