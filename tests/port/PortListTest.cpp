// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "PtyPair.h"
#include "brellix/PortList.h"

namespace brellix {
namespace {

// Checks ListPorts() against whatever ports the machine has, so it tests rules that hold for each
// entry instead of fixed names. The list is sorted by name without duplicates, names start with
// /dev/, and USB ids are given just for the usb transport, with -1 and an empty serial number
// otherwise. The pseudo-terminal stays open throughout, so its absence means it was left out.
TEST(PortList, DescribesEachPortOfTheMachine) {
  testing::PtyPair pty;
  std::vector<PortInfo> ports = ListPorts();
  EXPECT_TRUE(std::is_sorted(ports.begin(), ports.end(),
                             [](const PortInfo& a, const PortInfo& b) { return a.name < b.name; }));
  std::set<std::string> names;
  for (const PortInfo& p : ports) {
    EXPECT_EQ(p.name.rfind("/dev/", 0), 0u) << p.name;
    EXPECT_TRUE(names.insert(p.name).second) << "listed twice: " << p.name;
    EXPECT_TRUE(p.transport == "native" || p.transport == "usb" || p.transport == "bluetooth")
        << p.transport;
    if (p.transport == "usb") {
      EXPECT_GE(p.usbVendorId, 0);
      EXPECT_LE(p.usbVendorId, 0xFFFF);
      EXPECT_GE(p.usbProductId, 0);
      EXPECT_LE(p.usbProductId, 0xFFFF);
    } else {
      EXPECT_EQ(p.usbVendorId, -1) << p.name;
      EXPECT_EQ(p.usbProductId, -1) << p.name;
      EXPECT_TRUE(p.serialNumber.empty()) << p.name;
    }
  }
  EXPECT_EQ(names.count(pty.DeviceName()), 0u) << "pseudo-terminals are not listed";
}

}  // namespace
}  // namespace brellix
