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

  // How long a write may make no progress at all before it is given up as failed.
  void SetWriteStallLimit(double seconds) { writeStallSeconds_ = seconds; }

  // System calls made so far, for measuring how reads are batched.
  std::uint64_t ReadCalls() const { return readCalls_; }
  std::uint64_t PollCalls() const { return pollCalls_; }

  // False once the other end is gone: nothing more can be read or written.
  bool Connected() const { return !gone_; }

 protected:
  explicit FdBackend(int fd) : fd_(fd) {}
  int Fd() const { return fd_; }
  // One write system call: the number of bytes taken, or -1 with errno set.
  virtual long WriteSome(const char* data, std::size_t size);

 private:
  int fd_;
  bool gone_ = false;
  double writeStallSeconds_ = 10.0;
  std::uint64_t readCalls_ = 0;
  std::uint64_t pollCalls_ = 0;
};

// Milliseconds for poll() that never end a wait before `seconds`: rounding down would turn the
// last fraction of a millisecond into a run of zero-length polls.
int PollMilliseconds(double seconds);

}  // namespace brellix
