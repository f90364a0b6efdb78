// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// Learning the length of a binary record from the line, for an object that does not know the
// controller's generation or format: once per open and format, on the first record read.
#include <algorithm>
#include <cmath>

#include "link/ControllerImpl.h"
#include "link/ReadLimits.h"

namespace brellix {
namespace {

// How long the line must stay quiet after a record before the record counts as whole: longer
// than a USB adapter's latency timer (16 ms by default), with room for a host that is busy.
constexpr double kQuietAfterRecord = 0.1;
// On a line whose bytes come with pauses (a slow controller, a burst behind a latency timer),
// the quiet must also be several times the longest pause met inside the record.
constexpr double kQuietPauses = 4.0;
// What a port time-out of 0 milliseconds means to the port.
constexpr double kDefaultPortTimeOut = 0.35;

}  // namespace

RecordFormat ControllerImpl::CurrentRecordFormat() const {
  RecordFormat format;
  format.mode = dataMode;
  format.type = dataType;
  format.checkSum = checkSumOn;
  unsigned axes = 0;
  for (unsigned i = 0; i < 6; ++i) axes |= static_cast<unsigned>(axisEnabled[i]) << i;
  format.axes = static_cast<std::uint8_t>(axes);
  format.wide = generation.sixteenBitMatrix;
  return format;
}

bool ControllerImpl::RecordShapeKnown() const {
  return generation.known || learntFormat == CurrentRecordFormat();
}

double ControllerImpl::PortTimeOut() const {
  // As the port takes the property: whole milliseconds, 0 for its default.
  const double ms = std::nearbyint(timeOutSeconds * 1000.0);
  return ms > 0 ? ms / 1000.0 : kDefaultPortTimeOut;
}

std::string ControllerImpl::ReadRecordToQuiet(std::size_t length) {
  const double timeOut = PortTimeOut();
  std::int32_t have = port->WaitForInput(1, timeOut, *clock);
  if (have <= 0) return {};
  double last = clock->Now();
  double longestPause = 0.0;
  const auto most = static_cast<std::int32_t>(length + limits::kShortText);
  while (have < most) {
    // Before the whole record has come, the rest may take what a read waits; after it, nothing
    // more may come for longer than any pause between its bytes.
    const double wait = static_cast<std::size_t>(have) < length
                            ? timeOut
                            : std::max(kQuietAfterRecord, kQuietPauses * longestPause);
    const std::int32_t more = port->WaitForInput(have + 1, wait, *clock);
    if (more <= have) break;
    const double now = clock->Now();
    longestPause = std::max(longestPause, now - last);
    last = now;
    have = more;
  }
  return port->Read(have);
}

}  // namespace brellix
