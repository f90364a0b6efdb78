// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "sim/SimBackend.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <utility>

#include "SimJournal.h"
#include "SimPortOptions.h"
#include "brellix/Port.h"
#include "brellix/PortBackend.h"

namespace brellix::sim {

namespace {

// The two models below are shared by every thread of the process: controllers on different
// threads open their sim ports in parallel.
std::mutex& ModelsMutex() {
  static std::mutex mutex;
  return mutex;
}

std::shared_ptr<ControllerModel>& LastModel() {
  static std::shared_ptr<ControllerModel> model;
  return model;
}

std::shared_ptr<ControllerModel>& NextModel() {
  static std::shared_ptr<ControllerModel> model;
  return model;
}

// A signal the program is sent at the chosen byte of what it sends (signal=, signal-after=,
// signal-at=): a test's Ctrl-C, or a kill, at a moment it names.
class HostSignal {
 public:
  explicit HostSignal(const SimPortOptions& options)
      : signal_(options.signal),
        after_(options.signalAfter),
        occurrence_(options.signalOccurrence),
        at_(options.signalAt),
        count_(options.signalCount),
        counting_(options.signalAfter.empty()) {}

  // How many of `bytes` go to the controller before the signal comes; all of them when it does
  // not come within them.
  std::size_t Before(std::string_view bytes) {
    if (signal_ == 0) return bytes.size();
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      if (counting_ && counted_ == at_) return i;
      if (counting_) {
        ++counted_;
        continue;
      }
      if (bytes[i] != '\r') {
        line_ += bytes[i];
      } else {
        counting_ = line_.starts_with(after_) && --occurrence_ == 0;
        line_.clear();
      }
    }
    return counting_ && counted_ == at_ ? bytes.size() : bytes.size() + 1;
  }

  // Sends the signal, as many times as asked, once.
  void Send() {
    const int signal = std::exchange(signal_, 0);
    for (std::uint64_t i = 0; signal != 0 && i < count_; ++i) std::raise(signal);
  }

 private:
  int signal_;
  std::string after_;
  std::uint64_t occurrence_;
  std::uint64_t at_;
  std::uint64_t count_;
  bool counting_;
  std::uint64_t counted_ = 0;
  std::string line_;
};

// The connection to a model in this process. The model keeps its time with the port's clock:
// on a virtual clock a wait for the next record costs no real time, on the real clock it sleeps.
// A controller kept in a file goes on at the time it was left, a second later.
class SimConnection : public PortBackend {
 public:
  SimConnection(std::shared_ptr<ControllerModel> model, std::shared_ptr<Clock> clock,
                std::unique_ptr<SimJournal> journal = nullptr, double since = 0.0,
                const SimPortOptions& options = {})
      : model_(std::move(model)),
        clock_(std::move(clock)),
        journal_(std::move(journal)),
        offset_(journal_ ? since + 1.0 - clock_->Now() : 0.0),
        signal_(options) {}

  // A device that has disappeared takes nothing and, once its last bytes are read, says that
  // nothing more can come.
  bool Write(std::string_view bytes) override {
    const std::size_t before = signal_.Before(bytes);
    if (before <= bytes.size()) {
      Receive(bytes.substr(0, before));
      signal_.Send();
      bytes.remove_prefix(before);
    }
    Receive(bytes);
    return !model_->Gone();
  }

  std::size_t ReadAvailable(std::string& into) override {
    std::string out = Take();
    into += out;
    return out.size();
  }

  bool WaitForInput(double seconds) override {
    double now = Now();
    if (model_->Gone()) return Gone();
    model_->AdvanceTo(now);
    std::optional<double> next = model_->NextOutputTime();
    if (next && *next <= now) return true;
    double wait = next ? std::min(*next - now, seconds) : seconds;
    if (wait > 0) clock_->Pause(wait);
    return model_->Gone() ? Gone() : true;
  }

  void Discard() override { Take(); }

 private:
  // Nothing can arrive any more: the port reports the device gone.
  static bool Gone() {
    TellDeviceGone("the simulated device was pulled (fault gone)");
    return false;
  }

  double Now() const { return clock_->Now() + offset_; }

  void Receive(std::string_view bytes) {
    if (bytes.empty()) return;
    const double now = Now();
    model_->Receive(bytes, now);
    if (journal_) journal_->Received(now, bytes);
  }

  std::string Take() {
    const double now = Now();
    std::string out = model_->TakeOutput(now);
    if (journal_) journal_->Took(now);
    return out;
  }

  std::shared_ptr<ControllerModel> model_;
  std::shared_ptr<Clock> clock_;
  std::unique_ptr<SimJournal> journal_;
  double offset_;
  HostSignal signal_;
};

// The options of a port name, after the line model that BRELLIX_SIM_LINE names, so that a test
// suite runs on a line model without a word of its own; a line the name gives wins.
std::string WithDefaultLine(std::string_view options) {
  const char* line = std::getenv("BRELLIX_SIM_LINE");
  if (line == nullptr || *line == '\0') return std::string(options);
  return "line=" + std::string(line) + (options.empty() ? "" : ",") + std::string(options);
}

}  // namespace

void RegisterSimBackend() {
  Port::RegisterBackend("sim", [](const std::string& name, const std::string&,
                                  const std::shared_ptr<Clock>& clock) {
    BackendOpenResult result;
    std::unique_lock lock(ModelsMutex());
    if (auto again = std::exchange(NextModel(), nullptr)) {
      LastModel() = again;
      result.backend = std::make_unique<SimConnection>(again, clock);
      result.result = 1;
      return result;
    }
    std::string_view text = name;
    if (text.starts_with("sim:")) text.remove_prefix(4);
    // The model is made, and a kept one replayed, without the lock.
    lock.unlock();
    try {
      SplitSimName split = SplitSimPortOptions(text);
      std::unique_ptr<SimJournal> journal;
      if (!split.port.stateFile.empty()) {
        journal = std::make_unique<SimJournal>(split.port.stateFile, split.model);
        split.model = journal->Options();
      }
      auto model = std::make_shared<ControllerModel>(ParseSimOptions(WithDefaultLine(split.model)));
      const double since = journal ? journal->Replay(*model) : 0.0;
      lock.lock();
      LastModel() = model;
      result.backend =
          std::make_unique<SimConnection>(model, clock, std::move(journal), since, split.port);
      result.result = 1;
    } catch (const std::invalid_argument& e) {
      // An option the simulator does not know: the port does not open, and says which.
      result.reason = std::string("The simulator options are wrong: ") + e.what() + ".";
    }
    return result;
  });
}

void ServeOnNextOpen(std::shared_ptr<ControllerModel> model) {
  std::lock_guard lock(ModelsMutex());
  NextModel() = std::move(model);
}

std::shared_ptr<ControllerModel> LastSimModel() {
  std::lock_guard lock(ModelsMutex());
  return LastModel();
}

}  // namespace brellix::sim
