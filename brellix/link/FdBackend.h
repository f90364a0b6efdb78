// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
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

 protected:
  explicit FdBackend(int fd) : fd_(fd) {}
  int Fd() const { return fd_; }
  // Counts a control call (ioctl, tcflush) a backend makes on the descriptor.
  void CountControlCall() { ++calls_.controls; }
  // One write system call: the number of bytes taken, or -1 with errno set.
  virtual long WriteSome(const char* data, std::size_t size);
  // What a read that finds the end of the line means on this kind of line.
  virtual std::string EndOfLine() const;
  // Whether anything at all came on the line since it opened.
  bool ReceivedAny() const { return receivedAny_; }

 private:
  // The line is dead after `what` failed with `error`; gone, with the reason, when the error
  // says the device has gone.
  void CallFailed(const char* what, int error);
  // The line is dead and the device gone, for `why`.
  void Gone(std::string why);
  // After a poll that found no event asked for: the hang-up or the error it reported, if any.
  bool HungUp(short revents);
  // The wait of a line that has failed: false, with the reason told, when its device has gone;
  // otherwise the time passes as on a silent line.
  bool WaitWhenDead(double seconds);

  int fd_;
  bool dead_ = false;
  // Why the device has gone, once a hang-up, an end of the line or an error that means so was
  // met; empty otherwise, a line that failed in another way among them.
  std::string goneReason_;
  double writeStallSeconds_ = 10.0;
  SystemCalls calls_;
  bool receivedAny_ = false;
};

// Milliseconds for poll() that never end a wait before `seconds`: rounding down would turn the
// last fraction of a millisecond into a run of zero-length polls.
int PollMilliseconds(double seconds);

}  // namespace brellix
