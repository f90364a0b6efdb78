#include "link/LineSettings.h"

#include <charconv>
#include <vector>

namespace brellix {
namespace {

struct Rate {
  int baud;
  speed_t speed;
};

// The rates termios can set by name; others would need the driver's custom-divisor paths.
constexpr Rate kRates[] = {
    {50, B50},           {75, B75},         {110, B110},       {134, B134},     {150, B150},
    {200, B200},         {300, B300},       {600, B600},       {1200, B1200},   {1800, B1800},
    {2400, B2400},       {4800, B4800},     {9600, B9600},     {19200, B19200}, {38400, B38400},
    {57600, B57600},     {115200, B115200}, {230400, B230400},
#ifdef B460800
    {460800, B460800},
#endif
#ifdef B500000
    {500000, B500000},
#endif
#ifdef B576000
    {576000, B576000},
#endif
#ifdef B921600
    {921600, B921600},
#endif
#ifdef B1000000
    {1000000, B1000000},
#endif
#ifdef B1152000
    {1152000, B1152000},
#endif
#ifdef B1500000
    {1500000, B1500000},
#endif
#ifdef B2000000
    {2000000, B2000000},
#endif
#ifdef B2500000
    {2500000, B2500000},
#endif
#ifdef B3000000
    {3000000, B3000000},
#endif
#ifdef B3500000
    {3500000, B3500000},
#endif
#ifdef B4000000
    {4000000, B4000000},
#endif
};

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

std::vector<std::string_view> SplitFields(std::string_view s) {
  std::vector<std::string_view> fields;
  for (;;) {
    auto comma = s.find(',');
    fields.push_back(Trim(s.substr(0, comma)));
    if (comma == std::string_view::npos) return fields;
    s.remove_prefix(comma + 1);
  }
}

std::optional<int> WholeNumber(std::string_view s) {
  int value = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<LineSettings> ParseLineSettings(std::string_view options, std::string* why) {
  auto fail = [&](const std::string& reason) -> std::optional<LineSettings> {
    if (why) {
      *why = "The line settings \"" + std::string(options) + "\" are wrong: " + reason +
             " (they read baud,parity,data bits,stop bits, e.g. 9600,n,8,1).";
    }
    return std::nullopt;
  };
  LineSettings settings;
  if (Trim(options).empty()) return settings;

  auto fields = SplitFields(options);
  if (fields.size() != 4) {
    return fail("there are " + std::to_string(fields.size()) + " fields where 4 belong");
  }

  auto baud = WholeNumber(fields[0]);
  if (!baud) return fail("the baud rate \"" + std::string(fields[0]) + "\" is not a number");
  const Rate* rate = nullptr;
  for (const Rate& r : kRates) {
    if (r.baud == *baud) rate = &r;
  }
  if (rate == nullptr) {
    return fail("the baud rate " + std::to_string(*baud) +
                " is not one a serial line here can take");
  }
  settings.baud = rate->baud;
  settings.speed = rate->speed;

  const std::string parityText(fields[1]);
  if (fields[1].size() != 1)
    return fail("the parity \"" + parityText + "\" is not n, e, o, m or s");
  char parity = fields[1][0];
  if (parity >= 'A' && parity <= 'Z') parity = static_cast<char>(parity - 'A' + 'a');
  switch (parity) {
    case 'n':
    case 'e':
    case 'o':
      break;
    case 'm':
    case 's':
#ifndef CMSPAR
      // Mark and space parity need the driver's "stick parity" flag.
      return fail("mark and space parity need a driver flag this system does not have");
#endif
      break;
    default:
      return fail("the parity \"" + parityText + "\" is not n, e, o, m or s");
  }
  settings.parity = parity;

  auto dataBits = WholeNumber(fields[2]);
  if (!dataBits || *dataBits < 5 || *dataBits > 8) {
    return fail("the data bits \"" + std::string(fields[2]) + "\" are not 5, 6, 7 or 8");
  }
  settings.dataBits = *dataBits;

  if (fields[3] == "1") {
    settings.stopBits = StopBits::kOne;
  } else if (fields[3] == "1.5") {
    settings.stopBits = StopBits::kOneAndHalf;
  } else if (fields[3] == "2") {
    settings.stopBits = StopBits::kTwo;
  } else {
    return fail("the stop bits \"" + std::string(fields[3]) + "\" are not 1, 1.5 or 2");
  }
  return settings;
}

}  // namespace brellix
