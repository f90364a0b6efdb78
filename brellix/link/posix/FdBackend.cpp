// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "link/FdBackend.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>

namespace brellix {
namespace {

// One read takes at most this much; a burst larger than that takes a few reads.
constexpr std::size_t kReadChunk = 16 * 1024;
// Bounds one ReadAvailable, so a peer that never stops sending cannot keep the caller here.
constexpr std::size_t kReadAvailableLimit = 1024 * 1024;

// The errors of a read or a write that mean the device itself has gone, each by its name: a
// pseudo-terminal whose other end has closed and a USB adapter pulled out answer EIO (or ENXIO,
// ENODEV) from then on; a TCP peer that closed or reset the connection answers EPIPE or
// ECONNRESET. Anything else (EBADF, EINVAL, ENOMEM) is a line that failed, not a device away.
const char* GoneErrorName(int error) {
  switch (error) {
    case EIO:
      return "EIO";
    case ENXIO:
      return "ENXIO";
    case ENODEV:
      return "ENODEV";
    case EPIPE:
      return "EPIPE";
    case ECONNRESET:
      return "ECONNRESET";
    case ECONNABORTED:
      return "ECONNABORTED";
    case ENOTCONN:
      return "ENOTCONN";
    case ETIMEDOUT:
      return "ETIMEDOUT";
    case EHOSTUNREACH:
      return "EHOSTUNREACH";
    case ENETRESET:
      return "ENETRESET";
    default:
      return nullptr;
  }
}

}  // namespace

int PollMilliseconds(double seconds) {
  if (!(seconds > 0)) return 0;
  double ms = std::ceil(seconds * 1000.0);
  if (ms >= static_cast<double>(INT_MAX)) return INT_MAX;
  return static_cast<int>(ms);
}

FdBackend::~FdBackend() {
  if (fd_ >= 0) ::close(fd_);
}

long FdBackend::WriteSome(const char* data, std::size_t size) {
  return ::write(fd_, data, size);
}

std::string FdBackend::EndOfLine() const {
  return "the line hung up: a read found its end";
}

void FdBackend::CallFailed(const char* what, int error) {
  dead_ = true;
  if (const char* name = GoneErrorName(error)) {
    goneReason_ = std::string(what) + " failed with " + name + " (" + std::strerror(error) + ")";
  }
}

void FdBackend::Gone(std::string why) {
  dead_ = true;
  goneReason_ = std::move(why);
}

bool FdBackend::HungUp(short revents) {
  if (revents & POLLNVAL) {
    // The descriptor itself is not open: a fault of this program, not of the device.
    dead_ = true;
    return true;
  }
  if (revents & POLLHUP) {
    Gone("the line hung up (POLLHUP)");
    return true;
  }
  if (revents & POLLERR) {
    Gone("the line reported an error (POLLERR)");
    return true;
  }
  return false;
}

bool FdBackend::WaitWhenDead(double seconds) {
  if (!goneReason_.empty()) {
    TellDeviceGone(goneReason_);
    return false;
  }
  ::poll(nullptr, 0, PollMilliseconds(seconds));
  return true;
}

bool FdBackend::Write(std::string_view bytes) {
  using Steady = std::chrono::steady_clock;
  const auto stallLimit = std::chrono::duration_cast<Steady::duration>(
      std::chrono::duration<double>(writeStallSeconds_));
  // The stall is timed from the last progress, and the clock is read only once a write has to
  // wait: a line that takes every byte at once, as nearly always, costs no look at it.
  std::optional<Steady::time_point> giveUpAt;
  std::size_t done = 0;
  while (done < bytes.size()) {
    if (dead_) return false;
    ++calls_.writes;
    long n = WriteSome(bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      giveUpAt.reset();
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // The output queue is full: wait until it takes more, but not forever.
      if (!giveUpAt) giveUpAt = Steady::now() + stallLimit;
      double left = std::chrono::duration<double>(*giveUpAt - Steady::now()).count();
      if (left <= 0) return false;
      pollfd p{fd_, POLLOUT, 0};
      ++calls_.polls;
      int r = ::poll(&p, 1, PollMilliseconds(left));
      if (r < 0 && errno == EINTR) continue;
      if (r < 0) return false;
      if (r > 0 && (p.revents & POLLOUT) == 0 && HungUp(p.revents)) return false;
      continue;
    }
    // EPIPE, EIO, ECONNRESET: the device has gone; anything else, the line has failed.
    CallFailed("writing", n < 0 ? errno : 0);
    return false;
  }
  return !dead_;
}

std::size_t FdBackend::ReadAvailable(std::string& into) {
  std::size_t added = 0;
  char chunk[kReadChunk];
  while (!dead_ && added < kReadAvailableLimit) {
    ++calls_.reads;
    ssize_t n = ::read(fd_, chunk, sizeof chunk);
    if (n > 0) {
      into.append(chunk, static_cast<std::size_t>(n));
      added += static_cast<std::size_t>(n);
      receivedAny_ = true;
      // A short read took everything there was; asking again would only cost a call.
      if (static_cast<std::size_t>(n) < sizeof chunk) break;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    // The end of the line (a read of nothing, which a raw line with VMIN 1 gives only when it
    // has hung up) or a read error: nothing more will come.
    if (n == 0) {
      Gone(EndOfLine());
    } else {
      CallFailed("reading", errno);
    }
  }
  return added;
}

std::optional<std::size_t> FdBackend::Waiting() {
  // A line that has hung up fails the count too; the read that follows finds out why.
  if (dead_) return std::nullopt;
  int count = 0;
  ++calls_.controls;
  if (::ioctl(fd_, FIONREAD, &count) != 0 || count < 0) return std::nullopt;
  return static_cast<std::size_t>(count);
}

bool FdBackend::WaitForInput(double seconds) {
  if (dead_) return WaitWhenDead(seconds);
  pollfd p{fd_, POLLIN, 0};
  ++calls_.polls;
  int r = ::poll(&p, 1, PollMilliseconds(seconds));
  if (r == 0 || (r < 0 && errno == EINTR)) return true;  // the caller looks at its deadline
  if (r < 0) {
    // poll itself failing would fail the same way at once on every try.
    dead_ = true;
    return WaitWhenDead(seconds);
  }
  // A hang-up with input still waiting: the input is read first, and the read finds the end.
  if ((p.revents & POLLIN) == 0 && HungUp(p.revents)) return WaitWhenDead(seconds);
  return true;
}

}  // namespace brellix
