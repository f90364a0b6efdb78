// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <cstdint>
#include <string>

#include "brellix/SerialPort.h"

// Why the last Open of a Port on this thread failed, kept beside the Open result that the
// serial port layer gives, as errno is beside a system call's: the Controller may hold its
// port through layers of its host's (a tracing port, a counting port) that pass only the
// result on. A port and its Controller are used on one thread, so the note is per thread.
namespace brellix::link {

// Called by Port::Open: the reason of a failure (or of a port that may be in use), or empty.
void NoteOpenFailure(std::string reason);
// The reason noted by the last Open on this thread, which is forgotten with it.
std::string TakeOpenFailure();

// What an Open of a SerialPort came to, with its reason beside it. SerialPort::Open gives a
// number (1 opened, 0 failed, 2 in use by another program) because its signature is fixed for
// the ports hosts write; the reason a Port gives travels beside that number (above), through
// whatever ports of the host's wrap it.
struct OpenResult {
  enum class Outcome : std::uint8_t { Opened, Failed, InUse, Other };
  Outcome outcome = Outcome::Failed;
  // Why it failed (or why the port may be in use), as the port told it; empty when it did not.
  std::string reason;
};

// Opens `port` and takes the reason of this Open, never one of an earlier Open.
OpenResult OpenWithReason(SerialPort& port, const std::string& name, const std::string& options);

}  // namespace brellix::link
