// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "link/LineSpeed.h"

#include <optional>

namespace brellix {
namespace {

struct Rate {
  int baud;
  LineSpeed speed;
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

}  // namespace

// Only an exact match counts: 9600 gives B9600, while 9601, or a rate the platform lacks, gives an
// empty result that must be checked before use.
std::optional<LineSpeed> LineSpeedOf(int baud) {
  for (const Rate& rate : kRates) {
    if (rate.baud == baud) return rate.speed;
  }
  return std::nullopt;
}

// Settled at compile time: CMSPAR, the termios flag for mark and space parity, is an extension
// that not every POSIX system defines.
bool SupportsStickParity() {
#ifdef CMSPAR
  return true;
#else
  return false;
#endif
}

}  // namespace brellix
