// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "Json.h"

#include <charconv>
#include <cmath>

namespace brellix::cli {
namespace {

// The length of the UTF-8 sequence that starts at `at`, 0 when the bytes there are not one.
std::size_t Utf8Length(const std::string& text, std::size_t at) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(at);
  std::size_t length = lead >= 0xF0 && lead <= 0xF4   ? 4
                       : lead >= 0xE0                 ? 3
                       : lead >= 0xC2 && lead <= 0xDF ? 2
                                                      : 0;
  if (length == 0 || at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
  }
  // Overlong forms and surrogates are not UTF-8 either.
  unsigned char second = byte(at + 1);
  if (lead == 0xE0 && second < 0xA0) return 0;
  if (lead == 0xED && second >= 0xA0) return 0;
  if (lead == 0xF0 && second < 0x90) return 0;
  if (lead == 0xF4 && second >= 0x90) return 0;
  return length;
}

void Escape(std::string& out, unsigned code) {
  static const char* hex = "0123456789abcdef";
  out += "\\u00";
  out += hex[(code >> 4) & 0xF];
  out += hex[code & 0xF];
}

void NewLine(std::string& out, int indent, int depth) {
  if (indent <= 0) return;
  out += '\n';
  out.append(static_cast<std::size_t>(indent * depth), ' ');
}

// Shortest round trip, as every number the command prints; ".0" keeps an integral double
// recognisable as one.
std::string DoubleText(double value) {
  if (!std::isfinite(value)) return "null";  // JSON has no infinity and no NaN
  char buffer[32];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string text(buffer, ec == std::errc() ? end : buffer);
  if (text.find_first_of(".eE") == std::string::npos) text += ".0";
  return text;
}

void Write(const Json::Value& value, std::string& out, int indent, int depth) {
  using Type = Json::Value::value_t;
  switch (value.type()) {
    case Type::number_float:
      out += DoubleText(value.get<double>());
      break;
    case Type::string:
      out += JsonQuote(value.get_ref<const std::string&>());
      break;
    case Type::array: {
      if (value.empty()) {
        out += "[]";
        break;
      }
      bool flat = true;
      for (const auto& item : value) {
        if (item.is_structured()) flat = false;
      }
      out += '[';
      bool first = true;
      for (const auto& item : value) {
        if (!first) out += indent > 0 && flat ? ", " : ",";
        first = false;
        if (!flat) NewLine(out, indent, depth + 1);
        Write(item, out, indent, depth + 1);
      }
      if (!flat) NewLine(out, indent, depth);
      out += ']';
      break;
    }
    case Type::object: {
      if (value.empty()) {
        out += "{}";
        break;
      }
      out += '{';
      bool first = true;
      for (const auto& [key, member] : value.items()) {
        if (!first) out += ',';
        first = false;
        NewLine(out, indent, depth + 1);
        out += JsonQuote(key);
        out += indent > 0 ? ": " : ":";
        Write(member, out, indent, depth + 1);
      }
      NewLine(out, indent, depth);
      out += '}';
      break;
    }
    case Type::binary: {
      const auto& bytes = value.get_binary();
      out += JsonQuoteBytes(std::string(bytes.begin(), bytes.end()));
      break;
    }
    case Type::discarded:
      out += "null";
      break;
    default:  // null, true and false, whole numbers
      out += value.dump();
  }
}

}  // namespace

// nlohmann writes the characters of UTF-8 text and escapes the rest of JSON's control
// characters; three it writes otherwise than the command always has (\b and \f short, DEL as
// it is) are written as \u00XX here, and so is a byte that is no part of UTF-8, as the Latin-1
// character it stands for in the controller's text (nlohmann would refuse it or replace it).
std::string JsonQuote(const std::string& text) {
  std::string out = "\"";
  std::size_t run = 0;
  auto flush = [&](std::size_t end) {
    if (end == run) return;
    std::string quoted = Json::Value(text.substr(run, end - run)).dump();
    out.append(quoted, 1, quoted.size() - 2);
  };
  for (std::size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    std::size_t length = c < 0x80 ? 1 : Utf8Length(text, i);
    if (length == 0 || c == '\b' || c == '\f' || c == 0x7F) {
      flush(i);
      Escape(out, c);
      run = ++i;
    } else {
      i += length;
    }
  }
  flush(text.size());
  out += '"';
  return out;
}

std::string JsonQuoteBytes(const std::string& bytes) {
  std::string out = "\"";
  std::size_t run = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (static_cast<unsigned char>(bytes[i]) < 0x80) continue;
    out.append(JsonQuote(bytes.substr(run, i - run)), 1, std::string::npos);
    out.pop_back();
    Escape(out, static_cast<unsigned char>(bytes[i]));
    run = i + 1;
  }
  out.append(JsonQuote(bytes.substr(run)), 1, std::string::npos);
  return out;
}

Json Json::Bytes(const std::string& bytes) {
  return Json(Value::binary(std::vector<std::uint8_t>(bytes.begin(), bytes.end())));
}

Json::Json(Array items) : value_(Value::array()) {
  for (Json& item : items) value_.push_back(std::move(item.value_));
}

Json::Json(Object members) : value_(Value::object()) {
  for (auto& [key, member] : members) value_[key] = std::move(member.value_);
}

Json& Json::Set(std::string key, Json value) {
  // A null value becomes an object; a key set before keeps its place.
  value_[std::move(key)] = std::move(value.value_);
  return *this;
}

Json& Json::Push(Json value) {
  value_.push_back(std::move(value.value_));
  return *this;
}

std::string Json::Dump(int indent) const {
  std::string out;
  Write(value_, out, indent, 0);
  return out;
}

}  // namespace brellix::cli
