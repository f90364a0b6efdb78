// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// The machine's COM ports on Windows: the device manager's ports class through SetupAPI (with
// the USB ids and serial number of an adapter), then every COM name the system knows that the
// device manager did not show (ports of drivers without a device node, names mapped by hand),
// and under wine the ports of the prefix's dosdevices folder.
#include "brellix/PortList.h"

// clang-format off
#include <windows.h>
#include <cfgmgr32.h>
#include <devguid.h>
#include <setupapi.h>
// clang-format on

#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include <cwctype>
#include <optional>
#include <set>

#include "automation/Error.h"
#include "automation/WindowsText.h"

namespace brellix {
namespace {

constexpr int kHighestComNumber = 256;

std::wstring RegistryText(HKEY key, const wchar_t* value) {
  wchar_t text[256] = {};
  DWORD size = sizeof text - sizeof(wchar_t);
  DWORD type = 0;
  if (RegQueryValueExW(key, value, nullptr, &type, reinterpret_cast<BYTE*>(text), &size) !=
          ERROR_SUCCESS ||
      type != REG_SZ) {
    return {};
  }
  return text;
}

std::wstring DeviceProperty(HDEVINFO devices, SP_DEVINFO_DATA& device, DWORD property) {
  wchar_t text[512] = {};
  DWORD type = 0;
  if (!SetupDiGetDeviceRegistryPropertyW(devices, &device, property, &type,
                                         reinterpret_cast<BYTE*>(text), sizeof text - 2, nullptr)) {
    return {};
  }
  return text;
}

std::wstring InstanceId(DEVINST instance) {
  wchar_t id[MAX_DEVICE_ID_LEN + 1] = {};
  if (CM_Get_Device_IDW(instance, id, MAX_DEVICE_ID_LEN, 0) != CR_SUCCESS) return {};
  return id;
}

std::optional<int> HexAfter(const std::wstring& id, const std::wstring& key) {
  const auto at = id.find(key);
  if (at == std::wstring::npos || at + key.size() + 4 > id.size()) return std::nullopt;
  int value = 0;
  for (std::size_t i = at + key.size(); i < at + key.size() + 4; ++i) {
    const wchar_t c = id[i];
    int digit = c >= L'0' && c <= L'9'   ? c - L'0'
                : c >= L'A' && c <= L'F' ? c - L'A' + 10
                : c >= L'a' && c <= L'f' ? c - L'a' + 10
                                         : -1;
    if (digit < 0) return std::nullopt;
    value = value * 16 + digit;
  }
  return value;
}

// The USB ids and serial number in a device instance id: "USB\VID_0403&PID_6001\A12345",
// or an FTDI driver's "FTDIBUS\VID_0403+PID_6001+A12345A\0000".
bool ReadUsbIds(const std::wstring& id, PortInfo& info) {
  auto vendor = HexAfter(id, L"VID_");
  auto product = HexAfter(id, L"PID_");
  if (!vendor || !product) return false;
  info.usbVendorId = *vendor;
  info.usbProductId = *product;
  std::wstring serial;
  if (id.rfind(L"USB\\", 0) == 0) {
    const auto last = id.rfind(L'\\');
    if (last != std::wstring::npos && last > 4) serial = id.substr(last + 1);
    // A serial number Windows made up itself holds '&' (the port's place on the hub).
    if (serial.find(L'&') != std::wstring::npos) serial.clear();
  } else if (id.rfind(L"FTDIBUS\\", 0) == 0) {
    const auto plus = id.find(L'+', id.find(L"PID_"));
    const auto slash = id.find(L'\\', 8);
    if (plus != std::wstring::npos && slash != std::wstring::npos && slash > plus) {
      serial = id.substr(plus + 1, slash - plus - 1);
      // The driver adds a letter for the channel of the chip ("A").
      if (!serial.empty() && serial.back() == L'A') serial.pop_back();
    }
  }
  info.serialNumber = automation::Narrow(serial);
  info.transport = "usb";
  return true;
}

void ReadTransport(DEVINST instance, PortInfo& info) {
  const std::wstring id = InstanceId(instance);
  if (id.rfind(L"BTHENUM\\", 0) == 0) {
    info.transport = "bluetooth";
    return;
  }
  if (ReadUsbIds(id, info)) return;
  DEVINST parent = 0;
  if (CM_Get_Parent(&parent, instance, 0) == CR_SUCCESS) ReadUsbIds(InstanceId(parent), info);
}

bool IsComName(const std::wstring& name) {
  if (name.size() < 4 || name.size() > 6 || _wcsnicmp(name.c_str(), L"COM", 3) != 0) return false;
  return std::all_of(name.begin() + 3, name.end(),
                     [](wchar_t c) { return c >= L'0' && c <= L'9'; });
}

void AddDeviceManagerPorts(std::vector<PortInfo>& ports, std::set<std::string>& seen) {
  HDEVINFO devices = SetupDiGetClassDevsW(&GUID_DEVCLASS_PORTS, nullptr, nullptr, DIGCF_PRESENT);
  if (devices == INVALID_HANDLE_VALUE) return;
  SP_DEVINFO_DATA device{};
  device.cbSize = sizeof device;
  for (DWORD index = 0; SetupDiEnumDeviceInfo(devices, index, &device); ++index) {
    HKEY key = SetupDiOpenDevRegKey(devices, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
    if (key == INVALID_HANDLE_VALUE) continue;
    const std::wstring portName = RegistryText(key, L"PortName");
    RegCloseKey(key);
    if (!IsComName(portName)) continue;  // printer ports share the class
    PortInfo info;
    info.name = automation::Narrow(portName);
    info.transport = "native";
    std::wstring description = DeviceProperty(devices, device, SPDRP_FRIENDLYNAME);
    if (description.empty()) description = DeviceProperty(devices, device, SPDRP_DEVICEDESC);
    info.description = automation::Narrow(description);
    ReadTransport(device.DevInst, info);
    if (seen.insert(info.name).second) ports.push_back(std::move(info));
  }
  SetupDiDestroyDeviceInfoList(devices);
}

// COM names the system maps to a device, whether a device node stands behind them or not.
void AddMappedComNames(std::vector<PortInfo>& ports, std::set<std::string>& seen) {
  wchar_t target[1024];
  for (int number = 1; number <= kHighestComNumber; ++number) {
    const std::wstring name = L"COM" + std::to_wstring(number);
    if (QueryDosDeviceW(name.c_str(), target, static_cast<DWORD>(std::size(target))) == 0) {
      continue;
    }
    PortInfo info;
    info.name = automation::Narrow(name);
    info.transport = "native";
    if (seen.insert(info.name).second) ports.push_back(std::move(info));
  }
}

// Under wine a COM port is a link in the prefix's dosdevices folder (com7 -> /dev/ttyUSB0),
// which wine resolves when the port is opened and shows to none of the calls above unless
// wine made the link itself. Wine is told by its ntdll, and the folder is named in Windows
// terms by wine's own kernel32.
void AddWineComLinks(std::vector<PortInfo>& ports, std::set<std::string>& seen) {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  if (ntdll == nullptr || kernel == nullptr || !GetProcAddress(ntdll, "wine_get_version")) return;
  using DosFileName = wchar_t* (*)(const char*);
  // Through void*: a function's address from GetProcAddress converts back to its own type.
  auto dosFileName = reinterpret_cast<DosFileName>(
      reinterpret_cast<void*>(GetProcAddress(kernel, "wine_get_dos_file_name")));
  if (dosFileName == nullptr) return;
  std::string prefix;
  if (const char* set = std::getenv("WINEPREFIX"); set != nullptr && *set != '\0') {
    prefix = set;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    prefix = std::string(home) + "/.wine";
  } else {
    return;
  }
  wchar_t* folder = dosFileName((prefix + "/dosdevices").c_str());
  if (folder == nullptr) return;
  const std::wstring pattern = std::wstring(folder) + L"\\com*";
  HeapFree(GetProcessHeap(), 0, folder);
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileW(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    std::wstring name = found.cFileName;
    if (!IsComName(name)) continue;
    for (wchar_t& c : name) c = static_cast<wchar_t>(std::towupper(c));
    PortInfo info;
    info.name = automation::Narrow(name);
    info.transport = "native";
    if (seen.insert(info.name).second) ports.push_back(std::move(info));
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

}  // namespace

std::vector<PortInfo> ListPorts() {
  std::vector<PortInfo> ports;
  std::set<std::string> seen;
  AddDeviceManagerPorts(ports, seen);
  AddMappedComNames(ports, seen);
  AddWineComLinks(ports, seen);
  std::sort(ports.begin(), ports.end(),
            [](const PortInfo& a, const PortInfo& b) { return a.name < b.name; });
  return ports;
}

}  // namespace brellix
