#pragma once

#include <memory>

namespace brellix::cli {

// While one lives, Ctrl-C (SIGINT, and SIGTERM) asks the running command to stop instead of
// ending the program, so a stream is stopped and a terminal put back as it was. A closed
// output pipe no longer kills the program either: the command sees it and ends.
class InterruptScope {
 public:
  InterruptScope();
  ~InterruptScope();
  InterruptScope(const InterruptScope&) = delete;
  InterruptScope& operator=(const InterruptScope&) = delete;

  static bool Requested();

 private:
  struct Saved;  // the handlers in place before, put back at the end
  std::unique_ptr<Saved> saved_;
};

}  // namespace brellix::cli
