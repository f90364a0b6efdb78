// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

// What the dashboard's server's parts share: the server's state and its routes, and the small
// words every answer is made of. Private to cli/dashboard.
#include <atomic>
#include <charconv>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dashboard/DashboardServer.h"
#include "dashboard/HttpServer.h"
#include "dashboard/Transfer.h"

namespace brellix::cli::dashboard {

inline constexpr const char* kLinkHeader = "X-Brellix-Token";
inline constexpr const char* kSessionHeader = "X-Brellix-Session";
inline constexpr const char* kWriterHeader = "X-Brellix-Writer";
inline constexpr const char* kFileNameHeader = "X-File-Name";
// Each open tab holds one event stream.
inline constexpr int kMaxStreams = 8;
// A calibration file is a few kilobytes of text; an S-record file of the whole flash under 1 MiB.
inline constexpr std::uint64_t kMaxCalibrationFile = 1024 * 1024;
inline constexpr std::uint64_t kMaxMicrocodeFile = 16 * 1024 * 1024;
inline constexpr double kMaxCsvSeconds = 24 * 3600.0;

// What the page may run and fetch: its own files and this server, nothing from elsewhere.
inline constexpr const char* kPagePolicy =
    "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self' data:; "
    "connect-src 'self'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'";

inline constexpr const char* kNoSession =
    "no session: open the URL that brellix dashboard printed (each one opens the page once; "
    "Enter at the dashboard's terminal prints another)";

inline HttpAnswer Refuse(int status, const std::string& why, bool credentialed = false) {
  return HttpAnswer::Respond(HttpResponse::Refusal(status, why), credentialed);
}

inline HttpAnswer Reply(const Json& body) {
  return HttpAnswer::Respond(HttpResponse::Of(200, body), true);
}

// A request the controller took (202 with its operation number), or refused (409).
inline HttpAnswer Accepted(const Submitted& submitted) {
  if (submitted.id == 0) return Refuse(409, submitted.refusal, true);
  Json body = Json::MakeObject();
  body.Set("operation", static_cast<long long>(submitted.id));
  return HttpAnswer::Respond(HttpResponse::Of(202, body), true);
}

inline std::optional<std::uint64_t> Number(std::string_view text) {
  std::uint64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// "/api/stations/0/csv" as {"api", "stations", "0", "csv"}.
inline std::vector<std::string> Segments(const std::string& path) {
  std::vector<std::string> parts;
  std::size_t at = 1;
  while (at <= path.size()) {
    std::size_t slash = path.find('/', at);
    if (slash == std::string::npos) slash = path.size();
    parts.push_back(path.substr(at, slash - at));
    at = slash + 1;
  }
  return parts;
}

struct DashboardServer::Impl : HttpHandler {
  explicit Impl(ServerParts p) : parts(std::move(p)), http(*this) {}

  HttpAnswer Begin(const HttpRequest& req) override;

  bool HasSession(const HttpRequest& req) const {
    std::string presented = CookieValue(req.Header("Cookie"), cookieName);
    if (presented.empty()) presented = req.Header(kSessionHeader);
    return parts.access->IsSession(presented);
  }
  bool IsWriter(const HttpRequest& req) const {
    return parts.claim->IsWriter(req.Header(kWriterHeader), parts.clock->Now());
  }
  Station* StationAt(const std::string& text) const {
    std::optional<std::uint64_t> index = Number(text);
    if (!index || *index >= parts.stations.size()) return nullptr;
    return parts.stations[static_cast<std::size_t>(*index)];
  }
  std::string SessionCookie(const std::string& session) const {
    return cookieName + "=" + session + "; Path=/; HttpOnly; SameSite=Strict";
  }

  HttpAnswer Page(const HttpRequest& req, bool session);
  HttpAnswer TradeLink(const HttpRequest& req, bool session);
  HttpAnswer TradeForScript(const HttpRequest& req);
  HttpAnswer Read(const HttpRequest& req, const std::vector<std::string>& path);
  HttpAnswer Change(const HttpRequest& req, const std::vector<std::string>& path);
  HttpAnswer Upload(const HttpRequest& req, const std::vector<std::string>& path);
  HttpAnswer StartTransfer(const HttpRequest& req, Station& station, TransferKind kind);
  HttpAnswer ReceiveFile(const HttpRequest& req, std::uint64_t id);
  HttpAnswer Events(const HttpRequest& req);
  HttpAnswer Csv(const HttpRequest& req, Station& station);
  HttpAnswer AnswerQuestion(std::uint64_t id, const std::string& given);
  HttpAnswer Record(const HttpRequest& req, Station* only);
  HttpAnswer StopRecording(Station* only);

  ServerParts parts;
  HttpServer http;
  std::unique_ptr<HostRule> hosts;
  std::string cookieName = "brellix_session";
  std::atomic<int> streams{0};
};

}  // namespace brellix::cli::dashboard
