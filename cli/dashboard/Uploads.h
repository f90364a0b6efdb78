// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <memory>
#include <mutex>
#include <string>

namespace brellix::cli::dashboard {

// A file the page sent (a calibration or microcode file chosen in the browser, which may run on
// another machine), stored under a name the server chose. It is removed when the last one
// holding it lets go: the operation or the dialog it was sent for has ended.
class UploadedFile {
 public:
  UploadedFile(std::string path, std::string givenName);
  ~UploadedFile();
  UploadedFile(const UploadedFile&) = delete;
  UploadedFile& operator=(const UploadedFile&) = delete;

  // Where the file is; made by the server alone, nothing of the request is in it.
  const std::string& Path() const { return path_; }
  // The name the page gave it, made safe (SafeFileName), for the record and the page only.
  const std::string& GivenName() const { return givenName_; }

 private:
  std::string path_;
  std::string givenName_;
};

// A file the page is sending, written piece by piece as its request's body arrives. Removed
// again unless it is finished.
class UploadWriter {
 public:
  UploadWriter(int fd, std::string path, std::string givenName);
  ~UploadWriter();
  UploadWriter(const UploadWriter&) = delete;
  UploadWriter& operator=(const UploadWriter&) = delete;

  // Throws automation::Error when the piece cannot be written (a full disk).
  void Write(const char* data, std::size_t size);
  std::size_t Size() const { return size_; }
  // The whole file has come: closes it and hands it over.
  std::shared_ptr<const UploadedFile> Finish();

 private:
  int fd_;
  std::string path_;
  std::string givenName_;
  std::size_t size_ = 0;
};

// Where the page's files go: a folder of this run that only its user can enter, removed with
// whatever is left in it when the dashboard ends.
class Uploads {
 public:
  Uploads() = default;
  ~Uploads();
  Uploads(const Uploads&) = delete;
  Uploads& operator=(const Uploads&) = delete;

  // Writes `content` to a new file of the folder named by a number, `kind` and `extension`
  // ("3-calibration.dat"; both are the server's words, not the page's) and returns it; `given`
  // is the name the page sent. Throws automation::Error when the file cannot be written.
  std::shared_ptr<const UploadedFile> Save(const std::string& kind, const std::string& extension,
                                           const std::string& content, const std::string& given);
  // The same, for a file that arrives in pieces.
  std::unique_ptr<UploadWriter> Create(const std::string& kind, const std::string& extension,
                                       const std::string& given);

 private:
  std::mutex mutex_;
  std::string folder_;
  int count_ = 0;
};

// The characters of a file name the page sent that are safe to show and to log: letters,
// digits, ".", "-" and "_", no leading dot, no folder; "upload" when nothing is left.
std::string SafeFileName(const std::string& name);

// The extension of the first pattern of an open-file dialog's filter ("Dat Files (*.dat) |
// *.dat" gives ".dat"), when it is a plain one of letters and digits; empty otherwise.
std::string FilterExtension(const std::string& filter);

}  // namespace brellix::cli::dashboard
