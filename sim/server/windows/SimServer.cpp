// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// brellix-sim on Windows: the TCP form, through Winsock. A pseudo-terminal has no Windows
// twin (a COM port is the far end of a cable, not something a program can make), so the pty
// form is Linux only.
#include "SimServer.h"

#include "ServeTransport.h"

// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
// clang-format on

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace brellix::sim {

namespace {

// Set by Ctrl-C, Ctrl-Break, closing the console, or the end of standard input.
HANDLE stopEvent = nullptr;
// Set when standard input brought bytes, which wait in `input` until the serve loop takes them.
HANDLE inputEvent = nullptr;
std::mutex inputMutex;
std::string input;

BOOL WINAPI OnConsoleControl(DWORD) {
  SetEvent(stopEvent);
  return TRUE;
}

// Standard input is no socket that Winsock could wait on: a thread reads it, hands its bytes
// to the serve loop, and raises the stop event at its end. It blocks in ReadFile until then and
// goes with the process.
void WatchStandardInput() {
  std::thread([] {
    HANDLE handle = GetStdHandle(STD_INPUT_HANDLE);
    char buffer[256];
    DWORD count = 0;
    while (ReadFile(handle, buffer, sizeof buffer, &count, nullptr) && count > 0) {
      std::lock_guard<std::mutex> lock(inputMutex);
      input.append(buffer, count);
      SetEvent(inputEvent);
    }
    SetEvent(stopEvent);
  }).detach();
}

void Fail(const std::string& what, int error) {
  std::fprintf(stderr, "brellix-sim: %s: Winsock error %d\n", what.c_str(), error);
}

class Winsock {
 public:
  Winsock() {
    WSADATA data{};
    started_ = WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }
  ~Winsock() {
    if (started_) WSACleanup();
  }
  bool Started() const { return started_; }

 private:
  bool started_ = false;
};

// Standard input is watched only as a pipe: a program that started the server closes it to end
// it. A console or the null device is not.
bool StandardInputIsPipe() {
  return GetFileType(GetStdHandle(STD_INPUT_HANDLE)) == FILE_TYPE_PIPE;
}

// TCP clients taken one at a time from `listener`, waited on with Winsock's events beside the
// stop and input events.
class WindowsTransport : public ServeTransport {
 public:
  explicit WindowsTransport(SOCKET listener)
      : listener_(listener), listenEvent_(WSACreateEvent()), clientEvent_(WSACreateEvent()) {
    WSAEventSelect(listener_, listenEvent_, FD_ACCEPT);
  }
  ~WindowsTransport() override {
    if (client_ != INVALID_SOCKET) closesocket(client_);
    WSACloseEvent(listenEvent_);
    WSACloseEvent(clientEvent_);
  }
  WindowsTransport(const WindowsTransport&) = delete;
  WindowsTransport& operator=(const WindowsTransport&) = delete;

  bool HasClient() const override { return client_ != INVALID_SOCKET; }

  std::size_t Send(std::string_view bytes) override {
    const int n = send(client_, bytes.data(), static_cast<int>(bytes.size()), 0);
    return n > 0 ? static_cast<std::size_t>(n) : 0;  // WSAEWOULDBLOCK: FD_WRITE says when
  }

  bool DropClient() override {
    if (client_ != INVALID_SOCKET) closesocket(client_);
    client_ = INVALID_SOCKET;
    WSAResetEvent(clientEvent_);
    return true;
  }

  ServeEvents Wait(double timeout, bool) override {
    ServeEvents events;
    DWORD ms = WSA_INFINITE;
    if (timeout >= 0)
      ms = static_cast<DWORD>(std::clamp(std::ceil(timeout * 1000.0), 0.0, 60000.0));
    WSAEVENT waited[4] = {stopEvent, inputEvent, listenEvent_, clientEvent_};
    const DWORD count = client_ != INVALID_SOCKET ? 4 : 3;
    if (WSAWaitForMultipleEvents(count, waited, FALSE, ms, FALSE) == WSA_WAIT_FAILED) {
      Fail("wait", WSAGetLastError());
      events.failed = true;
      return events;
    }
    if (WaitForSingleObject(stopEvent, 0) == WAIT_OBJECT_0) {  // Ctrl-C or end of input
      events.stop = true;
      return events;
    }
    {
      std::lock_guard<std::mutex> lock(inputMutex);
      events.control.swap(input);
      ResetEvent(inputEvent);
    }
    char buffer[4096];
    WSANETWORKEVENTS happened{};
    if (client_ != INVALID_SOCKET && WSAEnumNetworkEvents(client_, clientEvent_, &happened) == 0) {
      bool closed = (happened.lNetworkEvents & FD_CLOSE) != 0;
      for (;;) {
        const int n = recv(client_, buffer, sizeof buffer, 0);
        if (n > 0) {
          events.received.append(buffer, static_cast<std::size_t>(n));
          continue;
        }
        if (n == 0 || WSAGetLastError() != WSAEWOULDBLOCK) closed = true;
        break;
      }
      if (closed) {
        DropClient();  // the client left; the controller keeps its state for the next one
        events.clientLeft = true;
      }
    }
    if (WSAEnumNetworkEvents(listener_, listenEvent_, &happened) == 0 &&
        (happened.lNetworkEvents & FD_ACCEPT)) {
      const SOCKET incoming = accept(listener_, nullptr, nullptr);
      if (incoming != INVALID_SOCKET) {
        if (client_ != INVALID_SOCKET) {
          closesocket(incoming);  // one client at a time
        } else {
          client_ = incoming;
          WSAEventSelect(client_, clientEvent_, FD_READ | FD_WRITE | FD_CLOSE);
          BOOL one = TRUE;
          setsockopt(client_, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&one),
                     sizeof one);
        }
      }
    }
    return events;
  }

 private:
  SOCKET listener_;
  WSAEVENT listenEvent_;
  WSAEVENT clientEvent_;
  SOCKET client_ = INVALID_SOCKET;
};

}  // namespace

SimServer::SimServer(ControllerModel& model, bool watchStdin)
    : model_(model), watchStdin_(watchStdin && StandardInputIsPipe()) {}

bool SimServer::ServesPty() {
  return false;
}

int SimServer::ServePty(const std::string&) {
  std::fprintf(stderr,
               "brellix-sim: the pseudo-terminal form is Linux only; serve on TCP with --tcp "
               "HOST:PORT\n");
  return 2;
}

int SimServer::ServeTcp(const std::string& hostAndPort) {
  const std::optional<ListenAddress> where = ParseListenAddress(hostAndPort);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  if (!where || inet_pton(AF_INET, where->host.c_str(), &address.sin_addr) != 1) {
    std::fprintf(stderr, "%s", kListenAddressForm);
    return 2;
  }
  Winsock winsock;
  if (!winsock.Started()) {
    Fail("cannot start Windows sockets", WSAGetLastError());
    return 1;
  }
  address.sin_port = htons(where->port);
  SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (listener == INVALID_SOCKET ||
      bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener, 1) != 0) {
    Fail("cannot listen on " + hostAndPort, WSAGetLastError());
    return 1;
  }
  int length = sizeof address;
  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  std::printf("%s:%u\n", where->host.c_str(), ntohs(address.sin_port));
  std::fflush(stdout);

  stopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  inputEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  SetConsoleCtrlHandler(OnConsoleControl, TRUE);
  if (watchStdin_) WatchStandardInput();
  int code = 0;
  {
    WindowsTransport transport(listener);
    code = Serve(transport);
  }
  closesocket(listener);
  return code;
}

}  // namespace brellix::sim
