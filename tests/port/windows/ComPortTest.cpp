// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>

#include "brellix/Port.h"
#include "brellix/PortList.h"
#include "link/OpenFailure.h"
#include "link/windows/ComPortBackend.h"

namespace brellix {
namespace {

using Steady = std::chrono::steady_clock;

// Uses the monotonic clock, so a change of the system time cannot upset the timing checks.
double SecondsSince(Steady::time_point start) {
  return std::chrono::duration<double>(Steady::now() - start).count();
}

// Wine keeps its version in ntdll; Windows has no such export.
bool UnderWine() {
  // ntdll is loaded in every Windows process, so its handle is looked up without loading it and
  // needs no release.
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// The COM port that reaches brellix-sim, when the test run mapped one.
std::optional<std::string> SimulatorPort() {
  const char* name = std::getenv("BRELLIX_TEST_COM_PORT");
  // A variable that is set but empty counts as no port, just like one that is unset.
  if (name == nullptr || *name == '\0') return std::nullopt;
  return std::string(name);
}

// Opens the mapped port for each test, or skips the test when there is none. The tests share one
// simulator, so those that send characters finish the command and read away its answer before they
// end.
class ComPortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto name = SimulatorPort();
    if (!name) GTEST_SKIP() << "BRELLIX_TEST_COM_PORT names no COM port to brellix-sim";
    portName = *name;
    ASSERT_EQ(port.Open(portName, "9600,n,8,1"), 1) << link::TakeOpenFailure();
    // What an earlier test left: the simulator's answers to it.
    port.SetTimeout(200);
    // An empty read means that 200 ms passed without a byte, which is taken as the end of the old
    // answers.
    while (!port.Read(4096).empty()) {
    }
  }

  std::string portName;
  Port port;
};

TEST_F(ComPortTest, AReadReturnsAsSoonAsTheBytesArriveLongBeforeItsTimeOut) {
  // The controller echoes what it is sent; a command without its carriage return gets only
  // the echo.
  port.SetTimeout(10000);
  const auto start = Steady::now();
  port.WriteString("SZ");
  EXPECT_EQ(port.Read(2), "SZ");
  EXPECT_LT(SecondsSince(start), 5.0) << "the read waited for its time-out instead of the bytes";
  // The carriage return completes the command, so that the next test does not add to a half-typed
  // one; the loop then reads off the answer.
  port.WriteString("\r");
  port.SetTimeout(300);
  while (!port.Read(4096).empty()) {
  }
}

TEST_F(ComPortTest, AReadOfASilentLineEndsAtItsTimeOutWithWhatCame) {
  struct Case {
    int timeoutMs;
    std::string sent;
    std::int32_t asked;
    std::string expected;
  };
  // In the second case "Q" is echoed and the other three bytes never come, so Read(4) returns "Q"
  // after 250 ms.
  const Case cases[] = {
      {300, "", 1, ""},    // nothing at all
      {250, "Q", 4, "Q"},  // fewer than asked: the echo, then silence
      {400, "", 16, ""},
  };
  for (const Case& c : cases) {
    port.SetTimeout(c.timeoutMs);
    if (!c.sent.empty()) port.WriteString(c.sent);
    const auto start = Steady::now();
    EXPECT_EQ(port.Read(c.asked), c.expected) << c.timeoutMs;
    // Allows 1 ms for rounding: a time-out of 250 ms must last at least 0.249 s.
    EXPECT_GE(SecondsSince(start), c.timeoutMs / 1000.0 - 0.001) << c.timeoutMs;
    // Nothing may be left over from the read before; this waits out the time-out once more and
    // gets -1.
    EXPECT_EQ(port.ReadByte(), -1) << c.timeoutMs;
  }
  port.WriteString("\r");
  while (!port.Read(4096).empty()) {
  }
}

TEST_F(ComPortTest, InputCountAndPurgeSeeWhatTheDriverHolds) {
  port.SetTimeout(5000);
  port.WriteString("TF");
  // Taking one of the two echoed characters leaves exactly the "F" for the count and the purge to
  // work on.
  ASSERT_EQ(port.Read(1), "T");
  // The second character arrives with the first or just after it.
  const auto start = Steady::now();
  while (port.InputCount() < 1 && SecondsSince(start) < 5.0) Sleep(10);
  EXPECT_EQ(port.InputCount(), 1);
  port.PurgeBuffers(15);
  EXPECT_EQ(port.InputCount(), 0);
  // Purging this side does not finish the "TF" already sent, so the command still has to be ended
  // and its answer read.
  port.WriteString("\r");
  port.SetTimeout(300);
  while (!port.Read(4096).empty()) {
  }
}

TEST_F(ComPortTest, ThePortNamedWithAColonIsTheSamePort) {
  // "COM7:" as DOS named devices: the same device, not a transport named "COM7".
  port.Close();
  // The fixture's own port is closed first, since Windows refuses a second open of a COM port that
  // is in use.
  Port colon;
  ASSERT_EQ(colon.Open(portName + ":", "9600,n,8,1"), 1) << link::TakeOpenFailure();
  colon.SetTimeout(2000);
  colon.WriteString("SZ");
  EXPECT_EQ(colon.Read(2), "SZ");
  colon.WriteString("\r");
  colon.SetTimeout(300);
  while (!colon.Read(4096).empty()) {
  }
}

TEST_F(ComPortTest, ASecondOpenOfThePortIsReportedAsInUse) {
  if (UnderWine()) {
    GTEST_SKIP() << "wine does not refuse a second open of a COM port with share mode 0, as "
                    "Windows does; this runs on Windows only";
  }
  Port second;
  // Open returns 2 for a port in use, apart from the 0 of other failures and the 1 of success.
  EXPECT_EQ(second.Open(portName, "9600,n,8,1"), 2);
  EXPECT_NE(link::TakeOpenFailure().find("Another program has the port open"), std::string::npos);
}

TEST_F(ComPortTest, TheListOfPortsHasTheMappedPort) {
  bool listed = false;
  for (const PortInfo& info : ListPorts()) {
    // Windows ignores case in device names, so a variable that says "com7" must match a listed
    // "COM7".
    if (_stricmp(info.name.c_str(), portName.c_str()) == 0) listed = true;
    EXPECT_TRUE(info.transport == "native" || info.transport == "usb" ||
                info.transport == "bluetooth")
        << info.name;
  }
  EXPECT_TRUE(listed) << portName;
}

TEST(ComPortOpen, FailuresSayWhy) {
  struct Case {
    std::string name;
    std::string options;
    std::string reason;
  };
  // Relies on the machine having no COM251. The cases with bad options still expect the reason
  // about the options, so those must be judged before the missing device is reported.
  const Case cases[] = {
      {"COM251", "9600,n,8,1", "There is no such device."},
      {"COM251", "9600,x,8,1", "the parity \"x\" is not n, e, o, m or s"},
      {"COM251", "9600,n,8,3", "the stop bits \"3\" are not 1, 1.5 or 2"},
      {"COM251", "12,n,8,1", "the baud rate 12 is not one a serial line here can take"},
      {"COM251:", "9600,n,8,1", "There is no such device."},
      {"com251:", "9600,n,8,1", "There is no such device."},
  };
  for (const Case& c : cases) {
    Port port;
    EXPECT_EQ(port.Open(c.name, c.options), 0) << c.options;
    const std::string reason = link::TakeOpenFailure();
    EXPECT_NE(reason.find(c.reason), std::string::npos) << c.options << ": " << reason;
  }
}

TEST(ComPortNames, ComNumbersGoThroughTheDeviceNamespace) {
  struct Case {
    std::string name;
    std::wstring path;
  };
  // COM followed by digits gets the device prefix, which Windows needs for COM10 and above, and
  // keeps its case. A name that already has the prefix, or has no number after COM, passes
  // unchanged.
  const Case cases[] = {
      {"COM7", L"\\\\.\\COM7"}, {"com12", L"\\\\.\\com12"}, {"\\\\.\\COM3", L"\\\\.\\COM3"},
      {"COM", L"COM"},          {"COMX", L"COMX"},          {"CNCA0", L"CNCA0"},
  };
  for (const Case& c : cases) EXPECT_EQ(ComDevicePath(c.name), c.path) << c.name;
}

TEST(ComPortDcb, TheLineSettingsBecomeTheDcb) {
  struct Case {
    std::string options;
    DWORD baud;
    BYTE parity;
    BYTE byteSize;
    BYTE stopBits;
  };
  // Empty options give the defaults: 9600 baud, no parity, 8 data bits and 1 stop bit.
  const Case cases[] = {
      {"", 9600, NOPARITY, 8, ONESTOPBIT},
      {"115200,e,7,1", 115200, EVENPARITY, 7, ONESTOPBIT},
      {"19200,o,8,2", 19200, ODDPARITY, 8, TWOSTOPBITS},
      {"4800,m,5,1.5", 4800, MARKPARITY, 5, ONE5STOPBITS},
      {"250000,s,6,1", 250000, SPACEPARITY, 6, ONESTOPBIT},
  };
  for (const Case& c : cases) {
    auto settings = ParseLineSettings(c.options);
    ASSERT_TRUE(settings) << c.options;
    DCB dcb{};
    // Whatever the driver had before, flow control of every kind ends up off.
    dcb.fOutxCtsFlow = dcb.fOutxDsrFlow = dcb.fOutX = dcb.fInX = TRUE;
    // Left on, these would drop zero bytes, halt reads and writes after a line error, and ignore
    // input while DSR is low.
    dcb.fNull = dcb.fAbortOnError = dcb.fDsrSensitivity = TRUE;
    ConfigureDcb(dcb, *settings);
    EXPECT_EQ(dcb.BaudRate, c.baud) << c.options;
    EXPECT_EQ(dcb.Parity, c.parity) << c.options;
    // Parity checking must be on exactly when a parity is chosen, the mark and space kinds
    // included.
    EXPECT_EQ(dcb.fParity, c.parity != NOPARITY ? TRUE : FALSE) << c.options;
    EXPECT_EQ(dcb.ByteSize, c.byteSize) << c.options;
    EXPECT_EQ(dcb.StopBits, c.stopBits) << c.options;
    // Windows supports only binary mode, so this flag has to be set although the DCB started out
    // zeroed.
    EXPECT_EQ(dcb.fBinary, TRUE);
    EXPECT_FALSE(dcb.fOutxCtsFlow || dcb.fOutxDsrFlow || dcb.fOutX || dcb.fInX) << c.options;
    EXPECT_FALSE(dcb.fNull || dcb.fAbortOnError || dcb.fDsrSensitivity) << c.options;
  }
}

}  // namespace
}  // namespace brellix
