// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "brellix/SerialPort.h"
#include "brellix/VirtualClock.h"

namespace brellix::testing {

// A serial port that plays a script on the virtual clock: it records every byte written with
// the time it was written at, and delivers scripted replies, each either at once or after the
// written bytes contain a trigger text. A read that cannot be satisfied moves the clock on by
// the time-out (or to the next scripted delivery), exactly as a silent line would.
class ScriptedPort : public SerialPort {
 public:
  struct Write {
    double time;
    std::string bytes;
  };

  explicit ScriptedPort(std::shared_ptr<VirtualClock> clock);

  // Bytes readable from now on (after `delay` seconds).
  ScriptedPort& Reply(std::string bytes, double delay = 0.0);
  // Bytes that become readable once everything written since the previous trigger fired holds
  // `trigger`; triggers fire in the order they were given.
  ScriptedPort& On(std::string trigger, std::string bytes, double delay = 0.0);

  // Bytes that become readable `delay` seconds after the host's write number `write` (counted
  // from 1 over the port's life; 0: now), as a controller answers what it was sent. Given in the
  // order of their writes.
  ScriptedPort& AfterWrite(std::size_t write, std::string bytes, double delay = 0.0);

  // From now on the line never falls silent: whenever the scripted bytes run short, `pattern`
  // comes again and again, at once, as from a controller that keeps sending without pause. A
  // purge drops what waits but does not stop it. The clock does not move for it, so only a
  // bound on the bytes taken ends a reader's loop.
  ScriptedPort& Flood(std::string pattern);
  // The same flood, from the moment the written bytes hold `trigger` (in turn with the triggers
  // of On), after `bytes`.
  ScriptedPort& FloodOn(std::string trigger, std::string bytes, std::string pattern);
  // Bytes the flood has delivered so far.
  std::size_t Flooded() const { return flooded_; }

  // Everything written, in order, as one text.
  std::string Written() const;
  const std::vector<Write>& Writes() const { return writes_; }
  // Every call of the port, in order, e.g. "Open(sim:,9600,n,8,1)", "SetTimeout(350)".
  const std::vector<std::string>& Calls() const { return calls_; }
  // Scripted bytes not yet read; triggers not yet fired.
  std::string Unread() const;
  std::size_t PendingTriggers() const { return triggers_.size(); }
  int TimeoutMilliseconds() const { return timeoutMs_; }

  void SetOpenResult(std::int32_t result) { openResult_ = result; }

  std::int32_t Open(const std::string& name, const std::string& options) override;
  void Close() override;
  void PrepareOpen(std::int32_t value) override;
  void SetBufferSizes(std::int32_t input, std::int32_t output) override;
  void SetTimeout(std::int32_t milliseconds) override;
  void SetInputMode(std::int32_t mode) override;
  void WriteString(const std::string& text) override;
  std::int32_t WriteChars(const std::string& text, std::int32_t count) override;
  void WriteByte(std::int32_t code) override;
  std::int32_t InputCount() override;
  std::string Read(std::int32_t count) override;
  std::int32_t ReadByte() override;
  void PurgeBuffers(std::int32_t flags) override;
  // Moves the virtual clock on to the delivery that brings the input, or by `seconds`.
  std::int32_t WaitForInput(std::int32_t count, double seconds, Clock& clock) override;

 private:
  struct Delivery {
    double time;
    std::string bytes;
  };
  struct Paced {
    std::size_t write;
    std::string bytes;
    double delay;
  };
  struct Trigger {
    std::string text;
    std::string bytes;
    double delay;
    std::string flood;  // the flood that begins after the bytes, if any
  };

  void Written(const std::string& bytes);
  void DeliverAt(double time, std::string bytes);
  void ReleasePaced();                   // the bytes whose write has come
  void Deliver(std::size_t wanted = 0);  // moves due deliveries (and flood) into the input
  double Timeout() const { return (timeoutMs_ == 0 ? 350 : timeoutMs_) / 1000.0; }

  std::shared_ptr<VirtualClock> clock_;
  std::vector<Write> writes_;
  std::vector<std::string> calls_;
  std::deque<Delivery> deliveries_;  // sorted by time
  std::deque<Trigger> triggers_;
  std::deque<Paced> paced_;
  std::string sinceTrigger_;
  // What has arrived and not been read: bytes read are skipped, not erased one by one, so that
  // a test can read megabytes a byte at a time.
  class Input {
   public:
    std::size_t size() const { return bytes_.size() - head_; }
    std::string str() const { return bytes_.substr(head_); }
    Input& operator+=(const std::string& more) {
      bytes_ += more;
      return *this;
    }
    std::string Take(std::size_t count) {
      std::string out = bytes_.substr(head_, count);
      head_ += out.size();
      if (head_ > 4096 && head_ * 2 > bytes_.size()) {
        bytes_.erase(0, head_);
        head_ = 0;
      }
      return out;
    }
    void clear() {
      bytes_.clear();
      head_ = 0;
    }

   private:
    std::string bytes_;
    std::size_t head_ = 0;
  };

  Input input_;
  int timeoutMs_ = 350;
  std::int32_t openResult_ = 1;
  std::string flood_;
  std::size_t flooded_ = 0;
};

}  // namespace brellix::testing
