#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "HostClock.h"
#include "Json.h"
#include "Records.h"
#include "Session.h"
#include "dashboard/Changes.h"
#include "dashboard/PageBoard.h"
#include "dashboard/Ring.h"
#include "dashboard/Transfer.h"

namespace brellix::cli::dashboard {

// What the page may ask of a controller. Each is done on the controller's own thread between
// two records: the stream is stopped, the request done, and the stream started again.
enum class StationAction { kBias, kUnbias, kPause, kResume, kRestart };

// "bias", "unbias", "pause", "resume", "restart".
std::optional<StationAction> ParseAction(const std::string& name);
const char* ActionName(StationAction action);

// A request taken (its operation number), or refused for a reason the page is told.
struct Submitted {
  std::uint64_t id = 0;  // 0: refused
  std::string refusal;
};

class PageUserInterface;

// The last request the page made of a controller: what, on which file for a long operation,
// and how it stands ("running", "done", "failed") with a line that says why.
struct StationOperation {
  std::uint64_t id = 0;
  std::string action;
  std::string state;
  std::string message;
  std::optional<std::string> file;  // a long operation's, as the page named it
  std::string encoding;             // a download's
  int frame = -1;                   // a download's
  Json result;                      // a long operation's outcome, null before it ends
};

// A record with the dashboard's host time of its arrival.
struct StampedSample {
  double time = 0.0;
  Sample sample;
};

// One controller of the dashboard: opened and restarted through a Session as every command
// opens one, then streamed on a thread of its own that alone talks to it. Its last records
// are kept in a ring of fixed size for the page and the CSV download.
class Station {
 public:
  Station(int index, GlobalOptions options, const HostClock& clock, PageBoard& board,
          Changes& changes, std::size_t capacity, double answerTimeoutSeconds);
  ~Station();
  Station(const Station&) = delete;
  Station& operator=(const Station&) = delete;

  void Start();
  // Asks the thread to stop the stream, close the port and end; Join waits for it.
  void Stop();
  void Join();

  int Index() const { return index_; }
  const std::string& Port() const { return options_.port; }

  // Queues a request from the page. Refused while too many wait, and while a long operation
  // waits or runs: it has the controller until it ends.
  Submitted Submit(StationAction action);
  // Queues a long operation. Refused while the controller is not open, and while another one
  // waits or runs on it.
  Submitted Submit(TransferRequest transfer);
  // The long operation that waits or runs on this controller, if one does.
  std::optional<TransferKind> Transfer() const;

  // The controller's state for the page: what it is, how it is calibrated, what it does now.
  Json Describe() const;
  // The request made last, if one was.
  std::optional<StationOperation> LastOperation() const;

  // Records from number `from` on (at most `limit`), with the units they are shown in. The
  // epoch changes whenever the units do; the records held are then those of the new units.
  struct Batch {
    std::uint64_t epoch = 0;
    std::uint64_t first = 0;
    std::vector<StampedSample> records;
    Units units = Units::Counts();
    std::optional<double> rate;  // records per second now; nothing while unknown
    std::uint64_t total = 0;
  };
  Batch RecordsFrom(std::uint64_t from, std::size_t limit) const;
  // The number of the first record held that arrived at `time` or later.
  std::uint64_t FirstSince(double time) const;
  // The records of the last `seconds` before the newest one, as CSV in the units shown.
  std::string Csv(double seconds) const;

 private:
  struct Request {
    std::uint64_t id = 0;
    StationAction action = StationAction::kResume;
    std::optional<TransferRequest> transfer;  // a long operation instead of the action
  };

  void Run();
  void OpenController();
  void ReadCalibration(Controller& c);
  void StreamUntilAsked(Controller& c);
  void Perform(const Request& request);
  void PerformTransfer(const Request& request);
  // Restarts the controller after `what` left it unable to stream as it was; empty when that
  // went well, else why not (nothing streams then until the page asks).
  std::string RestartAfter(const std::string& what);
  bool WaitForRequest();
  Submitted Queue(Request request);
  void SetState(const std::string& state, const std::string& message);
  void SetOperation(const Request& request, const std::string& state, const std::string& message,
                    Json result = Json());

  const int index_;
  const GlobalOptions options_;
  const HostClock& clock_;
  PageBoard& board_;
  Changes& changes_;
  const double answerTimeoutSeconds_;

  std::unique_ptr<Session> session_;  // the station's thread alone uses it
  Controller* controller_ = nullptr;
  std::shared_ptr<PageUserInterface> ui_;
  bool wantStream_ = true;

  mutable std::mutex mutex_;  // everything below
  std::condition_variable requested_;
  std::deque<Request> requests_;
  std::optional<TransferKind> transfer_;  // waiting or running
  std::uint64_t nextRequest_ = 1;
  bool stop_ = false;
  std::string state_ = "opening";
  std::string message_;
  Json info_;  // null until read
  std::optional<StationOperation> operation_;
  std::string note_;
  Units units_ = Units::Counts();
  std::string unitsKey_;
  std::uint64_t epoch_ = 1;
  Ring<StampedSample> records_;
  std::uint64_t total_ = 0;
  std::optional<double> streamStart_;  // host time the running stream started at

  std::atomic<bool> interrupt_{false};  // a request or Stop waits: leave the stream
  std::thread thread_;
};

}  // namespace brellix::cli::dashboard
