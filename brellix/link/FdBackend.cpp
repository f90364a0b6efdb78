#include "link/FdBackend.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <optional>

namespace brellix {
namespace {

// One read takes at most this much; a burst larger than that takes a few reads.
constexpr std::size_t kReadChunk = 16 * 1024;
// Bounds one ReadAvailable, so a peer that never stops sending cannot keep the caller here.
constexpr std::size_t kReadAvailableLimit = 1024 * 1024;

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

bool FdBackend::Write(std::string_view bytes) {
  using Steady = std::chrono::steady_clock;
  const auto stallLimit = std::chrono::duration_cast<Steady::duration>(
      std::chrono::duration<double>(writeStallSeconds_));
  // The stall is timed from the last progress, and the clock is read only once a write has to
  // wait: a line that takes every byte at once, as nearly always, costs no look at it.
  std::optional<Steady::time_point> giveUpAt;
  std::size_t done = 0;
  while (done < bytes.size()) {
    if (gone_) return false;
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
      if (r > 0 && (p.revents & POLLOUT) == 0 && (p.revents & (POLLERR | POLLHUP | POLLNVAL))) {
        gone_ = true;
        return false;
      }
      continue;
    }
    // EPIPE, EIO, ECONNRESET and the like: the line is gone.
    gone_ = true;
    return false;
  }
  return !gone_;
}

std::size_t FdBackend::ReadAvailable(std::string& into) {
  std::size_t added = 0;
  char chunk[kReadChunk];
  while (!gone_ && added < kReadAvailableLimit) {
    ++calls_.reads;
    ssize_t n = ::read(fd_, chunk, sizeof chunk);
    if (n > 0) {
      into.append(chunk, static_cast<std::size_t>(n));
      added += static_cast<std::size_t>(n);
      // A short read took everything there was; asking again would only cost a call.
      if (static_cast<std::size_t>(n) < sizeof chunk) break;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    // End of file, a hang-up or a read error: nothing more will come.
    gone_ = true;
  }
  return added;
}

std::optional<std::size_t> FdBackend::Waiting() {
  if (gone_) return std::nullopt;
  int count = 0;
  ++calls_.controls;
  if (::ioctl(fd_, FIONREAD, &count) != 0 || count < 0) return std::nullopt;
  return static_cast<std::size_t>(count);
}

bool FdBackend::WaitForInput(double seconds) {
  if (gone_) return false;
  pollfd p{fd_, POLLIN, 0};
  ++calls_.polls;
  int r = ::poll(&p, 1, PollMilliseconds(seconds));
  if (r == 0 || (r < 0 && errno == EINTR)) return true;  // the caller looks at its deadline
  if (r < 0) {
    // poll itself failing would fail the same way at once on every try.
    gone_ = true;
    return false;
  }
  if ((p.revents & POLLIN) == 0 && (p.revents & (POLLERR | POLLHUP | POLLNVAL))) {
    gone_ = true;
    return false;
  }
  return true;
}

}  // namespace brellix
