#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <vector>

#include "HostClock.h"
#include "Records.h"

namespace brellix::cli {

// A record of one controller of a stream, with the host time it arrived at.
struct Arrival {
  std::size_t port = 0;  // which of the stream's ports
  double time = 0.0;     // seconds on the run's one clock
  Sample sample;
};

// The records of every controller of a stream on their way to the one output. Each reader
// (one thread per controller) stamps its record with the clock as it puts it in, under the
// queue's lock: so the queue's order is the order of the stamps, and the streams of several
// controllers come out merged in host-time order as they arrive, with no record held back to
// wait for a slower controller. The room is bounded: while the output cannot keep up, a reader
// waits for room before it takes its next record from the line, as a stream of one controller
// waits for its output, and the controller's records wait in the line's buffers meanwhile.
class ArrivalQueue {
 public:
  ArrivalQueue(const HostClock& clock, std::size_t room, std::size_t readers);

  // Stamps the record with the clock and queues it; returns the stamp. Waits while the queue
  // is full, until the writer takes some or the stream is asked to stop.
  double Push(std::size_t port, const Sample& sample);
  // A reader has ended: its stream stopped or failed.
  void ReaderDone();

  // Asks the readers to stop: they take no further record, and what they took still comes out.
  void Stop();
  bool Stopping() const;

  // Moves the queued records into `out`, oldest first; waits up to `wait` while none is queued.
  // False once every reader has ended and nothing is left.
  bool Take(std::vector<Arrival>& out, std::chrono::milliseconds wait);

 private:
  const HostClock& clock_;
  const std::size_t room_;
  mutable std::mutex mutex_;
  // The writer waits for records, the readers for room; each side is woken only while the
  // other waits, so that a record on its way costs no wake-up of a thread that is busy.
  std::condition_variable arrived_;
  std::condition_variable roomMade_;
  bool writerWaiting_ = false;
  std::size_t readersWaiting_ = 0;
  std::deque<Arrival> queue_;
  std::size_t readers_;
  bool stopping_ = false;
};

}  // namespace brellix::cli
