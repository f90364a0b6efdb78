// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The upload log of one microcode update: every exchange of the update, in entries of a
// carriage return, a label, CR LF, the payload and CR LF. The unlock code never reaches it. The
// log is written beside its place and renamed into it once it is whole, so what stands at
// uploadLog.txt is always the whole log of one update.
namespace brellix::microcode {

// How the hidden log of an update that runs is named, beside the log, before its own characters.
inline constexpr const char* kTemporaryPrefix = ".uploadLog.txt.";

class UploadLog {
 public:
  // Opens a new, hidden log beside the one in `folder`, so that an update that cannot write its
  // log learns it before it sends anything. Raises 0x80040000 + 2489 when it cannot. The hidden
  // logs that updates which were killed left there are removed first.
  explicit UploadLog(const std::string& folder);
  // Puts a kept log in place when the update failed before Close; removes the hidden one else.
  ~UploadLog();
  UploadLog(const UploadLog&) = delete;
  UploadLog& operator=(const UploadLog&) = delete;

  // The update got past the unlock: this log is to replace the one of the update before. Raises
  // 2489 when what stands in its place is no file a log can replace.
  void Keep();
  // One entry. The unlock code in the payload, in any letter case, is written as asterisks.
  void Entry(std::string_view label, std::string_view payload);
  // Closes the log and, when kept, puts it in place whole. Raises 2489 when an entry could not
  // be written or the log could not be put in place; the log of the update before then stays as
  // it was. An entry that fails does not stop the update: a controller left half written would
  // be worse than a log that is missing.
  void Close();

  const std::string& Path() const { return path_; }

 private:
  // What each system does its own way (posix/UploadLog.cpp, windows/UploadLog.cpp); the rest
  // is written once (UploadLog.cpp).
  // Writes the log to disk and renames it over the old one; the reason when it could not.
  std::string PutInPlace();
  // Removes the hidden log.
  void Discard();
  // Writes what the file takes of `size` bytes: how many, or -1 with errno set.
  long WriteSome(const char* data, std::size_t size);
  // Closes the hidden log without putting it in place.
  void CloseFile();

  std::string path_;       // where the log goes
  std::string temporary_;  // where it is written until it is put in place
  int fd_ = -1;
  bool keep_ = false;       // got past the unlock
  std::string writeError_;  // the first failed write
};

}  // namespace brellix::microcode
