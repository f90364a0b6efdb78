#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace brellix::cli {

// A JSON value built by the commands and written out by Output. Objects keep their keys in
// the order they were set, so every run prints the same text.
class Json {
 public:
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
  Json(Array value) : value_(std::move(value)) {}
  Json(Object value) : value_(std::move(value)) {}

  static Json MakeObject() { return Json(Object{}); }
  static Json MakeArray() { return Json(Array{}); }

  // Adds a member to an object (a null value becomes an object first).
  Json& Set(std::string key, Json value);
  // Appends to an array (a null value becomes an array first).
  Json& Push(Json value);

  // The text of the value: on one line, or indented by `indent` spaces per level.
  std::string Dump(int indent = 0) const;

 private:
  void Write(std::string& out, int indent, int depth) const;

  std::variant<std::monostate, bool, std::int64_t, double, std::string, Array, Object> value_;
};

// A string as a JSON string literal. Bytes that are not UTF-8 are taken as Latin-1, so the raw
// bytes of the serial line always give valid JSON.
std::string JsonQuote(const std::string& text);

}  // namespace brellix::cli
