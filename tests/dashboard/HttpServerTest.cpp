// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// The dashboard's HTTP server against raw sockets and a handler that records what it was
// shown: a header is decided on before any body is read, a body only goes where the handler
// asked and within its limit, slow and oversized headers are cut off, and only the page's
// connections stay open between requests.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "dashboard/HttpServer.h"

namespace brellix::cli::dashboard {
namespace {

using namespace std::chrono_literals;

// Collects an upload's body.
class CollectingSink : public HttpBodySink {
 public:
  explicit CollectingSink(std::string& into) : into_(into) {}
  void Write(const char* data, std::size_t size) override { into_.append(data, size); }
  HttpResponse Finish() override {
    HttpResponse response;
    response.contentType = "text/plain";
    response.body = "got " + std::to_string(into_.size());
    return response;
  }

 private:
  std::string& into_;
};

// A body in three parts, the middle one empty: nothing to send yet.
class ThreeParts : public HttpBodySource {
 public:
  Part Next() override {
    Part part;
    switch (step_++) {
      case 0:
        part.text = "abc";
        break;
      case 1:
        part.wait = 20ms;
        break;
      default:
        part.text = "def";
        part.more = false;
    }
    return part;
  }

 private:
  int step_ = 0;
};

// Answers by the path: "/page" as the page (credentialed), "/upload" takes a body of at most
// 100 bytes, "/stream" is streamed in chunks; anything else is refused.
class RecordingHandler : public HttpHandler {
 public:
  HttpAnswer Begin(const HttpRequest& request) override {
    {
      std::lock_guard lock(mutex);
      seen.push_back(request);
    }
    if (request.path == "/page") {
      HttpResponse response;
      response.contentType = "text/plain";
      response.body = "hello";
      return HttpAnswer::Respond(response, true);
    }
    if (request.path == "/upload") {
      HttpAnswer answer;
      answer.kind = HttpAnswer::Kind::kReceive;
      answer.limit = 100;
      answer.tooLarge = "at most 100 bytes";
      answer.sink = std::make_unique<CollectingSink>(body);
      answer.credentialed = true;
      return answer;
    }
    if (request.path == "/stream") {
      HttpAnswer answer;
      answer.kind = HttpAnswer::Kind::kStream;
      answer.chunked = true;
      answer.response.contentType = "text/plain";
      answer.source = std::make_shared<ThreeParts>();
      return answer;
    }
    return HttpAnswer::Respond(HttpResponse::Refusal(403, "no"));
  }

  std::mutex mutex;
  std::vector<HttpRequest> seen;
  std::string body;  // written by the server's thread, read after the response came
};

class HttpServerTest : public ::testing::Test {
 protected:
  void Serve(HttpServer::Limits limits = {}) {
    server = std::make_unique<HttpServer>(handler, limits);
    port = server->Listen("127.0.0.1", 0);
    thread = std::thread([this] { server->Run(); });
  }
  ~HttpServerTest() override {
    if (server) server->Stop();
    if (thread.joinable()) thread.join();
  }

  // A connection whose reads give up after 5 s.
  int Connect() const {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    ::inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    timeval wait{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    return fd;
  }

  static bool Send(int fd, const std::string& text) {
    return ::send(fd, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
  }

  // What comes until the server closes (or 5 s pass with nothing).
  static std::string ReadAll(int fd) {
    std::string text;
    char buffer[4096];
    for (;;) {
      const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
  }

  // What comes until `ending` has come.
  static std::string ReadUntil(int fd, const std::string& ending) {
    std::string text;
    char buffer[4096];
    while (text.find(ending) == std::string::npos) {
      const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
  }

  std::string Head(const std::string& line, const std::string& fields = "") const {
    return line + "\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n" + fields + "\r\n";
  }

  RecordingHandler handler;
  std::unique_ptr<HttpServer> server;
  std::thread thread;
  int port = 0;
};

TEST_F(HttpServerTest, ARefusalComesFromTheHeaderAloneAndTheBodyGoesNowhere) {
  Serve();
  const int fd = Connect();
  ASSERT_TRUE(Send(fd, Head("POST /claim HTTP/1.1", "Content-Length: 10485760\r\n")));
  // The refusal comes while the client has sent nothing of its 10 MiB.
  const std::string answer = ReadUntil(fd, "}\n");
  EXPECT_EQ(answer.rfind("HTTP/1.1 403 Forbidden\r\n", 0), 0u) << answer;
  EXPECT_NE(answer.find("Connection: close\r\n"), std::string::npos) << answer;
  EXPECT_NE(answer.find("{\"error\":\"no\"}"), std::string::npos) << answer;
  // What it then sends is read and thrown away, a little, and the connection ends.
  const std::string piece(64 * 1024, 'x');
  bool refused = false;
  for (int i = 0; i < 160 && !refused; ++i) refused = !Send(fd, piece);
  EXPECT_TRUE(refused) << "the server took all of a stranger's body";
  ::close(fd);
  std::lock_guard lock(handler.mutex);
  ASSERT_EQ(handler.seen.size(), 1u);
  EXPECT_EQ(handler.seen[0].contentLength, 10485760u);
  EXPECT_TRUE(handler.body.empty());
}

TEST_F(HttpServerTest, ABodyGoesToItsSinkWithinItsLimit) {
  Serve();
  struct Case {
    const char* what;
    std::string request;
    std::string status;
    std::size_t written;  // at most, into the sink
  };
  const std::string chunk(50, 'c');
  const Case cases[] = {
      {"a body in the limit",
       Head("POST /upload HTTP/1.1", "Content-Length: 50\r\n") + std::string(50, 'b'),
       "HTTP/1.1 200 OK", 50},
      {"a length past it",
       Head("POST /upload HTTP/1.1", "Content-Length: 101\r\n") + std::string(101, 'b'),
       "HTTP/1.1 413 Content Too Large", 0},
      {"chunks past it, without a length",
       Head("POST /upload HTTP/1.1", "Transfer-Encoding: chunked\r\n") + "32\r\n" + chunk +
           "\r\n32\r\n" + chunk + "\r\n32\r\n" + chunk + "\r\n0\r\n\r\n",
       "HTTP/1.1 413 Content Too Large", 100},
  };
  for (const Case& c : cases) {
    handler.body.clear();
    const int fd = Connect();
    ASSERT_TRUE(Send(fd, c.request)) << c.what;
    const std::string answer = ReadUntil(fd, c.status == "HTTP/1.1 200 OK" ? "got" : "}\n");
    ::close(fd);
    EXPECT_EQ(answer.rfind(c.status + "\r\n", 0), 0u) << c.what << ": " << answer;
    EXPECT_LE(handler.body.size(), c.written) << c.what;
    const std::string said = c.status == "HTTP/1.1 200 OK" ? "got 50" : "at most 100 bytes";
    EXPECT_NE(answer.find(said), std::string::npos) << c.what << ": " << answer;
  }
}

TEST_F(HttpServerTest, AClientThatExpectsToBeToldToGoOnIsTold) {
  Serve();
  const int fd = Connect();
  ASSERT_TRUE(
      Send(fd, Head("POST /upload HTTP/1.1", "Content-Length: 10\r\nExpect: 100-continue\r\n")));
  EXPECT_EQ(ReadUntil(fd, "\r\n\r\n"), "HTTP/1.1 100 Continue\r\n\r\n");
  ASSERT_TRUE(Send(fd, "0123456789"));
  EXPECT_NE(ReadUntil(fd, "got 10").find("got 10"), std::string::npos);
  ::close(fd);
  EXPECT_EQ(handler.body, "0123456789");
}

TEST_F(HttpServerTest, AHeaderSentSlowlyOrTooLargeIsCutOff) {
  HttpServer::Limits limits;
  limits.headerTime = 1s;
  limits.headerBytes = 2048;
  Serve(limits);
  // One line every 200 ms, as a client that holds a connection would: the deadline is for
  // the whole header, however often something comes.
  const int slow = Connect();
  ASSERT_TRUE(Send(slow, "GET /page HTTP/1.1\r\n"));
  int lines = 0;
  while (lines < 50 && Send(slow, "X-Line: " + std::to_string(lines) + "\r\n")) {
    char probe;
    if (::recv(slow, &probe, 1, MSG_DONTWAIT) == 0) break;  // closed by the server
    std::this_thread::sleep_for(200ms);
    ++lines;
  }
  ::close(slow);
  EXPECT_LT(lines, 50) << "a header a line at a time was waited for past its deadline";
  const int large = Connect();
  ASSERT_TRUE(Send(large, Head("GET /page HTTP/1.1", "X-Big: " + std::string(4096, 'b') + "\r\n")));
  const std::string answer = ReadAll(large);
  ::close(large);
  EXPECT_EQ(answer.rfind("HTTP/1.1 431 Request Header Fields Too Large\r\n", 0), 0u) << answer;
  std::lock_guard lock(handler.mutex);
  EXPECT_TRUE(handler.seen.empty()) << "neither reached the handler";
}

TEST_F(HttpServerTest, OnlyThePagesConnectionsStayOpenBetweenRequests) {
  Serve();
  const int page = Connect();
  ASSERT_TRUE(Send(page, Head("GET /page HTTP/1.1")));
  EXPECT_NE(ReadUntil(page, "hello").find("hello"), std::string::npos);
  ASSERT_TRUE(Send(page, Head("GET /page HTTP/1.1")));
  const std::string second = ReadUntil(page, "hello");
  EXPECT_EQ(second.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << second;
  EXPECT_EQ(second.find("Connection: close"), std::string::npos) << second;
  ::close(page);
  const int stranger = Connect();
  ASSERT_TRUE(Send(stranger, Head("GET /elsewhere HTTP/1.1") + Head("GET /page HTTP/1.1")));
  const std::string answer = ReadAll(stranger);
  ::close(stranger);
  EXPECT_NE(answer.find("Connection: close\r\n"), std::string::npos) << answer;
  EXPECT_EQ(answer.find("hello"), std::string::npos) << "its second request was not read";
}

TEST_F(HttpServerTest, AStreamedBodyGoesInChunksAndEnds) {
  Serve();
  const int fd = Connect();
  ASSERT_TRUE(Send(fd, Head("GET /stream HTTP/1.1")));
  const std::string answer = ReadUntil(fd, "0\r\n\r\n");
  ::close(fd);
  EXPECT_NE(answer.find("Transfer-Encoding: chunked\r\n"), std::string::npos) << answer;
  EXPECT_NE(answer.find("\r\n\r\n3\r\nabc\r\n3\r\ndef\r\n0\r\n\r\n"), std::string::npos) << answer;
}

TEST_F(HttpServerTest, AnAddressInUseIsRefusedWithWhy) {
  Serve();
  RecordingHandler other;
  HttpServer second(other);
  try {
    second.Listen("127.0.0.1", port);
    FAIL() << "a second server listened on the first one's port";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()),
              "cannot listen on 127.0.0.1:" + std::to_string(port) +
                  ": another program listens there already (a dashboard started before?); stop "
                  "it, or give --listen with another port (port 0 picks a free one)");
  }
}

}  // namespace
}  // namespace brellix::cli::dashboard
