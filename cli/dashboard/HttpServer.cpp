// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "dashboard/HttpServer.h"

// <utility> before Asio: Boost 1.74's awaitable.hpp uses std::exchange without including it.
#include <array>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ip/v6_only.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/buffer_body.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/read.hpp>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace brellix::cli::dashboard {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

// The most of an upload handed to the sink at once, and also the size of the shared buffer that
// refused bodies are read into.
constexpr std::size_t kBodyPiece = 64 * 1024;
constexpr std::chrono::milliseconds kAcceptPause{100};

// Headers on every response: nothing is sniffed, framed, cached or told where it came from.
constexpr const char* kFixedHeaders =
    "X-Content-Type-Options: nosniff\r\n"
    "Referrer-Policy: no-referrer\r\n"
    "X-Frame-Options: DENY\r\n"
    "Cache-Control: no-store\r\n";

// Builds the head up to and including the empty line that ends it. `framing` holds whole header
// lines, each with its own line end, that tell the client how the body's end is found. The names
// and values in `r.headers` go out as they are, so they must hold no line breaks.
std::string Head(const HttpResponse& r, const std::string& framing) {
  std::string head = "HTTP/1.1 " + StatusLine(r.status) + "\r\n" + kFixedHeaders;
  if (!r.contentType.empty()) head += "Content-Type: " + r.contentType + "\r\n";
  for (const auto& [name, value] : r.headers) head += name + ": " + value + "\r\n";
  return head + framing + "\r\n";
}

// The size line of a chunk. Digits are put in front from the lowest up: 300 gives "c", then "2c",
// then "12c". The loop runs at least once, so 0 gives "0" and not an empty text.
std::string Hex(std::size_t n) {
  static const char* digits = "0123456789abcdef";
  std::string text;
  do {
    text.insert(text.begin(), digits[n % 16]);
    n /= 16;
  } while (n > 0);
  return text;
}

// Names the client for the connection budget and the handler. An IPv4 client that comes in through
// an IPv6 socket has a mapped address; it is turned back, so that one client has one name
// whichever way it came. Empty if the socket has no remote end any more.
std::string PeerName(const tcp::socket& socket) {
  beast::error_code ec;
  tcp::endpoint remote = socket.remote_endpoint(ec);
  if (ec) return "";
  asio::ip::address address = remote.address();
  if (address.is_v6() && address.to_v6().is_v4_mapped()) {
    address = asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6());
  }
  return address.to_string();
}

}  // namespace

// What the server shares among its connections. All of it is used from the one thread that runs
// `context`, so nothing here is locked.
struct HttpServer::Impl {
  Impl(HttpHandler& h, Limits l) : handler(h), limits(l), budget(l.connections) {}

  // Seconds since the server was made, on a clock that does not jump when the system's time is
  // set; the budget is told the time of each admission in it.
  double Now() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  void Accept();
  void Admit(tcp::socket socket);

  HttpHandler& handler;
  const Limits limits;
  const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  // Before the context: the connections its handlers hold leave these as they go.
  ConnectionBudget budget;
  // By the id the budget gave. The pointers are weak: a connection is kept alive by its pending
  // handlers alone, and its destructor takes its entry out.
  std::map<std::uint64_t, std::weak_ptr<Connection>> open;
  // Where refused bodies are read to and forgotten; one thread reads into it at a time.
  std::array<char, kBodyPiece> discard{};
  asio::io_context context{1};
  tcp::acceptor acceptor{context};
  asio::steady_timer acceptPause{context};
};

// One client's connection: its requests one after the other, each header read whole before
// anything is decided, then its answer; between two, the connection waits for the next one.
class Connection : public std::enable_shared_from_this<Connection> {
 public:
  // The buffer may grow to a whole header plus one piece of body, since a read for the header can
  // bring the start of the body along.
  Connection(HttpServer::Impl& server, tcp::socket socket, std::uint64_t id, std::string peer)
      : server_(server),
        stream_(std::move(socket)),
        buffer_(server.limits.headerBytes + kBodyPiece),
        pace_(server.context),
        id_(id),
        peer_(std::move(peer)) {}

  // Runs when the last handler lets go of the connection, which may be some time after its socket
  // closed. Until then its place in the budget stays taken.
  ~Connection() {
    server_.budget.Remove(id_);
    server_.open.erase(id_);
  }

  // Apart from the constructor because ReadHeader uses shared_from_this, which works only once a
  // shared_ptr owns the object.
  void Start() { ReadHeader(); }

  // Ends the connection from outside, for an eviction or the server's stop. Closing the socket
  // makes the pending read or write complete with an error, and cancelling the timer does the same
  // for a stream between two parts; as those handlers finish, they drop their hold on the
  // connection.
  void Abort() {
    beast::error_code ignored;
    stream_.socket().close(ignored);
    pace_.cancel();
  }

 private:
  void ReadHeader() {
    // A Beast parser serves one message, so each request gets a new one. `buffer_` is kept: it may
    // already hold the start of the next request.
    parser_.emplace();
    parser_->header_limit(static_cast<std::uint32_t>(server_.limits.headerBytes));
    // The handler's limit, counted as the body is read. (Not boost::none: Boost 1.74 compares a
    // length with the empty limit and finds it exceeded.)
    parser_->body_limit(std::numeric_limits<std::uint64_t>::max());
    // A connection known to be the page's may idle between requests for its own span; one that is
    // not must bring its whole header within `headerTime`.
    stream_.expires_after(proven_ ? server_.limits.pageIdleTime : server_.limits.headerTime);
    http::async_read_header(
        stream_, buffer_, *parser_,
        [self = shared_from_this()](beast::error_code ec, std::size_t) { self->OnHeader(ec); });
  }

  void OnHeader(beast::error_code ec) {
    if (ec == http::error::header_limit || ec == http::error::buffer_overflow) {
      Send(HttpResponse::Refusal(431, "the request's header is too large"), false, false);
      return;
    }
    // The client left, stayed silent too long or was cut off by Abort: nobody is waiting for an
    // answer, so none is written.
    if (ec == http::error::end_of_stream || ec == beast::error::timeout ||
        ec == asio::error::operation_aborted || ec == asio::error::connection_reset ||
        ec == asio::error::eof) {
      Close();
      return;
    }
    if (ec) {
      Send(HttpResponse::Refusal(400, "the request could not be read: " + ec.message()), false,
           false);
      return;
    }
    const auto& message = parser_->get();
    HttpRequest request;
    request.method = std::string(message.method_string());
    const std::string_view target(message.target().data(), message.target().size());
    // Split at the first "?". Only the query is decoded; the path reaches the handler as it was
    // sent.
    const std::size_t question = target.find('?');
    request.path = std::string(target.substr(0, question));
    if (question != std::string_view::npos) request.query = ParseQuery(target.substr(question + 1));
    for (const auto& field : message) {
      request.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
    }
    if (parser_->content_length()) request.contentLength = *parser_->content_length();
    request.chunked = parser_->chunked();
    request.peer = peer_;
    // Both are kept in members because the answer may be written much later, after a body has come
    // in.
    head_ = request.method == "HEAD";
    keepAlive_ = message.keep_alive();

    HttpAnswer answer;
    // An exception from the handler becomes this request's answer; let through, it would leave the
    // context's run and end the server for everyone.
    try {
      answer = server_.handler.Begin(request);
    } catch (const std::exception& e) {
      answer = HttpAnswer::Respond(HttpResponse::Refusal(500, e.what()));
    }
    // The first request with the page's session moves the connection to the page's share of the
    // budget. This is asked once per connection, as `proven_` then stays set. If the budget
    // declines, the handler's answer is dropped along with any sink or source it carried.
    if (answer.credentialed && !proven_) {
      if (server_.budget.Prove(id_)) {
        proven_ = true;
      } else {
        answer = HttpAnswer::Respond(
            HttpResponse::Refusal(503, "the page holds too many connections to this server"));
        keepAlive_ = false;
      }
    }
    // Only the page's connections stay open between requests: a stranger's ends with its
    // answer, so that a crowd of them costs no more than their requests.
    if (!proven_) keepAlive_ = false;
    // True while part of the request's body is still unread. Such a connection cannot be used
    // again, as the rest of the body would be read as the next request's header; it is drained and
    // closed instead.
    const bool bodyWaits = !parser_->is_done();
    switch (answer.kind) {
      case HttpAnswer::Kind::kRespond:
        Send(std::move(answer.response), keepAlive_ && !bodyWaits, bodyWaits);
        return;
      case HttpAnswer::Kind::kReceive:
        // A declared length over the limit is refused before any of the body is taken; a length
        // equal to it passes. A chunked body declares none, so OnBody counts it as it comes.
        if (request.contentLength && *request.contentLength > answer.limit) {
          Send(HttpResponse::Refusal(413, answer.tooLarge), false, bodyWaits);
          return;
        }
        sink_ = std::move(answer.sink);
        limit_ = answer.limit;
        tooLarge_ = answer.tooLarge;
        received_ = 0;
        // A client that sent this header holds its body back until told to go on. The refusals
        // above come first, so a body that is not wanted need not be sent at all.
        if (bodyWaits && request.Header("Expect") == "100-continue") {
          Write("HTTP/1.1 100 Continue\r\n\r\n", {}, [](Connection& c) { c.Receive(); });
        } else {
          Receive();
        }
        return;
      case HttpAnswer::Kind::kStream:
        if (bodyWaits) {
          Send(HttpResponse::Refusal(413, "this request takes no body"), false, true);
          return;
        }
        Stream(std::move(answer));
        return;
    }
  }

  // One turn of the upload's loop: Receive reads a piece, OnBody hands it to the sink and calls
  // Receive again, until the parser has seen the body's end and Received answers. A request
  // without a body goes straight to Received, so its sink gets Finish without a Write.
  void Receive() {
    if (parser_->is_done()) {
      Received();
      return;
    }
    piece_.resize(kBodyPiece);
    // The parser writes into `piece_` and lowers `size` to the room left, so both are set anew
    // before each read.
    parser_->get().body().data = piece_.data();
    parser_->get().body().size = piece_.size();
    // Set for each read, so it bounds a pause in the upload and not its whole length.
    stream_.expires_after(server_.limits.bodyIdleTime);
    http::async_read_some(stream_, buffer_, *parser_,
                          [self = shared_from_this()](beast::error_code ec, std::size_t) {
                            // The parser reports a full piece this way. It is no failure: the next
                            // turn supplies the room again.
                            if (ec == http::error::need_buffer) ec = {};
                            self->OnBody(ec);
                          });
  }

  void OnBody(beast::error_code ec) {
    if (ec) {
      sink_.reset();  // what came of the body is removed with it
      Close();
      return;
    }
    // The piece's size less the room left: 65536 - 61440 means that 4096 bytes came.
    const std::size_t size = piece_.size() - parser_->get().body().size;
    received_ += size;
    // Checked before the write, so the sink never gets a byte beyond the limit. The sink is
    // dropped at once, not when the draining ends.
    if (received_ > limit_) {
      sink_.reset();
      Send(HttpResponse::Refusal(413, tooLarge_), false, true);
      return;
    }
    try {
      sink_->Write(piece_.data(), size);
    } catch (const std::exception& e) {
      sink_.reset();
      Send(HttpResponse::Refusal(500, e.what()), false, true);
      return;
    }
    Receive();
  }

  void Received() {
    std::vector<char>().swap(piece_);  // an upload's buffer goes with it
    HttpResponse response;
    try {
      response = sink_->Finish();
    } catch (const std::exception& e) {
      response = HttpResponse::Refusal(500, e.what());
    }
    // Gone before the answer is written, so whatever the sink holds is let go before the client
    // hears of the result. The body has been read to its end, so the connection may go on even
    // when Finish threw.
    sink_.reset();
    Send(std::move(response), keepAlive_, false);
  }

  // The response; then the next request, the end of the connection, or the refused body
  // thrown away (`drain`) before the end.
  void Send(HttpResponse response, bool keepAlive, bool drain) {
    // Kept in a member because the write goes on after Send returns and `body` is only a view. The
    // move must come before the view is taken.
    body_ = std::move(response.body);
    const std::string_view body = response.fixedBody.empty() ? body_ : response.fixedBody;
    std::string framing = "Content-Length: " + std::to_string(body.size()) + "\r\n";
    if (!keepAlive) framing += "Connection: close\r\n";
    // A HEAD request gets the same head, with the length the body would have, but none of the
    // body.
    Write(Head(response, framing), head_ ? std::string_view() : body,
          [keepAlive, drain](Connection& c) {
            // The memory is given back as well, so a large answer does not stay with a connection
            // that then waits for its next request.
            c.body_.clear();
            c.body_.shrink_to_fit();
            if (drain) {
              c.Drain();
            } else if (keepAlive) {
              c.ReadHeader();
            } else {
              c.Close();
            }
          });
  }

  // Writes `head` and `body` (which must outlive the write), then calls `next`.
  template <class Next>
  void Write(std::string head, std::string_view body, Next next) {
    // The buffers below only point at the text, so it has to stay in a member until the write
    // completes. This also means one write at a time: a second would replace the text under the
    // first.
    out_ = std::move(head);
    // One deadline for the whole of head and body, however many steps the write takes.
    stream_.expires_after(server_.limits.writeTime);
    const std::array<asio::const_buffer, 2> buffers{asio::buffer(out_),
                                                    asio::buffer(body.data(), body.size())};
    asio::async_write(stream_, buffers,
                      [self = shared_from_this(), next](beast::error_code ec, std::size_t) {
                        // Cleared before `next` runs, since `next` may start another write that
                        // fills it again.
                        self->out_.clear();
                        if (ec) {
                          self->Close();
                          return;
                        }
                        next(*self);
                      });
  }

  void Stream(HttpAnswer answer) {
    source_ = std::move(answer.source);
    chunked_ = answer.chunked;
    // Without chunks only the close marks the body's end, so such a stream cannot leave the
    // connection open for another request.
    const bool keepAlive = chunked_ && keepAlive_;
    std::string framing = chunked_ ? "Transfer-Encoding: chunked\r\n" : "";
    framing += keepAlive ? "" : "Connection: close\r\n";
    Write(Head(answer.response, framing), {}, [](Connection& c) { c.Pump(); });
  }

  // Sends one part of the stream and arranges for the next: it asks the source, writes the text,
  // waits as long as the part says, then starts again. The next part is asked for only after the
  // last has been written, so a slow client slows the source instead of filling memory.
  void Pump() {
    HttpBodySource::Part part;
    try {
      part = source_->Next();
    } catch (const std::exception&) {
      Close();  // the body cannot be finished: its end must not look like one
      return;
    }
    std::string text = std::move(part.text);
    // A text of 26 bytes goes as "1a\r\n", the text, "\r\n". An empty text must make no chunk,
    // because a chunk of size 0 is the end of the body.
    if (chunked_ && !text.empty()) text = Hex(text.size()) + "\r\n" + text + "\r\n";
    if (chunked_ && !part.more) text += "0\r\n\r\n";
    const bool more = part.more;
    const auto wait = part.wait;
    // Takes copies of `more` and `wait`, as `part` is gone by the time the write completes.
    auto after = [more, wait](Connection& c) {
      if (!more) {
        c.source_.reset();
        if (c.chunked_ && c.keepAlive_) {
          c.ReadHeader();
        } else {
          c.Close();
        }
      } else if (wait.count() > 0) {
        c.pace_.expires_after(wait);
        c.pace_.async_wait([self = c.shared_from_this()](beast::error_code ec) {
          // Close and Abort cancel the timer, which then reports an error, and the stream stops
          // here.
          if (!ec) self->Pump();
        });
      } else {
        c.Pump();
      }
    };
    // Nothing to write, so the wait begins at once. A source can thus be asked again and again
    // while it has nothing new.
    if (text.empty()) {
      after(*this);
    } else {
      Write(std::move(text), {}, after);
    }
  }

  // The client is told; what it still sends is read and forgotten, up to the limits, so that
  // it reads the answer instead of a reset connection; then the connection closes.
  void Drain() {
    beast::error_code ignored;
    // Closes the sending side only: the client sees the answer end there, while its own bytes can
    // still be read.
    stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
    // What earlier reads brought along is dropped without being counted in `drained_`.
    buffer_.consume(buffer_.size());
    drainUntil_ = std::chrono::steady_clock::now() + server_.limits.drainTime;
    DrainSome();
  }

  void DrainSome() {
    // The page's connections and strangers have separate byte limits, under the same limit of
    // time.
    const std::uint64_t most =
        proven_ ? server_.limits.drainBytes : server_.limits.strangerDrainBytes;
    if (drained_ >= most || std::chrono::steady_clock::now() >= drainUntil_) {
      Close();
      return;
    }
    // A fixed moment and not a span per read, so a client that sends a byte now and then cannot
    // prolong the draining.
    stream_.expires_at(drainUntil_);
    stream_.async_read_some(asio::buffer(server_.discard),
                            [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                              self->drained_ += n;
                              if (ec) {
                                self->Close();
                              } else {
                                self->DrainSome();
                              }
                            });
  }

  // Ends the connection from within. Errors are ignored, as the client may have closed first and a
  // second call finds the socket closed already. The object itself goes with its last handler.
  void Close() {
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
    stream_.socket().close(ignored);
    pace_.cancel();
  }

  HttpServer::Impl& server_;
  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::buffer_body>> parser_;
  asio::steady_timer pace_;
  const std::uint64_t id_;
  const std::string peer_;
  // Set once the budget has accepted the connection as the page's, and kept for all its later
  // requests. It decides the idle time, the draining limit and whether the connection may stay
  // open.
  bool proven_ = false;
  bool head_ = false;
  bool keepAlive_ = false;
  std::string out_;   // the head (or part) being written
  std::string body_;  // the body being written
  std::unique_ptr<HttpBodySink> sink_;
  std::uint64_t limit_ = 0;
  std::uint64_t received_ = 0;
  std::string tooLarge_;
  std::vector<char> piece_;  // a piece of an upload's body, only while one is read
  std::shared_ptr<HttpBodySource> source_;
  bool chunked_ = false;
  std::uint64_t drained_ = 0;
  std::chrono::steady_clock::time_point drainUntil_;
};

// Keeps one accept pending at a time: each completed one admits its client and then starts the
// next.
void HttpServer::Impl::Accept() {
  acceptor.async_accept([this](beast::error_code ec, tcp::socket socket) {
    // Stop has closed the acceptor; starting another accept would only fail again.
    if (!acceptor.is_open()) return;
    if (ec) {
      // Out of descriptors, say: waiting a moment lets connections end instead of spinning.
      acceptPause.expires_after(kAcceptPause);
      acceptPause.async_wait([this](beast::error_code waited) {
        if (!waited) Accept();
      });
      return;
    }
    Admit(std::move(socket));
    Accept();
  });
}

// Asks the budget for a place before anything is set up for the client. The budget may name an
// older connection to end in exchange; that one is aborted first. An id of 0 means there is no
// place, and the socket is closed without an answer.
void HttpServer::Impl::Admit(tcp::socket socket) {
  std::string peer = PeerName(socket);
  const ConnectionBudget::Admission admission = budget.Admit(peer, Now());
  if (admission.evict) {
    auto it = open.find(*admission.evict);
    if (it != open.end()) {
      if (auto old = it->second.lock()) old->Abort();
    }
  }
  beast::error_code ignored;
  if (admission.id == 0) {
    socket.close(ignored);
    return;
  }
  // Small writes go out at once instead of waiting to be joined with later ones, which would hold
  // up a stream's short parts.
  socket.set_option(tcp::no_delay(true), ignored);
  auto connection = std::make_shared<Connection>(*this, std::move(socket), admission.id, peer);
  // The entry is weak, so `connection` is the only owner until Start has begun a read whose
  // handler holds it too.
  open[admission.id] = connection;
  connection->Start();
}

HttpServer::HttpServer(HttpHandler& handler) : HttpServer(handler, Limits{}) {}

HttpServer::HttpServer(HttpHandler& handler, Limits limits)
    : impl_(std::make_unique<Impl>(handler, limits)) {}

// Defined here, where Impl is complete, because the unique_ptr has to delete it.
HttpServer::~HttpServer() = default;

// Opens, binds and listens, and returns the port in use, which for port 0 is the one the system
// picked. Each step runs only if those before it succeeded, so `ec` keeps the first error until
// the end. No client is accepted before Run.
int HttpServer::Listen(const std::string& host, int port) {
  // The address as the messages show it. One with colons gets brackets, so that "::" and port 8080
  // read "[::]:8080".
  const std::string shown =
      (host.find(':') != std::string::npos ? "[" + host + "]" : host) + ":" + std::to_string(port);
  beast::error_code ec;
  asio::ip::address address = asio::ip::make_address(host, ec);
  if (ec) {
    // A name: its first IPv4 address, else its first one.
    tcp::resolver resolver(impl_->context);
    auto results = resolver.resolve(host, std::to_string(port), ec);
    if (ec || results.empty()) {
      throw std::runtime_error("cannot listen on " + shown + ": the name " + host +
                               " is not known here");
    }
    // The first result stands unless the loop finds an IPv4 one.
    address = results.begin()->endpoint().address();
    for (const auto& result : results) {
      if (result.endpoint().address().is_v4()) {
        address = result.endpoint().address();
        break;
      }
    }
  }
  const tcp::endpoint endpoint(address, static_cast<unsigned short>(port));
  tcp::acceptor& acceptor = impl_->acceptor;
  acceptor.open(endpoint.protocol(), ec);
  // A port whose last connections linger after a dashboard ended may be taken again; one that
  // another program listens on may not (Linux refuses it despite this option).
  if (!ec) acceptor.set_option(asio::socket_base::reuse_address(true), ec);
  if (!ec && address.is_v6() && address.is_unspecified()) {
    acceptor.set_option(asio::ip::v6_only(false), ec);  // "::" takes IPv4 clients too
  }
  if (!ec) acceptor.bind(endpoint, ec);
  if (ec == asio::error::address_in_use) {
    acceptor.close(ec);
    throw std::runtime_error("cannot listen on " + shown +
                             ": another program listens there already (a dashboard started "
                             "before?); stop it, or give --listen with another port (port 0 "
                             "picks a free one)");
  }
  if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) {
    // The text is taken first, since the close below overwrites `ec`.
    const std::string why = ec.message();
    acceptor.close(ec);
    throw std::runtime_error("cannot listen on " + shown + ": " + why);
  }
  return acceptor.local_endpoint().port();
}

// Blocks until Stop has been carried out. Listen must have succeeded before: without an open
// acceptor the accept ends at once, no work is left and this returns. The accept is started first
// for the same reason.
void HttpServer::Run() {
  impl_->Accept();
  impl_->context.run();
}

// Only posts the work and returns, so it may be called from another thread while Run is busy; the
// connections are touched by Run's thread alone. The server must outlive the posted work, which
// holds a plain pointer to Impl.
void HttpServer::Stop() {
  asio::post(impl_->context, [impl = impl_.get()] {
    beast::error_code ignored;
    impl->acceptor.close(ignored);
    impl->acceptPause.cancel();
    // The connections are collected and held first. One that lost its last owner during the walk
    // through `open` would erase its own entry there and break the loop.
    std::vector<std::shared_ptr<Connection>> all;
    for (const auto& [id, connection] : impl->open) {
      if (auto c = connection.lock()) all.push_back(c);
    }
    for (const auto& c : all) c->Abort();
    // Run returns without waiting for the aborted handlers. Those still queued, and the
    // connections they hold, go when the context is destroyed.
    impl->context.stop();
  });
}

}  // namespace brellix::cli::dashboard
