// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "dashboard/Uploads.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "automation/Error.h"

namespace brellix::cli::dashboard {
namespace {

// Keeps uploaded files on disk for as long as they are needed. Uploads makes one temporary folder
// at the first upload and hands out an UploadWriter for each file; Finish trades the writer for a
// shared UploadedFile. Until then the writer deletes its file when dropped, afterwards the last
// holder of the UploadedFile does. Failed system calls are thrown with the text of errno, so
// nothing may disturb errno before the throw.
[[noreturn]] void Failed(const std::string& what) {
  throw automation::Error(automation::runtime::kPathFileAccessError,
                          what + ": " + std::strerror(errno));
}

}  // namespace

// Drops any folder part, with either kind of slash, then every character outside the permitted
// set, then leading dots: "C:\cal\.my file.cal" becomes "myfile.cal".
std::string SafeFileName(const std::string& name) {
  std::string base =
      name.substr(name.find_last_of("/\\") == std::string::npos ? 0 : name.find_last_of("/\\") + 1);
  std::string safe;
  for (char c : base) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '.' || c == '-' || c == '_';
    if (ok) safe += c;
  }
  while (!safe.empty() && safe.front() == '.') safe.erase(0, 1);
  // The end is kept rather than the start, so that the extension survives the cut.
  if (safe.size() > 100) safe = safe.substr(safe.size() - 100);
  return safe.empty() ? "upload" : safe;
}

// Takes the first pattern after the bar: "Calibration|*.cal;*.txt" gives ".cal". A filter without
// a bar, or a pattern such as "*.*", gives an empty string.
std::string FilterExtension(const std::string& filter) {
  const std::size_t bar = filter.find('|');
  if (bar == std::string::npos) return "";
  std::string pattern = filter.substr(bar + 1);
  pattern = pattern.substr(0, pattern.find(';'));
  const std::size_t begin = pattern.find_first_not_of(' ');
  if (begin == std::string::npos || pattern.compare(begin, 2, "*.") != 0) return "";
  std::string extension = ".";
  for (std::size_t i = begin + 2; i < pattern.size() && pattern[i] != ' '; ++i) {
    const char c = pattern[i];
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    // The size counts the dot and is tested before the character is added, so eight characters
    // pass and a ninth rejects the extension.
    if (!ok || extension.size() > 8) return "";
    extension += c;
  }
  return extension.size() > 1 ? extension : "";
}

UploadedFile::UploadedFile(std::string path, std::string givenName)
    : path_(std::move(path)), givenName_(std::move(givenName)) {}

UploadedFile::~UploadedFile() {
  std::error_code ignored;
  std::filesystem::remove(path_, ignored);
}

// Takes the whole folder away, including files that an UploadedFile still refers to.
Uploads::~Uploads() {
  if (folder_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

std::unique_ptr<UploadWriter> Uploads::Create(const std::string& kind, const std::string& extension,
                                              const std::string& given) {
  std::lock_guard lock(mutex_);
  if (folder_.empty()) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/brellix-dashboard-XXXXXX";
    // mkdtemp writes the final name over the X's, so it needs a writable buffer that ends in a
    // null character.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) == nullptr) Failed("Cannot make a folder for uploaded files");
    folder_ = buffer.data();
  }
  // The sender's file name stays out of the path; the counter, raised under the lock, keeps two
  // uploads of the same kind apart.
  const std::string path = folder_ + "/" + std::to_string(++count_) + "-" + kind + extension;
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) Failed("Cannot write " + path);
  return std::make_unique<UploadWriter>(fd, path, SafeFileName(given));
}

std::shared_ptr<const UploadedFile> Uploads::Save(const std::string& kind,
                                                  const std::string& extension,
                                                  const std::string& content,
                                                  const std::string& given) {
  // If writing throws, the writer's destructor removes the partial file.
  std::unique_ptr<UploadWriter> writer = Create(kind, extension, given);
  writer->Write(content.data(), content.size());
  return writer->Finish();
}

UploadWriter::UploadWriter(int fd, std::string path, std::string givenName)
    : fd_(fd), path_(std::move(path)), givenName_(std::move(givenName)) {}

UploadWriter::~UploadWriter() {
  // A negative descriptor means Finish has taken over, and the file is no longer the writer's to
  // delete.
  if (fd_ < 0) return;
  ::close(fd_);
  std::error_code ignored;
  std::filesystem::remove(path_, ignored);
}

void UploadWriter::Write(const char* data, std::size_t size) {
  std::size_t done = 0;
  // write may accept fewer bytes than asked, so the rest is offered again until all are out.
  while (done < size) {
    ssize_t n = ::write(fd_, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) Failed("Cannot write " + path_);
    done += static_cast<std::size_t>(n);
  }
  size_ += size;
}

std::shared_ptr<const UploadedFile> UploadWriter::Finish() {
  const int fd = fd_;
  // Cleared first, so that the destructor neither closes the descriptor a second time nor deletes
  // the finished file.
  fd_ = -1;
  // From here the file is removed again however this ends.
  auto file = std::make_shared<const UploadedFile>(path_, givenName_);
  // A write error can surface only at close; the throw then drops `file`, which deletes the
  // upload.
  if (::close(fd) != 0) Failed("Cannot write " + path_);
  return file;
}

}  // namespace brellix::cli::dashboard
