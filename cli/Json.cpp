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

}  // namespace

std::string JsonQuote(const std::string& text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      switch (c) {
        case '"':
          out += "\\\"";
          break;
        case '\\':
          out += "\\\\";
          break;
        case '\n':
          out += "\\n";
          break;
        case '\r':
          out += "\\r";
          break;
        case '\t':
          out += "\\t";
          break;
        default:
          if (c < 0x20 || c == 0x7F) {
            Escape(out, c);
          } else {
            out += static_cast<char>(c);
          }
      }
      ++i;
      continue;
    }
    std::size_t length = Utf8Length(text, i);
    if (length == 0) {
      Escape(out, c);
      ++i;
    } else {
      out.append(text, i, length);
      i += length;
    }
  }
  out += '"';
  return out;
}

Json& Json::Set(std::string key, Json value) {
  if (std::holds_alternative<std::monostate>(value_)) value_ = Object{};
  auto& members = std::get<Object>(value_);
  for (auto& member : members) {
    if (member.first == key) {
      member.second = std::move(value);
      return *this;
    }
  }
  members.emplace_back(std::move(key), std::move(value));
  return *this;
}

Json& Json::Push(Json value) {
  if (std::holds_alternative<std::monostate>(value_)) value_ = Array{};
  std::get<Array>(value_).push_back(std::move(value));
  return *this;
}

std::string Json::Dump(int indent) const {
  std::string out;
  Write(out, indent, 0);
  return out;
}

void Json::Write(std::string& out, int indent, int depth) const {
  switch (value_.index()) {
    case 0:
      out += "null";
      break;
    case 1:
      out += std::get<bool>(value_) ? "true" : "false";
      break;
    case 2:
      out += std::to_string(std::get<std::int64_t>(value_));
      break;
    case 3: {
      double v = std::get<double>(value_);
      if (!std::isfinite(v)) {
        out += "null";  // JSON has no infinity and no NaN
        break;
      }
      char buffer[32];
      auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
      std::string text(buffer, ec == std::errc() ? end : buffer);
      // Keep a number that was a double recognisable as one.
      if (text.find_first_of(".eE") == std::string::npos) text += ".0";
      out += text;
      break;
    }
    case 4:
      out += JsonQuote(std::get<std::string>(value_));
      break;
    case 5: {
      const auto& items = std::get<Array>(value_);
      if (items.empty()) {
        out += "[]";
        break;
      }
      // Arrays of plain values stay on one line even when indented: matrices read better so.
      bool flat = true;
      for (const auto& item : items) {
        if (item.value_.index() >= 5) flat = false;
      }
      out += '[';
      for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) out += indent > 0 && flat ? ", " : ",";
        if (!flat) NewLine(out, indent, depth + 1);
        items[i].Write(out, indent, depth + 1);
      }
      if (!flat) NewLine(out, indent, depth);
      out += ']';
      break;
    }
    case 6: {
      const auto& members = std::get<Object>(value_);
      if (members.empty()) {
        out += "{}";
        break;
      }
      out += '{';
      for (std::size_t i = 0; i < members.size(); ++i) {
        if (i > 0) out += ',';
        NewLine(out, indent, depth + 1);
        out += JsonQuote(members[i].first);
        out += indent > 0 ? ": " : ":";
        members[i].second.Write(out, indent, depth + 1);
      }
      NewLine(out, indent, depth);
      out += '}';
      break;
    }
  }
}

}  // namespace brellix::cli
