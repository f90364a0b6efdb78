// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// brellix-sim on Windows: the TCP form, through Winsock. A pseudo-terminal has no Windows
// twin (a COM port is the far end of a cable, not something a program can make), so the pty
// form is Linux only.
#include "SimServer.h"

// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
// clang-format on

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace brellix::sim {

namespace {

constexpr std::size_t kMaxPending = 65536;  // output nobody reads is lost past this
constexpr double kGoneGrace = 0.2;          // seconds between the fault "gone" and the hang-up

// Set by Ctrl-C, Ctrl-Break, closing the console, or the end of standard input.
HANDLE stopEvent = nullptr;

BOOL WINAPI OnConsoleControl(DWORD) {
  SetEvent(stopEvent);
  return TRUE;
}

// Standard input is no socket that Winsock could wait on: a thread reads it and raises the
// stop event at its end. It blocks in ReadFile until then and goes with the process.
void WatchStandardInput() {
  std::thread([] {
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    char buffer[256];
    DWORD count = 0;
    while (ReadFile(input, buffer, sizeof buffer, &count, nullptr) && count > 0) {
    }
    SetEvent(stopEvent);
  }).detach();
}

void Fail(const std::string& what, int error) {
  std::fprintf(stderr, "brellix-sim: %s: Winsock error %d\n", what.c_str(), error);
}

const auto kStart = std::chrono::steady_clock::now();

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

}  // namespace

SimServer::SimServer(ControllerModel& model, bool watchStdin)
    : model_(model), watchStdin_(watchStdin && StandardInputIsPipe()) {}

double SimServer::Now() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - kStart).count();
}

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
  auto colon = hostAndPort.rfind(':');
  sockaddr_in address{};
  address.sin_family = AF_INET;
  char* end = nullptr;
  long port =
      colon == std::string::npos ? -1 : std::strtol(hostAndPort.c_str() + colon + 1, &end, 10);
  if (colon == std::string::npos || port < 0 || port > 65535 || *end != '\0' ||
      inet_pton(AF_INET, hostAndPort.substr(0, colon).c_str(), &address.sin_addr) != 1) {
    std::fprintf(stderr, "brellix-sim: --tcp expects HOST:PORT, e.g. 127.0.0.1:5000\n");
    return 2;
  }
  Winsock winsock;
  if (!winsock.Started()) {
    Fail("cannot start Windows sockets", WSAGetLastError());
    return 1;
  }
  address.sin_port = htons(static_cast<u_short>(port));
  SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (listener == INVALID_SOCKET ||
      bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener, 1) != 0) {
    Fail("cannot listen on " + hostAndPort, WSAGetLastError());
    return 1;
  }
  int length = sizeof address;
  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  std::printf("%s:%u\n", hostAndPort.substr(0, colon).c_str(), ntohs(address.sin_port));
  std::fflush(stdout);

  stopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  SetConsoleCtrlHandler(OnConsoleControl, TRUE);
  if (watchStdin_) WatchStandardInput();

  WSAEVENT listenEvent = WSACreateEvent();
  WSAEVENT clientEvent = WSACreateEvent();
  WSAEventSelect(listener, listenEvent, FD_ACCEPT);
  SOCKET client = INVALID_SOCKET;
  std::string pending;
  char buffer[4096];
  int code = 0;
  double goneAt = -1;  // when the fault "gone" struck
  for (;;) {
    std::string out = model_.TakeOutput(Now());
    if (client != INVALID_SOCKET) {
      pending += out;
      if (pending.size() > kMaxPending) pending.erase(0, pending.size() - kMaxPending);
      while (!pending.empty()) {
        int n = send(client, pending.data(), static_cast<int>(pending.size()), 0);
        if (n <= 0) break;  // WSAEWOULDBLOCK: FD_WRITE says when it takes more
        pending.erase(0, static_cast<std::size_t>(n));
      }
    }
    if (model_.Gone() && goneAt < 0) {
      // The fault "gone": the client is dropped once what the device sent before has had a
      // moment to arrive, and the next client finds the device back.
      std::fprintf(stderr, "brellix-sim: the device has gone (fault gone)\n");
      goneAt = Now();
    }
    if (goneAt >= 0 && Now() - goneAt >= kGoneGrace) {
      if (client != INVALID_SOCKET) closesocket(client);
      client = INVALID_SOCKET;
      pending.clear();
      WSAResetEvent(clientEvent);
      model_.ClearFault();
      goneAt = -1;
    }

    // Sleep until input comes or the model has output due; no polling loop.
    DWORD timeout = WSA_INFINITE;
    if (auto next = model_.NextOutputTime()) {
      double ms = std::ceil((*next - Now()) * 1000.0);
      timeout = static_cast<DWORD>(std::clamp(ms, 0.0, 60000.0));
    }
    if (!pending.empty() && timeout == WSA_INFINITE) timeout = 50;
    if (goneAt >= 0) timeout = static_cast<DWORD>(kGoneGrace * 1000);
    WSAEVENT events[3] = {stopEvent, listenEvent, clientEvent};
    const DWORD count = client != INVALID_SOCKET ? 3 : 2;
    const DWORD ready = WSAWaitForMultipleEvents(count, events, FALSE, timeout, FALSE);
    if (ready == WSA_WAIT_FAILED) {
      Fail("wait", WSAGetLastError());
      code = 1;
      break;
    }
    if (WaitForSingleObject(stopEvent, 0) == WAIT_OBJECT_0) break;  // Ctrl-C or end of input

    WSANETWORKEVENTS happened{};
    if (client != INVALID_SOCKET && WSAEnumNetworkEvents(client, clientEvent, &happened) == 0) {
      bool closed = (happened.lNetworkEvents & FD_CLOSE) != 0;
      for (;;) {
        int n = recv(client, buffer, sizeof buffer, 0);
        if (n > 0) {
          model_.Receive(std::string_view(buffer, static_cast<std::size_t>(n)), Now());
          continue;
        }
        if (n == 0 || WSAGetLastError() != WSAEWOULDBLOCK) closed = true;
        break;
      }
      if (closed) {
        closesocket(client);  // the client left; the controller keeps its state for the next one
        client = INVALID_SOCKET;
        pending.clear();
        WSAResetEvent(clientEvent);
      }
    }
    if (WSAEnumNetworkEvents(listener, listenEvent, &happened) == 0 &&
        (happened.lNetworkEvents & FD_ACCEPT)) {
      SOCKET incoming = accept(listener, nullptr, nullptr);
      if (incoming != INVALID_SOCKET) {
        if (client != INVALID_SOCKET) {
          closesocket(incoming);  // one client at a time
        } else {
          client = incoming;
          WSAEventSelect(client, clientEvent, FD_READ | FD_WRITE | FD_CLOSE);
          BOOL one = TRUE;
          setsockopt(client, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&one),
                     sizeof one);
        }
      }
    }
  }
  if (client != INVALID_SOCKET) closesocket(client);
  closesocket(listener);
  WSACloseEvent(listenEvent);
  WSACloseEvent(clientEvent);
  return code;
}

}  // namespace brellix::sim
