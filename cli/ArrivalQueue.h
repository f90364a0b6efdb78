// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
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
// (one thread per controller) has a lane of its own and stamps its record with the clock as it
// puts it in, under its lane's lock, so readers never wait for one another. The writer merges
// the lanes in the order of the stamps: it reads the clock, then empties every lane; any record
// stamped before that reading was in its lane by then, so everything up to it comes out, in
// host-time order, and what was stamped after waits for the next take (which follows at once).
// No record is held back to wait for a slower controller. The room is bounded: while the
// output cannot keep up, a reader waits for room before it takes its next record from the
// line, as a stream of one controller waits for its output, and the controller's records wait
// in the line's buffers meanwhile.
class ArrivalQueue {
 public:
  // `room` records in all, shared out among the readers' lanes.
  ArrivalQueue(const HostClock& clock, std::size_t room, std::size_t readers);

  // Stamps the record with the clock and queues it in the lane of `port` (below `readers`);
  // returns the stamp. Waits while the lane is full, until the writer takes from it or the
  // stream is asked to stop.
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
  struct Lane {
    std::mutex mutex;
    std::condition_variable room;
    std::deque<Arrival> records;
  };

  bool AnyQueued();

  const HostClock& clock_;
  std::size_t laneRoom_;
  std::vector<std::unique_ptr<Lane>> lanes_;
  // The writer waits for records under this lock; a reader wakes it only while it waits.
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::atomic<bool> writerWaiting_{false};
  std::atomic<std::size_t> readers_;
  std::atomic<bool> stopping_{false};
  // The writer's own: records taken from the lanes that were stamped after its clock reading.
  std::vector<Arrival> held_;
};

}  // namespace brellix::cli
