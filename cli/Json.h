// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

namespace brellix::cli {

// A JSON value built by the commands and written out by Output: an nlohmann::ordered_json,
// whose objects keep their keys in the order they were set, so every run prints the same text.
// Strings hold the bytes they were given (the serial line's bytes may be any).
class Json {
 public:
  using Value = nlohmann::ordered_json;
  using Array = std::vector<Json>;
  using Object = std::vector<std::pair<std::string, Json>>;

  Json() = default;  // null
  Json(std::nullptr_t) {}
  Json(bool value) : value_(value) {}
  Json(int value) : value_(static_cast<std::int64_t>(value)) {}
  Json(long value) : value_(static_cast<std::int64_t>(value)) {}
  Json(long long value) : value_(static_cast<std::int64_t>(value)) {}
  Json(unsigned value) : value_(static_cast<std::int64_t>(value)) {}
  Json(double value) : value_(value) {}
  Json(const char* value) : value_(std::string(value)) {}
  Json(std::string value) : value_(std::move(value)) {}
  Json(Array items);
  Json(Object members);

  // Bytes of the serial line (a reply, a transfer log): written as a string whose characters
  // are the bytes, each byte from 0x80 up as the Latin-1 character \u00XX, even where a run of
  // them would read as UTF-8 text.
  static Json Bytes(const std::string& bytes);

  static Json MakeObject() { return Json(Value::object()); }
  static Json MakeArray() { return Json(Value::array()); }

  // Adds a member to an object (a null value becomes an object first).
  Json& Set(std::string key, Json value);
  // Appends to an array (a null value becomes an array first).
  Json& Push(Json value);

  // The text of the value: on one line, or indented by `indent` spaces per level, with arrays
  // of plain values on one line (matrices read better so). Numbers are written locale-free,
  // a double always recognisable as one ("40.0"), and one that is not finite as null.
  std::string Dump(int indent = 0) const;

 private:
  explicit Json(Value value) : value_(std::move(value)) {}

  Value value_;
};

// A string as a JSON string literal. Bytes that are not UTF-8 are taken as Latin-1, so the raw
// bytes of the serial line always give valid JSON.
std::string JsonQuote(const std::string& text);
// Bytes as a JSON string literal, every byte from 0x80 up as \u00XX.
std::string JsonQuoteBytes(const std::string& bytes);

}  // namespace brellix::cli
