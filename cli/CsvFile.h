// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <cstdio>
#include <string>

namespace brellix::cli {

// The CSV file of a recording, closed on every way out; "-" is standard output. What is given
// is written through at once (a stream gives its lines in blocks and gives the last one however
// it ends, so a run that ends early keeps every record it took), and text that cannot be
// written (a full disk) ends the command with error 57 and the reason.
class CsvFile {
 public:
  // An empty path makes a file that is not active.
  explicit CsvFile(const std::string& path);
  ~CsvFile();
  CsvFile(const CsvFile&) = delete;
  CsvFile& operator=(const CsvFile&) = delete;

  bool Active() const { return file_ != nullptr || toStdout_; }
  bool ToStdout() const { return toStdout_; }
  void Line(const std::string& text);
  // Lines with their line ends; false when standard output has gone (a closed pipe).
  bool Write(const std::string& lines);
  void Close();

 private:
  [[noreturn]] void Failed(int error);

  std::FILE* file_ = nullptr;
  bool toStdout_ = false;
  std::string path_;
};

}  // namespace brellix::cli
