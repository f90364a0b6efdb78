// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "brellix/PortList.h"

#include <libserialport.h>

#include <algorithm>
#include <memory>

#include "automation/Error.h"

namespace brellix {
namespace {

std::string Text(const char* s) {
  return s != nullptr ? std::string(s) : std::string();
}

std::string TransportName(sp_transport transport) {
  switch (transport) {
    case SP_TRANSPORT_USB:
      return "usb";
    case SP_TRANSPORT_BLUETOOTH:
      return "bluetooth";
    default:
      return "native";
  }
}

}  // namespace

std::vector<PortInfo> ListPorts() {
  sp_port** found = nullptr;
  if (sp_list_ports(&found) != SP_OK) {
    throw automation::RuntimeError(automation::runtime::kPathFileAccessError);
  }
  std::unique_ptr<sp_port*, decltype(&sp_free_port_list)> list(found, &sp_free_port_list);

  std::vector<PortInfo> ports;
  for (sp_port** p = list.get(); *p != nullptr; ++p) {
    PortInfo info;
    info.name = Text(sp_get_port_name(*p));
    info.description = Text(sp_get_port_description(*p));
    sp_transport transport = sp_get_port_transport(*p);
    info.transport = TransportName(transport);
    if (transport == SP_TRANSPORT_USB) {
      int vendor = 0;
      int product = 0;
      if (sp_get_port_usb_vid_pid(*p, &vendor, &product) == SP_OK) {
        info.usbVendorId = vendor;
        info.usbProductId = product;
      }
      info.serialNumber = Text(sp_get_port_usb_serial(*p));
    }
    ports.push_back(std::move(info));
  }
  std::sort(ports.begin(), ports.end(),
            [](const PortInfo& a, const PortInfo& b) { return a.name < b.name; });
  return ports;
}

}  // namespace brellix
