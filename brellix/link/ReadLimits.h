// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <cstddef>

// How much a reader takes from the line while it waits for one character or one record. Each
// such wait already ends when the port's time-out passes with nothing received; these end it
// for a controller that keeps sending without ever sending what the reader waits for (one
// still streaming for an earlier program, one in another data format, a line full of noise).
namespace brellix::limits {

// The echo of a command line before its ACK or NAK, a report of the controller, one line of a
// stream, the search for the next record of a stream.
inline constexpr std::size_t kShortText = 4 * 1024;
// A command's reply (the largest dumps are a few kilobytes), the banner and start-up output
// of a restart, the answers the monitoring and calibration-information readers wait for.
inline constexpr std::size_t kReply = 64 * 1024;
// The stream that may still arrive behind "QR", beyond what had arrived before it went out:
// what an adapter, a serial server and the system's buffers hold, with room to spare. Past it
// (or past the time the echo may take) "QR" is sent again.
inline constexpr std::size_t kStreamDrain = 256 * 1024;
// What the first "QR" may find ahead of its echo: a stream read more slowly than it came leaves
// the system's buffers full, and on a TCP connection those of both ends hold several MiB that
// no count of waiting input shows.
inline constexpr std::size_t kStreamBacklog = 16 * 1024 * 1024;

}  // namespace brellix::limits
