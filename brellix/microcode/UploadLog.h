#pragma once

#include <string>
#include <string_view>

// The upload log of one microcode update: every exchange of the update, in entries of a
// carriage return, a label, CR LF, the payload and CR LF. The unlock code never reaches it.
namespace brellix::microcode {

class UploadLog {
 public:
  // Opens a new, hidden log beside the one in `folder`, so that an update that cannot write its
  // log learns it before it sends anything. Raises 0x80040000 + 2489 when it cannot.
  explicit UploadLog(const std::string& folder);
  ~UploadLog();
  UploadLog(const UploadLog&) = delete;
  UploadLog& operator=(const UploadLog&) = delete;

  // Makes this log the upload log, replacing the one of the update before.
  void PutInPlace();
  // One entry. The unlock code in the payload, in any letter case, is written as asterisks.
  void Entry(std::string_view label, std::string_view payload);
  // Closes the log; raises 2489 when an entry could not be written. An entry that fails does
  // not stop the update: a controller left half written would be worse than a short log.
  void Close();

  const std::string& Path() const { return path_; }

 private:
  std::string path_;       // where the log goes
  std::string temporary_;  // where it is written until it is put in place
  int fd_ = -1;
  bool placed_ = false;
  std::string writeError_;  // the first failed write
};

}  // namespace brellix::microcode
