// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Json.h"

namespace brellix::cli::dashboard {

// A request as its header tells it. Its body, if it has one, has not been read: whether it
// will be is decided from this alone.
struct HttpRequest {
  std::string method;
  std::string path;                                        // the target before any "?"
  std::vector<std::pair<std::string, std::string>> query;  // decoded
  std::vector<std::pair<std::string, std::string>> headers;
  std::optional<std::uint64_t> contentLength;
  bool chunked = false;  // a body of unknown length follows in chunks
  std::string peer;      // the client's address

  // The first header of that name (letter case aside); empty when there is none.
  std::string Header(std::string_view name) const;
  // The first query parameter of that name, if given.
  std::optional<std::string> Param(std::string_view name) const;
  bool HasBody() const { return chunked || (contentLength && *contentLength > 0); }
};

struct HttpResponse {
  int status = 200;
  std::string contentType;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // A body that lives as long as the program (the page's own files), sent without a copy.
  std::string_view fixedBody;

  // {"error": why}, the form of every refusal, which the page shows as it stands.
  static HttpResponse Refusal(int status, const std::string& why);
  static HttpResponse Of(int status, const Json& body);
};

// A body that arrives as it is read, written to where it belongs.
class HttpBodySink {
 public:
  virtual ~HttpBodySink() = default;
  // Takes the next piece; throws to refuse the rest (the request then fails with the error).
  virtual void Write(const char* data, std::size_t size) = 0;
  // The whole body has come: what the request is answered with.
  virtual HttpResponse Finish() = 0;
};

// A body made as it is sent: an event stream, a long download.
class HttpBodySource {
 public:
  struct Part {
    std::string text;
    bool more = true;  // false: the body ends after this text
    // How long the server waits before it asks for the next part (once `text` has gone).
    std::chrono::milliseconds wait{0};
  };
  virtual ~HttpBodySource() = default;
  virtual Part Next() = 0;
};

// What the dashboard does with a request once it has seen the header.
struct HttpAnswer {
  enum class Kind {
    kRespond,  // the response, now; a body the request brings is not read
    kReceive,  // the body goes to `sink`, up to `limit` bytes, and `sink` answers
    kStream,   // `response` is the head of a body that `source` makes
  };
  Kind kind = Kind::kRespond;
  HttpResponse response;
  std::unique_ptr<HttpBodySink> sink;
  std::uint64_t limit = 0;
  std::string tooLarge;  // the refusal's words when the body passes `limit`
  std::shared_ptr<HttpBodySource> source;
  bool chunked = false;  // the streamed body goes in chunks (its end is then seen), or to the close
  // The request carried the page's session: its connection is the page's from now on.
  bool credentialed = false;

  static HttpAnswer Respond(HttpResponse response, bool credentialed = false);
};

class HttpHandler {
 public:
  virtual ~HttpHandler() = default;
  // Decides on a request from its header. Runs on the server's one thread: it must not wait.
  virtual HttpAnswer Begin(const HttpRequest& request) = 0;
};

// "%41+b" as "A b": a query's part, decoded.
std::string DecodeQueryPart(std::string_view text);
// The target's query, "a=1&b=x%20y", as its pairs.
std::vector<std::pair<std::string, std::string>> ParseQuery(std::string_view query);
// The value of the cookie `name` in a Cookie header ("a=1; b=2"); empty when absent.
std::string CookieValue(std::string_view header, std::string_view name);
// "200 OK", "413 Content Too Large", ...
std::string StatusLine(int status);

}  // namespace brellix::cli::dashboard
