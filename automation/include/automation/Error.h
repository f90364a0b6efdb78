// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <utility>

#include "automation/Visibility.h"

/// @namespace automation
/// What both libraries stand on, header-only: the one error family, interface identities, and
/// the creation of a class by its name.
namespace automation {

/// The base of object-defined error numbers: a component's own error n is reported as
/// kObjectErrorBase + n (the controller's error 2477 as 0x800409AD).
inline constexpr std::uint32_t kObjectErrorBase = 0x80040000u;

/// Run-time error numbers of the platform that pass through unchanged.
namespace runtime {
inline constexpr std::uint32_t kInvalidArgument = 5;       ///< invalid procedure call or argument
inline constexpr std::uint32_t kOverflow = 6;              ///< a value too large for its type
inline constexpr std::uint32_t kSubscriptOutOfRange = 9;   ///< an index outside its range
inline constexpr std::uint32_t kDivisionByZero = 11;       ///< division by zero
inline constexpr std::uint32_t kTypeMismatch = 13;         ///< a text that is no number
inline constexpr std::uint32_t kFileNotFound = 53;         ///< no such file
inline constexpr std::uint32_t kDeviceIoError = 57;        ///< a read or write that failed
inline constexpr std::uint32_t kDiskFull = 61;             ///< no room left
inline constexpr std::uint32_t kInputPastEndOfFile = 62;   ///< a file that ends too early
inline constexpr std::uint32_t kPathFileAccessError = 75;  ///< a file that may not be opened
inline constexpr std::uint32_t kPathNotFound = 76;         ///< no such folder
inline constexpr std::uint32_t kCannotCreateObject = 429;  ///< a class that cannot be created
}  // namespace runtime

/// The one error family of every component: a number and a description, and, where the
/// component knows more about why, a detail beside them.
///
/// The number and the description are what they always were; the detail is for the person
/// reading the message (the file or device concerned, the system's reason), so hosts show it
/// (Message) and programs go on testing the number.
class AUTOMATION_VISIBLE Error : public std::exception {
 public:
  /// An error of that number, description and detail.
  Error(std::uint32_t number, std::string description, std::string detail = {})
      : number_(number), description_(std::move(description)), detail_(std::move(detail)) {}

  /// The error's number: kObjectErrorBase + n for a component's own, the platform's run-time
  /// number (runtime) otherwise.
  std::uint32_t Number() const noexcept { return number_; }
  /// The fixed text of the error.
  const std::string& Description() const noexcept { return description_; }
  /// Why, in more words than the description; empty when there is nothing to add.
  const std::string& Detail() const noexcept { return detail_; }
  /// The description.
  const char* what() const noexcept override { return description_.c_str(); }

  /// The same error with a detail; one it already has stays unless `replace`.
  Error WithDetail(std::string detail, bool replace = false) const {
    return Error(number_, description_, detail_.empty() || replace ? std::move(detail) : detail_);
  }

  /// What a host shows: the description, then the detail unless the description ends with it
  /// already ("File not found: /data/FT1234.dat"); after a description that is a sentence, the
  /// detail is a sentence of its own.
  std::string Message() const {
    if (detail_.empty()) return description_;
    if (description_.size() >= detail_.size() &&
        description_.compare(description_.size() - detail_.size(), detail_.size(), detail_) == 0) {
      return description_;
    }
    if (description_.empty() || description_.back() != '.') return description_ + ": " + detail_;
    std::string sentence = detail_;
    if (sentence[0] >= 'a' && sentence[0] <= 'z') sentence[0] = static_cast<char>(sentence[0] - 32);
    return description_ + " " + sentence;
  }

 private:
  std::uint32_t number_;
  std::string description_;
  std::string detail_;
};

/// The platform's own description of a run-time error number.
inline std::string RuntimeDescription(std::uint32_t number) {
  switch (number) {
    case runtime::kInvalidArgument:
      return "Invalid procedure call or argument";
    case runtime::kOverflow:
      return "Overflow";
    case runtime::kSubscriptOutOfRange:
      return "Subscript out of range";
    case runtime::kDivisionByZero:
      return "Division by zero";
    case runtime::kTypeMismatch:
      return "Type mismatch";
    case runtime::kFileNotFound:
      return "File not found";
    case runtime::kDeviceIoError:
      return "Device I/O error";
    case runtime::kDiskFull:
      return "Disk full";
    case runtime::kInputPastEndOfFile:
      return "Input past end of file";
    case runtime::kPathFileAccessError:
      return "Path/File access error";
    case runtime::kPathNotFound:
      return "Path not found";
    case runtime::kCannotCreateObject:
      return "Component can't create object";
    default:
      return "Application-defined or object-defined error";
  }
}

/// The platform's run-time error of that number, with its own description.
inline Error RuntimeError(std::uint32_t number) {
  return Error(number, RuntimeDescription(number));
}

}  // namespace automation
