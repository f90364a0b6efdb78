// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "dashboard/Http.h"

#include <cctype>

namespace brellix::cli::dashboard {
namespace {

// Compares two header names without regard to letter case, as HTTP asks. Names of different length
// are ruled out first, so the loop can index both alike.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // The cast keeps bytes above 127 from reaching tolower as negative values, which is undefined.
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// The value 0 to 15 of a hex digit in either case, or -1 for another character; DecodeQueryPart
// tests for -1 before it takes a "%" as an escape.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The result is a view into the caller's text, so it lives no longer than that text does. Text of
// blanks alone comes out empty.
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

struct StatusText {
  int status;
  const char* text;
};
constexpr StatusText kStatusTexts[] = {
    {100, "Continue"},
    {200, "OK"},
    {202, "Accepted"},
    {303, "See Other"},
    {400, "Bad Request"},
    {403, "Forbidden"},
    {404, "Not Found"},
    {405, "Method Not Allowed"},
    {408, "Request Timeout"},
    {409, "Conflict"},
    {411, "Length Required"},
    {413, "Content Too Large"},
    {431, "Request Header Fields Too Large"},
    {500, "Internal Server Error"},
    {503, "Service Unavailable"},
};

}  // namespace

std::string HttpRequest::Header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (SameName(key, name)) return value;
  }
  return "";
}

// Unlike Header, it tells a parameter given empty ("?a=") from one not given. The names are
// compared exactly, letter case included.
std::optional<std::string> HttpRequest::Param(std::string_view name) const {
  for (const auto& [key, value] : query) {
    if (key == name) return value;
  }
  return std::nullopt;
}

HttpResponse HttpResponse::Refusal(int status, const std::string& why) {
  Json body = Json::MakeObject();
  body.Set("error", why);
  return Of(status, body);
}

HttpResponse HttpResponse::Of(int status, const Json& body) {
  HttpResponse response;
  response.status = status;
  response.contentType = "application/json";
  response.body = body.Dump() + "\n";
  return response;
}

HttpAnswer HttpAnswer::Respond(HttpResponse response, bool credentialed) {
  HttpAnswer answer;
  answer.response = std::move(response);
  answer.credentialed = credentialed;
  return answer;
}

std::string DecodeQueryPart(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // "%41" gives 4 * 16 + 1 = 65, "A". A "%" without two hex digits after it stays as it is: "5%"
    // remains "5%".
    if (c == '+') {
      out += ' ';
    } else if (c == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
               HexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

std::vector<std::pair<std::string, std::string>> ParseQuery(std::string_view query) {
  std::vector<std::pair<std::string, std::string>> pairs;
  while (!query.empty()) {
    const std::size_t amp = query.find('&');
    // The pairs are cut apart before they are decoded, so an encoded "%26" or "%3D" stays within
    // its value. "a=1&&b" gives ("a", "1") and ("b", ""): the empty item is skipped, and a name
    // without "=" has an empty value.
    const std::string_view item = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    if (item.empty()) continue;
    const std::size_t eq = item.find('=');
    pairs.emplace_back(DecodeQueryPart(item.substr(0, eq)),
                       eq == std::string_view::npos ? "" : DecodeQueryPart(item.substr(eq + 1)));
  }
  return pairs;
}

std::string CookieValue(std::string_view header, std::string_view name) {
  while (!header.empty()) {
    const std::size_t semi = header.find(';');
    const std::string_view item = Trimmed(header.substr(0, semi));
    header = semi == std::string_view::npos ? std::string_view() : header.substr(semi + 1);
    // Only the first "=" divides, so a value may contain more of them. An item without "=" is
    // passed over, and the first cookie of the name wins.
    const std::size_t eq = item.find('=');
    if (eq != std::string_view::npos && Trimmed(item.substr(0, eq)) == name) {
      return std::string(Trimmed(item.substr(eq + 1)));
    }
  }
  return "";
}

std::string StatusLine(int status) {
  for (const StatusText& s : kStatusTexts) {
    if (s.status == status) return std::to_string(status) + " " + s.text;
  }
  // A status missing from the table still makes a well-formed line, such as "418 Status".
  return std::to_string(status) + " Status";
}

}  // namespace brellix::cli::dashboard
