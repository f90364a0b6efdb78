#pragma once

#include <mutex>
#include <string>

namespace brellix::cli::dashboard {

// Files the page hands over for an open-file dialog (a calibration or microcode file chosen in
// the browser, which may run on another machine): kept in a folder of this run that only its
// user can enter, and removed with it when the dashboard ends.
class Uploads {
 public:
  Uploads() = default;
  ~Uploads();
  Uploads(const Uploads&) = delete;
  Uploads& operator=(const Uploads&) = delete;

  // Writes `content` under a name made of the safe characters of `name` (its extension kept,
  // since readers go by it) and returns the file's path. Throws automation::Error when the
  // file cannot be written.
  std::string Save(const std::string& name, const std::string& content);

 private:
  std::mutex mutex_;
  std::string folder_;
  int count_ = 0;
};

// The characters of a file name the page sent that are safe in a path of ours: letters,
// digits, ".", "-" and "_", no leading dot; "upload" when nothing is left.
std::string SafeFileName(const std::string& name);

}  // namespace brellix::cli::dashboard
