// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "dashboard/DashboardServer.h"

#include <atomic>
#include <charconv>

#include "Output.h"
#include "dashboard/Assets.h"
#include "dashboard/CsvDownload.h"
#include "dashboard/DashboardRoutes.h"
#include "dashboard/EventStream.h"
#include "dashboard/HttpServer.h"
#include "dashboard/PageState.h"
#include "dashboard/Transfer.h"

namespace brellix::cli::dashboard {

namespace {

// A tab's event stream, counted while it lives.
class CountedEventStream : public EventStream {
 public:
  // The count is not raised here: Events has already added one for this stream before it builds
  // the object, so the destructor only gives that place back. The reference is to Impl's own
  // counter, which has to outlive the stream.
  CountedEventStream(const ServerParts& parts, std::string writerKey, std::atomic<int>& count)
      : EventStream(parts, std::move(writerKey)), count_(count) {}
  ~CountedEventStream() override { --count_; }

 private:
  std::atomic<int>& count_;
};

}  // namespace

// The checks run from the cheapest and widest to the narrowest: host, method, origin, then
// session, and last whether a body may come at all. HEAD passes as a read and takes the same way
// as GET. Change, Read and Upload rely on this order and do not look at the session again.
HttpAnswer DashboardServer::Impl::Begin(const HttpRequest& req) {
  const std::string host = req.Header("Host");
  if (!hosts->HostAllowed(host)) {
    return Refuse(403, "this server does not answer to the host name " + host);
  }
  const bool post = req.method == "POST";
  if (!post && req.method != "GET" && req.method != "HEAD") {
    return Refuse(405, "this server takes GET and POST requests only");
  }
  // A browser's request that changes something must come from this server's own page.
  if (post && !hosts->OriginAllowed(req.Header("Origin"), host)) {
    return Refuse(403, "requests from other pages are refused");
  }
  // Worked out before the path is known, because requests outside /api need no session but still
  // pass the result on in their answers.
  const bool session = HasSession(req);
  const std::vector<std::string> path = Segments(req.path);
  // "/" splits into one empty segment and so goes to Page; an empty path gives no segments at all,
  // which is why path.empty() is asked before path[0] is read.
  if (path.empty() || path[0] != "api") {
    if (post) return Refuse(404, "no such request", session);
    if (req.HasBody()) return Refuse(413, "this request takes no body", session);
    return Page(req, session);
  }
  // This has to stand before the session check below, since a program trading its token has no
  // session yet.
  if (post && path.size() == 2 && path[1] == "session") {
    if (req.HasBody()) return Refuse(413, "this request takes no body");
    return TradeForScript(req);
  }
  if (!session) return Refuse(403, kNoSession);
  // Only two shapes may carry a body: "/api/stations/0/" with a word ParseTransfer knows, and
  // "/api/questions/7/file". Upload relies on this test and dereferences ParseTransfer's result
  // without asking again.
  const bool uploads = post && path.size() == 4 &&
                       ((path[1] == "stations" && ParseTransfer(path[3])) ||
                        (path[1] == "questions" && path[3] == "file"));
  if (uploads) return Upload(req, path);
  if (req.HasBody()) return Refuse(413, "this request takes no body", true);
  return post ? Change(req, path) : Read(req, path);
}

// The files are given with or without a session, since a browser whose link failed is sent back to
// "/?link=used" or "/?link=wrong" and must still get a page there. The token is looked at on "/"
// only.
HttpAnswer DashboardServer::Impl::Page(const HttpRequest& req, bool session) {
  if (req.path == "/" && req.Param("token")) return TradeLink(req, session);
  const Asset* asset = FindAsset(req.path);
  if (!asset) return Refuse(404, "no such page", session);
  HttpResponse response;
  response.contentType = std::string(asset->contentType);
  response.fixedBody = asset->body;
  response.headers.emplace_back("Content-Security-Policy", kPagePolicy);
  return HttpAnswer::Respond(std::move(response), session);
}

// The printed URL: its token is spent for a session, and the address without it shown; a
// token spent already opens nothing, and the page says so.
HttpAnswer DashboardServer::Impl::TradeLink(const HttpRequest& req, bool session) {
  HttpResponse response;
  // 303 makes the browser fetch the Location with a GET, so the token leaves its address bar.
  response.status = 303;
  // Page calls this only once it has seen the parameter, so the dereference holds. The trade comes
  // before the session is considered: a browser that is in already still spends a fresh token and
  // gets a new session.
  const AccessKeys::Traded traded = parts.access->TradeLink(*req.Param("token"));
  if (traded.outcome == AccessKeys::Trade::kTraded) {
    response.headers.emplace_back("Set-Cookie", SessionCookie(traded.session));
    response.headers.emplace_back("Location", "/");
  } else if (session) {
    response.headers.emplace_back("Location", "/");  // this browser is in already
  } else {
    response.headers.emplace_back(
        "Location", traded.outcome == AccessKeys::Trade::kSpent ? "/?link=used" : "/?link=wrong");
  }
  return HttpAnswer::Respond(std::move(response), session);
}

// The same for a program: the token in a header, the session in the answer.
HttpAnswer DashboardServer::Impl::TradeForScript(const HttpRequest& req) {
  const AccessKeys::Traded traded = parts.access->TradeLink(req.Header(kLinkHeader));
  if (traded.outcome == AccessKeys::Trade::kSpent) {
    return Refuse(403,
                  "this link was used already: each one opens the dashboard once (Enter at the "
                  "dashboard's terminal prints another)");
  }
  // Takes in every outcome other than spent and traded, so the code below can count on a session
  // being there.
  if (traded.outcome != AccessKeys::Trade::kTraded) {
    return Refuse(403, "the link's token is missing or wrong: give it in the " +
                           std::string(kLinkHeader) + " header");
  }
  // The session goes out twice, in the body and as a cookie, because HasSession takes either one.
  // It reads the cookie first and turns to the header named here only when the cookie is empty.
  Json body = Json::MakeObject();
  body.Set("session", traded.session);
  body.Set("header", kSessionHeader);
  HttpResponse response = HttpResponse::Of(200, body);
  response.headers.emplace_back("Set-Cookie", SessionCookie(traded.session));
  return HttpAnswer::Respond(std::move(response), true);
}

// Begin has checked the session, so refusals here are marked credentialed. Nothing in this method
// asks for the writer's key; IsWriter only shapes the state that is sent.
HttpAnswer DashboardServer::Impl::Read(const HttpRequest& req,
                                       const std::vector<std::string>& path) {
  if (path.size() == 2 && path[1] == "state") {
    return Reply(PageStateJson(parts, IsWriter(req), parts.clock->Now()));
  }
  if (path.size() == 2 && path[1] == "events") return Events(req);
  if (path.size() == 4 && path[1] == "stations" && path[3] == "csv") {
    Station* station = StationAt(path[2]);
    if (!station) return Refuse(404, "no such controller", true);
    return Csv(req, *station);
  }
  return Refuse(404, "no such request", true);
}

HttpAnswer DashboardServer::Impl::Change(const HttpRequest& req,
                                         const std::vector<std::string>& path) {
  // Claiming comes before the writer check, since a tab that asks for the key cannot hold it yet.
  // Losing the claim is no error: the tab gets 200 with the role "viewer".
  if (path.size() == 2 && path[1] == "claim") {
    Json body = Json::MakeObject();
    if (std::optional<std::string> key = parts.claim->Claim(parts.clock->Now())) {
      body.Set("role", "writer");
      body.Set("writer", *key);
    } else {
      body.Set("role", "viewer");
    }
    return Reply(body);
  }
  // Everything below this line needs the writer's key; a new request that changes something
  // belongs after it.
  if (!IsWriter(req))
    return Refuse(403, "this tab only views: another tab controls the dashboard", true);
  if (path.size() == 2 && path[1] == "release") {
    parts.claim->Release(req.Header(kWriterHeader));
    return Reply(Json::MakeObject());
  }
  if (path.size() == 2 && path[1] == "record") return Record(req, nullptr);
  if (path.size() == 2 && path[1] == "stop-recording") return StopRecording(nullptr);
  // "/api/questions/7/yes" gives the id 7 and the answer "yes". The word "file" does not arrive
  // here, as Begin hands it to Upload.
  if (path.size() == 4 && path[1] == "questions") {
    std::optional<std::uint64_t> id = Number(path[2]);
    if (!id) return Refuse(404, "no such question", true);
    return AnswerQuestion(*id, path[3]);
  }
  if (path.size() != 4 || path[1] != "stations") return Refuse(404, "no such request", true);
  Station* station = StationAt(path[2]);
  if (!station) return Refuse(404, "no such controller or request", true);
  const std::string& what = path[3];
  if (what == "set") {
    SettingChange change;
    // A missing name or value goes in as empty text. PrepareSetting throws UsageError for what it
    // does not accept, and that becomes a 400 before anything is submitted to the station.
    try {
      change = PrepareSetting(req.Param("name").value_or(""), req.Param("value").value_or(""));
    } catch (const UsageError& e) {
      return Refuse(400, e.what(), true);
    }
    return Accepted(station->Submit(std::move(change)));
  }
  if (what == "record") return Record(req, station);
  if (what == "stop-recording") return StopRecording(station);
  std::optional<StationAction> action = ParseAction(what);
  if (!action) return Refuse(404, "no such controller or request", true);
  return Accepted(station->Submit(*action));
}

HttpAnswer DashboardServer::Impl::Events(const HttpRequest& req) {
  // Counting first and checking after keeps two requests at the same moment from both taking the
  // last place. With 8 streams open the next one makes 9, puts the count back to 8 and is refused.
  if (++streams > kMaxStreams) {
    --streams;
    return Refuse(503, "too many tabs are open on this dashboard", true);
  }
  HttpAnswer answer;
  answer.kind = HttpAnswer::Kind::kStream;
  answer.credentialed = true;
  answer.response.contentType = "text/event-stream";
  // Asks a reverse proxy that knows this header to pass events on as they come instead of
  // collecting them.
  answer.response.headers.emplace_back("X-Accel-Buffering", "no");
  // The writer's key only ties the claim to this stream's life; the stream changes nothing.
  answer.source =
      std::make_shared<CountedEventStream>(parts, req.Param("writer").value_or(""), streams);
  return answer;
}

HttpAnswer DashboardServer::Impl::Csv(const HttpRequest& req, Station& station) {
  double seconds = 10.0;
  if (std::optional<std::string> text = req.Param("seconds")) {
    // The number must use up the whole text, so "30s" is refused. Writing !(seconds > 0) also
    // refuses "nan", which from_chars accepts and which would pass a test for seconds <= 0; "inf"
    // fails against the upper limit of 86400.
    auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), seconds);
    if (ec != std::errc() || end != text->data() + text->size() || !(seconds > 0) ||
        seconds > kMaxCsvSeconds) {
      return Refuse(400, "seconds takes a number of seconds above 0, up to a day", true);
    }
  }
  auto download = std::make_shared<CsvDownload>(station, *parts.clock, seconds);
  HttpAnswer answer;
  answer.kind = HttpAnswer::Kind::kStream;
  answer.chunked = true;
  answer.credentialed = true;
  answer.response.contentType = "text/csv; charset=utf-8";
  const std::string name =
      "brellix-" + std::to_string(station.Index()) + "-" + parts.clock->OriginStamp() + ".csv";
  answer.response.headers.emplace_back("Content-Disposition",
                                       "attachment; filename=\"" + name + "\"");
  // The time column counts seconds from this instant, the same for every controller.
  answer.response.headers.emplace_back("X-Brellix-Time-Origin", parts.clock->OriginText());
  // Asked while the headers can still be added, and before download is moved into the answer
  // below, which leaves the pointer empty.
  if (std::string shortBy = download->ShortBy(); !shortBy.empty()) {
    answer.response.headers.emplace_back("X-Brellix-Cut-Short", shortBy);
  }
  answer.source = std::move(download);
  return answer;
}

HttpAnswer DashboardServer::Impl::AnswerQuestion(std::uint64_t id, const std::string& given) {
  std::optional<PageQuestion> question = parts.board->Find(id);
  if (!question) return Refuse(409, "that question is no longer asked", true);
  PageAnswer answer;
  bool fits = false;
  // A question for a file takes only "none" here; the file itself comes through ReceiveFile.
  if (question->file) {
    fits = given == "none";
  } else if (question->buttons == MessageButtons::YesNo) {
    fits = given == "yes" || given == "no";
    // Any word other than "yes" sets No, but that does no harm: a word that does not fit is
    // refused before the answer is used.
    answer.button = given == "yes" ? MessageAnswer::Yes : MessageAnswer::No;
  } else {
    fits = given == "ok";
  }
  if (!fits) return Refuse(400, "that question is not answered with " + given, true);
  // The question can go away between Find and this call, so the board's own result decides, with
  // the same 409 as above.
  if (!parts.board->Answer(id, answer))
    return Refuse(409, "that question is no longer asked", true);
  return Reply(Json::MakeObject());
}

// A recording of one controller, or of all of them with one start.
HttpAnswer DashboardServer::Impl::Record(const HttpRequest& req, Station* only) {
  const std::string name = req.Param("format").value_or("csv");
  std::optional<RecordFormat> format = ParseRecordFormat(name);
  if (!format) return Refuse(400, "format takes csv or jsonl, not " + name, true);
  RecordingStart start;
  start.format = *format;
  // Read once, before any station is asked, so that all recordings of one request count from the
  // same instant.
  start.origin = parts.clock->Now();
  if (only) return Accepted(only->Submit(start));
  Json taken = Json::MakeArray();
  std::string refusals;
  // One station's refusal does not stop the others. Each gets its own entry with an operation or
  // an error, and the refusals are also joined with "; ", each after its station's port. The
  // status is 202 even then, so a caller has to look at "error".
  for (Station* station : parts.stations) {
    Submitted submitted = station->Submit(start);
    Json item = Json::MakeObject();
    item.Set("station", station->Index());
    if (submitted.id != 0) {
      item.Set("operation", static_cast<long long>(submitted.id));
    } else {
      item.Set("error", submitted.refusal);
      refusals += (refusals.empty() ? "" : "; ") + station->Port() + ": " + submitted.refusal;
    }
    taken.Push(item);
  }
  Json body = Json::MakeObject();
  body.Set("stations", taken);
  if (!refusals.empty()) body.Set("error", refusals);
  return HttpAnswer::Respond(HttpResponse::Of(202, body), true);
}

HttpAnswer DashboardServer::Impl::StopRecording(Station* only) {
  if (only) return Accepted(only->Submit(StationAction::kStopRecording));
  // Stations that are not recording are passed over, and the answer is an empty 202 whatever the
  // others return. A request for one station is submitted without that test and reports the
  // station's own refusal.
  for (Station* station : parts.stations) {
    if (station->Recording()) station->Submit(StationAction::kStopRecording);
  }
  return HttpAnswer::Respond(HttpResponse::Of(202, Json::MakeObject()), true);
}

DashboardServer::DashboardServer(ServerParts parts)
    : impl_(std::make_unique<Impl>(std::move(parts))) {}

// Defined here because the header only declares Impl, and unique_ptr needs the whole type to
// delete it.
DashboardServer::~DashboardServer() = default;

int DashboardServer::Bind(const ListenAddress& address) {
  // The host rule and the cookie name must use the port Listen returns, as address.port may be 0.
  // Port 8080, for example, gives the cookie "brellix_session_8080".
  const int port = impl_->http.Listen(address.host, address.port);
  impl_->hosts = std::make_unique<HostRule>(address.host, port);
  // Cookies are kept per host, not per port: two dashboards on one machine keep one each.
  impl_->cookieName = "brellix_session_" + std::to_string(port);
  return port;
}

// Bind has to come first: Begin dereferences hosts on every request, and only Bind sets it.
void DashboardServer::Run() {
  impl_->http.Run();
}

void DashboardServer::Stop() {
  impl_->http.Stop();
}

}  // namespace brellix::cli::dashboard
