/*
 * Serves the dashboard's page and its HTTP interface, and passes requests on to the stations, the
 * question board, the writer claim and the upload store that the caller owns. A request first has
 * its Host and Origin screened, then goes to a route, where the /api handlers check the token and,
 * for changes, that the sender is the writer. Handlers answer with JSON, a CSV file or an endless
 * event stream; work on a controller is only submitted here. The order of calls is construction,
 * Bind, then Run on a thread of its own until Stop is called from another.
 */
#include "dashboard/DashboardServer.h"

#include <httplib.h>

#include <atomic>
#include <charconv>
#include <cmath>
#include <mutex>

#include "Output.h"
#include "dashboard/Assets.h"
#include "dashboard/EventStream.h"
#include "dashboard/PageState.h"
#include "dashboard/Token.h"
#include "dashboard/Transfer.h"

namespace brellix::cli::dashboard {
namespace {

constexpr const char* kTokenHeader = "X-Brellix-Token";
constexpr const char* kWriterHeader = "X-Brellix-Writer";
// With at most 8 event streams, 16 threads remain for everything else. Raising kMaxStreams without
// this number takes threads from the short requests.
constexpr std::size_t kThreads = 24;
// Each open tab holds one thread with its event stream; the rest serve the short requests.
constexpr int kMaxStreams = 8;
constexpr const char* kFileNameHeader = "X-File-Name";
constexpr std::size_t kMaxUpload = 16 * 1024 * 1024;
// A calibration file is a few kilobytes of text; an S-record file of the whole flash under 1 MiB.
constexpr std::size_t kMaxCalibrationFile = 1024 * 1024;
constexpr std::size_t kMaxMicrocodeFile = kMaxUpload;
constexpr double kMaxCsvSeconds = 24 * 3600.0;

// What the page may run and fetch: its own files and this server, nothing from elsewhere.
constexpr const char* kPagePolicy =
    "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self' data:; "
    "connect-src 'self'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'";

void Reply(httplib::Response& res, int status, const Json& body) {
  res.status = status;
  res.set_content(body.Dump() + "\n", "application/json");
}

// The refusals made by the handlers have one shape, {"error": why}, so the page can read them all
// alike.
void Refuse(httplib::Response& res, int status, const std::string& why) {
  Json body = Json::MakeObject();
  body.Set("error", why);
  Reply(res, status, body);
}

std::optional<int> Index(const std::string& text, std::size_t count) {
  int value = -1;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be a number below count: with three stations "2" passes, while "3", "2x",
  // an empty text and a number too large for int give nullopt.
  if (ec != std::errc() || end != text.data() + text.size() || value < 0 ||
      static_cast<std::size_t>(value) >= count) {
    return std::nullopt;
  }
  return value;
}

// A request the controller took (202 with its operation number), or refused (409).
void Accepted(httplib::Response& res, const Submitted& submitted) {
  // Operation number 0 is reserved for a refusal, so an accepted operation must have another
  // number.
  if (submitted.id == 0) {
    Refuse(res, 409, submitted.refusal);
    return;
  }
  Json body = Json::MakeObject();
  body.Set("operation", static_cast<long long>(submitted.id));
  Reply(res, 202, body);
}

std::optional<std::uint64_t> Number(const std::string& text) {
  std::uint64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Digits too many for 64 bits are reported as out of range and give nullopt, which callers treat
  // like a question that does not exist.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

struct DashboardServer::Impl {
  explicit Impl(ServerParts p) : parts(std::move(p)) {}

  // Apart from the token these point to objects the caller owns, which must outlive the server and
  // its event streams.
  ServerParts parts;
  httplib::Server server;
  // Null until Bind has run, because the rule needs the actual port. Screen uses it without a
  // test, so no request may be served before that.
  std::unique_ptr<HostRule> hosts;
  std::atomic<int> streams{0};
  std::mutex transfers;  // a long operation's check and queueing

  // The token of a request: from its header; for a request that only reads, also from the
  // query (an event stream cannot send headers). Never from the query of one that changes
  // something, where it would sit in the browser's history and in logs.
  bool HasToken(const httplib::Request& req, bool queryAllowed) const {
    std::string presented = req.get_header_value(kTokenHeader);
    // The query is looked at only when the header is absent or empty; a wrong header is not made
    // good by a right query.
    if (presented.empty() && queryAllowed) presented = req.get_param_value("token");
    return SameSecret(parts.token, presented);
  }

  // On false the refusal is already in the response, so the caller just returns. Writes works the
  // same way.
  bool Reads(const httplib::Request& req, httplib::Response& res) const {
    if (HasToken(req, true)) return true;
    Refuse(res, 403, "the token is missing or wrong: open the URL that brellix dashboard printed");
    return false;
  }

  bool Writes(const httplib::Request& req, httplib::Response& res) const {
    if (!HasToken(req, false)) {
      Refuse(res, 403,
             "the token is missing or wrong: a request that changes something needs it in the " +
                 std::string(kTokenHeader) + " header");
      return false;
    }
    // The token admits a tab, and the writer key tells which of the admitted tabs may change
    // something. The claim is judged at the present time, so the clock goes with the key.
    if (!parts.claim->IsWriter(req.get_header_value(kWriterHeader), parts.clock->Now())) {
      Refuse(res, 403, "this tab only views: another tab controls the dashboard");
      return false;
    }
    return true;
  }

  // Every request: the Host must be this server's, and a browser's request that changes
  // something must come from this server's own page.
  httplib::Server::HandlerResponse Screen(const httplib::Request& req, httplib::Response& res) {
    const std::string host = req.get_header_value("Host");
    if (!hosts->HostAllowed(host)) {
      Refuse(res, 403, "this server does not answer to the host name " + host);
      return httplib::Server::HandlerResponse::Handled;
    }
    // HEAD is exempt along with GET because httplib sends it to the GET handlers. The routes that
    // change something are all POST.
    if (req.method != "GET" && req.method != "HEAD" &&
        !hosts->OriginAllowed(req.get_header_value("Origin"), host)) {
      Refuse(res, 403, "requests from other pages are refused");
      return httplib::Server::HandlerResponse::Handled;
    }
    return httplib::Server::HandlerResponse::Unhandled;
  }

  void Routes();
  void ServeEvents(const httplib::Request& req, httplib::Response& res);
  void ServeCsv(const httplib::Request& req, httplib::Response& res);
  void Act(const httplib::Request& req, httplib::Response& res);
  void StartTransfer(const httplib::Request& req, httplib::Response& res);
  void AnswerQuestion(const httplib::Request& req, httplib::Response& res);
  void ReceiveFile(const httplib::Request& req, httplib::Response& res);
};

void DashboardServer::Impl::Routes() {
  // httplib takes ownership of the pool it is given here and deletes it.
  server.new_task_queue = [] { return new httplib::ThreadPool(kThreads); };
  // A connection kept open between requests occupies a pool thread, so idle ones are dropped after
  // two seconds.
  server.set_keep_alive_timeout(2);
  server.set_read_timeout(5);
  server.set_write_timeout(5);
  // httplib refuses a larger body itself, before a handler runs. This also bounds a file sent as
  // the answer to a question; StartTransfer applies a further limit for each kind.
  server.set_payload_max_length(kMaxUpload);
  server.set_default_headers({
      {"X-Content-Type-Options", "nosniff"},
      {"Referrer-Policy", "no-referrer"},
      {"X-Frame-Options", "DENY"},
      {"Cache-Control", "no-store"},
  });
  server.set_pre_routing_handler(
      [this](const httplib::Request& req, httplib::Response& res) { return Screen(req, res); });
  server.set_exception_handler(
      [](const httplib::Request&, httplib::Response& res, std::exception_ptr error) {
        // This text stays when the exception is of an unknown type or the pointer is null, which
        // must not be rethrown. The library's own error is caught first so that its text comes
        // from ErrorText.
        std::string why = "internal error";
        try {
          if (error) std::rethrow_exception(error);
        } catch (const automation::Error& e) {
          why = ErrorText(e);
        } catch (const std::exception& e) {
          why = e.what();
        } catch (...) {
        }
        Refuse(res, 500, why);
      });

  // The pattern allows one path segment only, so it cannot take /api/state or the other /api
  // routes. The page's files are served without the token; each /api route checks it.
  server.Get(R"(/|/[A-Za-z0-9._-]+)", [](const httplib::Request& req, httplib::Response& res) {
    const Asset* asset = FindAsset(req.path);
    if (!asset) {
      Refuse(res, 404, "no such page");
      return;
    }
    res.set_header("Content-Security-Policy", kPagePolicy);
    res.set_content(std::string(asset->body), std::string(asset->contentType));
  });

  server.Get("/api/state", [this](const httplib::Request& req, httplib::Response& res) {
    if (!Reads(req, res)) return;
    // Viewers may read the state too; the flag only tells this tab whether its key holds the
    // claim.
    bool writer = parts.claim->IsWriter(req.get_header_value(kWriterHeader), parts.clock->Now());
    Reply(res, 200, PageStateJson(parts, writer, parts.clock->Now()));
  });
  server.Get("/api/events", [this](const httplib::Request& req, httplib::Response& res) {
    ServeEvents(req, res);
  });
  server.Get(R"(/api/stations/(\d+)/csv)",
             [this](const httplib::Request& req, httplib::Response& res) { ServeCsv(req, res); });

  server.Post("/api/claim", [this](const httplib::Request& req, httplib::Response& res) {
    if (!HasToken(req, false)) {
      Refuse(res, 403, "the token is missing or wrong");
      return;
    }
    Json body = Json::MakeObject();
    // Coming second is no error: both roles are answered with 200. The key goes only to the tab
    // that got the claim, which must send it back in the writer header of each request that
    // changes something.
    if (std::optional<std::string> key = parts.claim->Claim(parts.clock->Now())) {
      body.Set("role", "writer");
      body.Set("writer", *key);
    } else {
      body.Set("role", "viewer");
    }
    Reply(res, 200, body);
  });
  server.Post("/api/release", [this](const httplib::Request& req, httplib::Response& res) {
    // Only the present writer passes this check, so a viewing tab cannot give up another tab's
    // claim.
    if (!Writes(req, res)) return;
    parts.claim->Release(req.get_header_value(kWriterHeader));
    Reply(res, 200, Json::MakeObject());
  });
  // The long operations before the short ones, whose pattern would take their names too.
  server.Post(
      R"(/api/stations/(\d+)/(download|verify|flash))",
      [this](const httplib::Request& req, httplib::Response& res) { StartTransfer(req, res); });
  server.Post(R"(/api/stations/(\d+)/([a-z]+))",
              [this](const httplib::Request& req, httplib::Response& res) { Act(req, res); });
  server.Post(
      R"(/api/questions/(\d+)/(ok|yes|no|none))",
      [this](const httplib::Request& req, httplib::Response& res) { AnswerQuestion(req, res); });
  server.Post(
      R"(/api/questions/(\d+)/file)",
      [this](const httplib::Request& req, httplib::Response& res) { ReceiveFile(req, res); });
}

void DashboardServer::Impl::ServeEvents(const httplib::Request& req, httplib::Response& res) {
  if (!Reads(req, res)) return;
  // Counting first and testing the result of the increment lets two tabs opened at once not both
  // take the last place. With 8 streams open a ninth makes it 9, is counted back out and gets 503.
  if (++streams > kMaxStreams) {
    --streams;
    Refuse(res, 503, "too many tabs are open on this dashboard");
    return;
  }
  // The writer's key only ties the claim to this stream's life; the stream changes nothing.
  auto stream = std::make_shared<EventStream>(parts, req.get_param_value("writer"));
  // Asks a reverse proxy that honours this header to pass events on as they come instead of
  // collecting them.
  res.set_header("X-Accel-Buffering", "no");
  // httplib calls the first function again and again for as long as it returns true, each call
  // pumping the stream once. The second runs when the response is done with, whether it succeeded
  // or not, and gives the place back; without it eight closed tabs would block all new ones.
  res.set_chunked_content_provider(
      "text/event-stream",
      [stream](std::size_t, httplib::DataSink& sink) {
        return stream->Pump(
            [&sink](const std::string& text) { return sink.write(text.data(), text.size()); });
      },
      [this, stream](bool) mutable {
        stream.reset();
        --streams;
      });
}

void DashboardServer::Impl::ServeCsv(const httplib::Request& req, httplib::Response& res) {
  if (!Reads(req, res)) return;
  std::optional<int> index = Index(req.matches[1], parts.stations.size());
  if (!index) {
    Refuse(res, 404, "no such controller");
    return;
  }
  double seconds = 10.0;
  if (req.has_param("seconds")) {
    const std::string text = req.get_param_value("seconds");
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    // Written as !(seconds > 0) so that "nan", which from_chars accepts, is refused too; "inf"
    // fails the upper limit of 86400.
    if (ec != std::errc() || end != text.data() + text.size() || !(seconds > 0) ||
        seconds > kMaxCsvSeconds) {
      Refuse(res, 400, "seconds takes a number of seconds above 0");
      return;
    }
  }
  const Station& station = *parts.stations[static_cast<std::size_t>(*index)];
  // The index keeps the files of several controllers apart when they are saved from the same run.
  std::string name =
      "brellix-" + std::to_string(*index) + "-" + parts.clock->OriginStamp() + ".csv";
  res.set_header("Content-Disposition", "attachment; filename=\"" + name + "\"");
  // The time column counts seconds from this instant, the same for every controller.
  res.set_header("X-Brellix-Time-Origin", parts.clock->OriginText());
  res.set_content(station.Csv(seconds), "text/csv; charset=utf-8");
}

void DashboardServer::Impl::Act(const httplib::Request& req, httplib::Response& res) {
  if (!Writes(req, res)) return;
  std::optional<int> index = Index(req.matches[1], parts.stations.size());
  std::optional<StationAction> action = ParseAction(req.matches[2]);
  if (!index || !action) {
    Refuse(res, 404, "no such controller or request");
    return;
  }
  // The reply says whether the station took the action, not how it ended.
  Accepted(res, parts.stations[static_cast<std::size_t>(*index)]->Submit(*action));
}

void DashboardServer::Impl::StartTransfer(const httplib::Request& req, httplib::Response& res) {
  if (!Writes(req, res)) return;
  std::optional<int> index = Index(req.matches[1], parts.stations.size());
  std::optional<TransferKind> kind = ParseTransfer(req.matches[2]);
  if (!index || !kind) {
    Refuse(res, 404, "no such controller or operation");
    return;
  }
  TransferRequest transfer;
  transfer.kind = *kind;
  if (*kind == TransferKind::kDownload) {
    // A missing parameter keeps the default of TransferRequest, which goes through the same check.
    // Encoding and frame are read for a download only; verification and microcode updates ignore
    // them.
    if (req.has_param("encoding")) transfer.encoding = req.get_param_value("encoding");
    if (transfer.encoding != "auto" && transfer.encoding != "12" && transfer.encoding != "16") {
      Refuse(res, 400, "encoding takes auto, 12 or 16");
      return;
    }
    if (req.has_param("frame")) {
      const std::string text = req.get_param_value("frame");
      auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), transfer.frame);
      if (ec != std::errc() || end != text.data() + text.size() || transfer.frame < -1 ||
          transfer.frame > 255) {
        Refuse(res, 400, "frame takes a tool frame from 0 to 255, or -1 for the file's own");
        return;
      }
    }
  }
  const bool microcode = *kind == TransferKind::kFlash;
  // In the message below these limits read 1024 KiB for a calibration and 16384 KiB for microcode.
  const std::size_t limit = microcode ? kMaxMicrocodeFile : kMaxCalibrationFile;
  if (req.body.empty()) {
    Refuse(res, 400, "no file was sent: the request's body is the file");
    return;
  }
  if (req.body.size() > limit) {
    Refuse(res, 413,
           std::string(microcode ? "a microcode" : "a calibration") + " file is at most " +
               std::to_string(limit / 1024) + " KiB");
    return;
  }
  Station& station = *parts.stations[static_cast<std::size_t>(*index)];
  // The check for another update and the queueing are one step, so that two requests at once
  // cannot both pass the check.
  std::lock_guard lock(transfers);
  if (microcode) {
    // The loop includes the station asked for. It relies on Transfer() reporting an update as soon
    // as Submit has taken it, since the lock is released right after that.
    for (const Station* other : parts.stations) {
      if (other->Transfer() == TransferKind::kFlash) {
        Refuse(res, 409,
               std::string(TransferWords(TransferKind::kFlash)) + " runs on " + other->Port() +
                   ": one at a time, since every update writes the one upload log");
        return;
      }
    }
  }
  // Saved only after the checks above, so a request they refuse leaves no file behind. The name
  // sent by the browser is passed along beside the contents.
  transfer.file =
      parts.uploads->Save(microcode ? "microcode" : "calibration", microcode ? ".mot" : ".dat",
                          req.body, req.get_header_value(kFileNameHeader));
  Accepted(res, station.Submit(std::move(transfer)));
}

void DashboardServer::Impl::AnswerQuestion(const httplib::Request& req, httplib::Response& res) {
  if (!Writes(req, res)) return;
  std::optional<std::uint64_t> id = Number(req.matches[1]);
  // Find returns a copy, so the question can be answered or withdrawn while this handler works on
  // it. Answer therefore reports again whether it was still open.
  std::optional<PageQuestion> question = id ? parts.board->Find(*id) : std::nullopt;
  if (!question) {
    Refuse(res, 409, "that question is no longer asked");
    return;
  }
  const std::string given = req.matches[2];
  PageAnswer answer;
  bool fits = false;
  // A question for a file takes only "none" here, which declines it and leaves the answer without
  // a file; sending one goes through ReceiveFile. A yes/no question takes "yes" or "no", and the
  // rest take "ok".
  if (question->file) {
    fits = given == "none";
  } else if (question->buttons == MessageButtons::YesNo) {
    fits = given == "yes" || given == "no";
    // Any text but "yes" sets No, also one that does not fit. That has no effect, since such an
    // answer is refused below before it reaches the board.
    answer.button = given == "yes" ? MessageAnswer::Yes : MessageAnswer::No;
  } else {
    fits = given == "ok";
  }
  if (!fits) {
    Refuse(res, 400, "that question is not answered with " + given);
    return;
  }
  // False when the question ended after Find, for instance because a second request answered it
  // first.
  if (!parts.board->Answer(*id, answer)) {
    Refuse(res, 409, "that question is no longer asked");
    return;
  }
  Reply(res, 200, Json::MakeObject());
}

void DashboardServer::Impl::ReceiveFile(const httplib::Request& req, httplib::Response& res) {
  if (!Writes(req, res)) return;
  std::optional<std::uint64_t> id = Number(req.matches[1]);
  std::optional<PageQuestion> question = id ? parts.board->Find(*id) : std::nullopt;
  // The file test keeps an upload from answering a question that waits for a button.
  if (!question || !question->file) {
    Refuse(res, 409, "no file is asked for by that question");
    return;
  }
  PageAnswer answer;
  // The stored file gets the extension the question's filter asks for. The answer carries both the
  // upload and its path, so whoever asked holds the file together with its name.
  answer.upload = parts.uploads->Save("dialog", FilterExtension(question->filter), req.body,
                                      req.get_header_value(kFileNameHeader));
  answer.file = answer.upload->Path();
  if (!parts.board->Answer(*id, answer)) {
    Refuse(res, 409, "that question is no longer asked");
    return;
  }
  Reply(res, 200, Json::MakeObject());
}

DashboardServer::DashboardServer(ServerParts parts)
    : impl_(std::make_unique<Impl>(std::move(parts))) {
  // The handlers capture the Impl's address, which stays the same because it lives on the heap.
  impl_->Routes();
}

// Defined here, where Impl is a complete type, as the unique_ptr needs in order to delete it.
DashboardServer::~DashboardServer() = default;

int DashboardServer::Bind(const ListenAddress& address) {
  int port = address.port;
  // The two httplib calls report differently: one returns the port it found or a negative number,
  // the other only true or false. Both failures end as a value of 0 or less.
  if (port == 0) {
    port = impl_->server.bind_to_any_port(address.host);
  } else if (!impl_->server.bind_to_port(address.host, port)) {
    port = -1;
  }
  if (port <= 0) {
    throw std::runtime_error("cannot listen on " + UrlHost(address.host) + ":" +
                             std::to_string(address.port) +
                             " (is another program using it? --listen chooses another)");
  }
  // Built with the port in use, not the requested one: when 0 was asked for, browsers send the
  // port that was picked in their Host header.
  impl_->hosts = std::make_unique<HostRule>(address.host, port);
  return port;
}

void DashboardServer::Run() {
  // Blocks until Stop, and needs a Bind that succeeded.
  impl_->server.listen_after_bind();
}

void DashboardServer::Stop() {
  // Changes::Stop should come first, as the dashboard command does it: it wakes event streams that
  // wait for their next frame, whose threads Run has to see finished before it returns.
  impl_->server.stop();
}

}  // namespace brellix::cli::dashboard
