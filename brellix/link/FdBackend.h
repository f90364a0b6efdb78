#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "brellix/PortBackend.h"

namespace brellix {

// What the device and TCP backends share: one non-blocking file descriptor, waited on with
// poll(). The descriptor is closed with the backend.
class FdBackend : public PortBackend {
 public:
  ~FdBackend() override;
  FdBackend(const FdBackend&) = delete;
  FdBackend& operator=(const FdBackend&) = delete;

  bool Write(std::string_view bytes) override;
  std::size_t ReadAvailable(std::string& into) override;
  bool WaitForInput(double seconds) override;
  // FIONREAD: the count the driver holds, without taking it.
  std::optional<std::size_t> Waiting() override;

  // How long a write may make no progress at all before it is given up as failed.
  void SetWriteStallLimit(double seconds) { writeStallSeconds_ = seconds; }

  // System calls made on the line so far, for measuring what a transaction costs.
  struct SystemCalls {
    std::uint64_t reads = 0, writes = 0, polls = 0, controls = 0;
    std::uint64_t Total() const { return reads + writes + polls + controls; }
  };
  const SystemCalls& Calls() const { return calls_; }

  // False once the other end is gone: nothing more can be read or written.
  bool Connected() const { return !gone_; }

 protected:
  explicit FdBackend(int fd) : fd_(fd) {}
  int Fd() const { return fd_; }
  // Counts a control call (ioctl, tcflush) a backend makes on the descriptor.
  void CountControlCall() { ++calls_.controls; }
  // One write system call: the number of bytes taken, or -1 with errno set.
  virtual long WriteSome(const char* data, std::size_t size);

 private:
  int fd_;
  bool gone_ = false;
  double writeStallSeconds_ = 10.0;
  SystemCalls calls_;
};

// Milliseconds for poll() that never end a wait before `seconds`: rounding down would turn the
// last fraction of a millisecond into a run of zero-length polls.
int PollMilliseconds(double seconds);

}  // namespace brellix
