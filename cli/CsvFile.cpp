// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "CsvFile.h"

#include <cerrno>
#include <cstring>

#include "Files.h"
#include "Output.h"
#include "automation/Error.h"

namespace brellix::cli {

// Sends CSV text to a file, to standard output for "-", or nowhere for an empty path. Callers
// check Active before writing, because an inactive object has no file to write to. File errors are
// thrown through Failed.
CsvFile::CsvFile(const std::string& path) {
  if (path.empty()) return;
  if (path == "-") {
    toStdout_ = true;
    return;
  }
  file_ = OpenFile(path, "w");
  if (file_ == nullptr) {
    throw automation::Error(automation::runtime::kPathFileAccessError,
                            "Cannot write " + path + ": " + std::strerror(errno));
  }
  path_ = path;
}

CsvFile::~CsvFile() {
  if (file_ != nullptr) std::fclose(file_);
}

void CsvFile::Line(const std::string& text) {
  if (toStdout_) {
    PrintLine(text);  // a reader that goes away ends the stream, as for the other forms
    return;
  }
  // Flushing after each line brings a write error out here instead of at a later call.
  if (std::fputs(text.c_str(), file_) < 0 || std::fputc('\n', file_) < 0 ||
      std::fflush(file_) != 0) {
    Failed(errno);
  }
}

bool CsvFile::Write(const std::string& lines) {
  if (toStdout_) {
    PrintText(lines);
    return OutputOpen();
  }
  if (std::fwrite(lines.data(), 1, lines.size(), file_) != lines.size() ||
      std::fflush(file_) != 0) {
    Failed(errno);
  }
  return true;
}

void CsvFile::Close() {
  if (file_ == nullptr) return;
  std::FILE* file = file_;
  // Cleared before fclose, since Failed may throw and the destructor would otherwise close the
  // same file twice.
  file_ = nullptr;
  if (std::fclose(file) != 0) Failed(errno);
}

void CsvFile::Failed(int error) {
  throw automation::Error(automation::runtime::kDeviceIoError,
                          "Writing " + path_ + " failed: " + std::strerror(error));
}

}  // namespace brellix::cli
