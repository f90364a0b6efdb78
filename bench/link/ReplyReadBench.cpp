// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// The cost of reading a controller reply one character at a time through a Port on a
// pseudo-terminal, as the command transaction does, and how many read and poll system calls
// the port makes for it.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "CountedDevice.h"
#include "brellix/Port.h"

namespace {

using brellix::Port;
using brellix::bench::CountedBackend;
using brellix::bench::RegisterCountedDevices;

constexpr int kReplyLength = 64;

// The controller's end of a pseudo-terminal and a Port on the other end.
class Line {
 public:
  // Any failure on the way leaves ok_ false, which the benchmark must test through Ok() before it
  // uses the port.
  Line() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    char name[128];
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0 ||
        ::ptsname_r(master_, name, sizeof name) != 0)
      return;
    // Registered before Open, whose device name carries the "counted:" prefix.
    RegisterCountedDevices();
    ok_ = port.Open(std::string("counted:") + name, "9600,n,8,1") == 1;
    port.SetTimeout(1000);
  }
  ~Line() {
    // The port closes first, while the other end of the pseudo-terminal still exists.
    port.Close();
    if (master_ >= 0) ::close(master_);
  }
  bool Ok() const { return ok_; }
  bool Send(const std::string& bytes) const {
    // A short write counts as failure, since the reader expects the whole reply.
    return ::write(master_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  }

  Port port;

 private:
  int master_ = -1;
  bool ok_ = false;
};

// 62 digits running 0 to 9 over and over, then the carriage return and prompt, 64 characters in
// all. Neighbouring digits differ, so a lost or swapped one shows in the comparison.
std::string Reply() {
  std::string reply;
  for (int i = 0; i < kReplyLength - 2; ++i) reply.push_back(static_cast<char>('0' + i % 10));
  reply += "\r>";
  return reply;
}

// Each iteration writes a whole reply and then takes it back through readOne, which returns one
// character as a string; the write is part of the measured time.
template <class ReadOne>
void RunReplies(benchmark::State& state, ReadOne readOne) {
  Line line;
  if (!line.Ok()) {
    state.SkipWithError("no pseudo-terminal");
    return;
  }
  const std::string reply = Reply();
  // The backend's counts run on from earlier work, so only the difference from here belongs to
  // this run.
  auto readsBefore = CountedBackend()->Calls().reads;
  auto pollsBefore = CountedBackend()->Calls().polls;
  for (auto _ : state) {
    if (!line.Send(reply)) {
      state.SkipWithError("write to the pseudo-terminal failed");
      break;
    }
    std::string got;
    for (int i = 0; i < kReplyLength; ++i) got += readOne(line.port);
    if (got != reply) {
      state.SkipWithError("reply came back changed");
      break;
    }
    benchmark::DoNotOptimize(got);
  }
  double replies = static_cast<double>(state.iterations());
  // Calls are averaged per reply: 64 would mean one read for every character, 1 a single read for
  // the whole reply.
  state.counters["reads/reply"] =
      static_cast<double>(CountedBackend()->Calls().reads - readsBefore) / replies;
  state.counters["polls/reply"] =
      static_cast<double>(CountedBackend()->Calls().polls - pollsBefore) / replies;
  // Items are characters, not replies, so the rate shown is characters per second.
  state.SetItemsProcessed(state.iterations() * kReplyLength);
}

void BM_ReplyReadOneCharacterAtATime(benchmark::State& state) {
  RunReplies(state, [](Port& port) { return port.Read(1); });
}
BENCHMARK(BM_ReplyReadOneCharacterAtATime)
    ->Name("Port/reply read one character at a time")
    ->UseRealTime();

void BM_ReplyReadByteAtATime(benchmark::State& state) {
  // ReadByte returns a number, made a one-character string here so both benchmarks share the same
  // loop and check.
  RunReplies(state, [](Port& port) { return std::string(1, static_cast<char>(port.ReadByte())); });
}
BENCHMARK(BM_ReplyReadByteAtATime)->Name("Port/reply read one byte at a time")->UseRealTime();

}  // namespace
