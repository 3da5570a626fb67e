#pragma once
// A tiny HTTP server on 127.0.0.1 (ephemeral port) for the probe tests: one thread accepts
// connections and either answers each request with a fixed status or holds it open unanswered.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace cc::test {

class LoopbackHttpServer {
 public:
  /// status > 0: answer every request with it; status == 0: accept, read, never answer.
  explicit LoopbackHttpServer(int status) : mStatus(status) {
    mListen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = Loopback(0);
    if (mListen < 0 || bind(mListen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(mListen, 8) != 0) {
      return;
    }
    socklen_t length = sizeof address;
    getsockname(mListen, reinterpret_cast<sockaddr*>(&address), &length);
    mPort = ntohs(address.sin_port);
    mThread = std::thread([this] { Serve(); });
  }
  ~LoopbackHttpServer() {
    mStop = true;
    if (mThread.joinable()) mThread.join();
    for (int fd : mHeld) close(fd);
    if (mListen >= 0) close(mListen);
  }
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  /// 0 if the server could not start.
  int Port() const { return mPort; }
  std::string Url(const std::string& path = "/") const {
    return "http://127.0.0.1:" + std::to_string(mPort) + path;
  }
  /// Requests seen so far.
  int Requests() const { return mRequests; }

  /// A loopback port on which nothing listens (bound, then closed), for "connection refused".
  static int ClosedPort() {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = Loopback(0);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
  }

 private:
  static sockaddr_in Loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
  }

  void Serve() {
    while (!mStop) {
      pollfd waiting{mListen, POLLIN, 0};
      if (poll(&waiting, 1, 20) <= 0) continue;
      const int client = accept4(mListen, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      std::string request;
      char buffer[1024];
      while (request.find("\r\n\r\n") == std::string::npos && !mStop) {
        pollfd readable{client, POLLIN, 0};
        if (poll(&readable, 1, 20) <= 0) continue;
        const ssize_t n = recv(client, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        request.append(buffer, static_cast<size_t>(n));
      }
      ++mRequests;
      if (mStatus == 0) {
        mHeld.push_back(client);  // never answered; closed when the server stops
        continue;
      }
      const std::string body = "probe";
      const std::string answer = "HTTP/1.1 " + std::to_string(mStatus) + " Status\r\nContent-Length: " +
                                 std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
      send(client, answer.data(), answer.size(), MSG_NOSIGNAL);
      close(client);
    }
  }

  int mStatus;
  int mListen = -1;
  int mPort = 0;
  std::atomic<bool> mStop{false};
  std::atomic<int> mRequests{0};
  std::vector<int> mHeld;  // touched by the server thread only until it is joined
  std::thread mThread;
};

}  // namespace cc::test
