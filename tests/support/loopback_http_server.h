// A small HTTP/1.1 server on the loopback address for tests of network code: one thread, poll(),
// one connection at a time, every answer closing its connection. Each connection gets the same
// behaviour (Reply), chosen per test: an answer, silence, a dropped connection, a stalled or an
// endless body, a redirect. It bounds what it reads and streams large bodies in small chunks, so a
// 100 MB body costs no memory here either.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

namespace hw::test {

struct Reply {
  enum class Kind {
    Answer,            ///< status `code` with `body` and its length
    NeverAnswer,       ///< reads the request, then says nothing until the client leaves
    DropBeforeAnswer,  ///< reads the request and closes the connection
    DropMidBody,       ///< announces `body` plus 100 bytes, sends `body`, closes
    StallMidBody,      ///< announces `body` plus 100 bytes, sends `body`, then says nothing
    Stream,            ///< status 200 and `streamBytes` bytes of '7', with or without a length
    Redirect,          ///< 302 to `location`
    EndlessHeader,     ///< a status line, then one header line of `streamBytes` bytes that never ends
  };
  Kind kind = Kind::Answer;
  int code = 200;
  std::string body;
  uint64_t streamBytes = 0;
  bool declareLength = true;
  std::string location;

  static Reply answer(int code, std::string body) {
    Reply r;
    r.code = code;
    r.body = std::move(body);
    return r;
  }
  static Reply of(Kind kind, std::string body = {}) {
    Reply r;
    r.kind = kind;
    r.body = std::move(body);
    return r;
  }
  static Reply stream(uint64_t bytes, bool declareLength) {
    Reply r;
    r.kind = Kind::Stream;
    r.streamBytes = bytes;
    r.declareLength = declareLength;
    return r;
  }
  static Reply endlessHeader(uint64_t bytes) {
    Reply r;
    r.kind = Kind::EndlessHeader;
    r.streamBytes = bytes;
    return r;
  }
  static Reply redirect(std::string location) {
    Reply r;
    r.kind = Kind::Redirect;
    r.location = std::move(location);
    return r;
  }
};

class LoopbackHttpServer {
 public:
  explicit LoopbackHttpServer(Reply reply, const char* address = "127.0.0.1") : reply_(std::move(reply)) {
    if (::pipe(wake_) != 0) return;
    listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listen_ < 0) return;
    const int one = 1;
    ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = 0;
    if (::inet_pton(AF_INET, address, &a.sin_addr) != 1) return;
    if (::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return;
    if (::listen(listen_, 16) != 0) return;
    socklen_t len = sizeof a;
    if (::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len) != 0) return;
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { run(); });
  }
  ~LoopbackHttpServer() {
    if (wake_[1] >= 0) {
      const char c = 'x';
      [[maybe_unused]] ssize_t n = ::write(wake_[1], &c, 1);
    }
    if (thread_.joinable()) thread_.join();
    for (int fd : {listen_, wake_[0], wake_[1]})
      if (fd >= 0) ::close(fd);
  }
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  /// 0 when the server could not start.
  uint16_t port() const { return port_; }
  int connections() const { return connections_.load(); }
  /// Connections whose client went away while this side still had something to send or was
  /// waiting silently (a client that gave up or cut the body off).
  int clientsLeftEarly() const { return leftEarly_.load(); }
  uint64_t bytesSent() const { return sent_.load(); }
  std::string lastRequestLine() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requestLine_;
  }
  /// The first bytes the last connection sent (up to 16), whether or not they were a request.
  std::string firstBytes() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return firstBytes_;
  }

 private:
  // Waits for `events` on fd or for the stop signal; false on stop.
  bool waitFor(int fd, short events) {
    pollfd p[2] = {{fd, events, 0}, {wake_[0], POLLIN, 0}};
    while (true) {
      const int n = ::poll(p, 2, 1000);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return false;
      if (p[1].revents) return false;
      if (p[0].revents) return true;
    }
  }
  // Sends all of data; false when the client left or the server stops.
  bool sendAll(int fd, const char* data, size_t size) {
    while (size > 0) {
      if (!waitFor(fd, POLLOUT)) return false;
      const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
      if (n <= 0) return false;
      sent_ += static_cast<uint64_t>(n);
      data += n;
      size -= static_cast<size_t>(n);
    }
    return true;
  }
  bool sendAll(int fd, const std::string& s) { return sendAll(fd, s.data(), s.size()); }
  // Waits until the client closes (counted as leaving early) or the server stops.
  void waitForClientToLeave(int fd) {
    char buf[1024];
    while (waitFor(fd, POLLIN)) {
      const ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
      if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
      if (n <= 0) {
        ++leftEarly_;
        return;
      }
    }
  }
  static std::string head(int code, const char* reason, const std::string& extra) {
    return "HTTP/1.1 " + std::to_string(code) + " " + reason + "\r\n" + extra + "Connection: close\r\n\r\n";
  }
  static std::string length(uint64_t n) { return "Content-Length: " + std::to_string(n) + "\r\n"; }

  void serve(int fd) {
    std::string request;
    char buf[4096];
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 16384) {
      if (!waitFor(fd, POLLIN)) return;
      const ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
      if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
      if (n <= 0) return;
      if (request.empty()) {
        std::lock_guard<std::mutex> lock(mutex_);
        firstBytes_.assign(buf, static_cast<size_t>(n < 16 ? n : 16));
      }
      request.append(buf, static_cast<size_t>(n));
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      requestLine_ = request.substr(0, request.find("\r\n"));
    }
    const Reply& r = reply_;
    switch (r.kind) {
      case Reply::Kind::Answer:
        sendAll(fd, head(r.code, r.code == 200 ? "OK" : "Status", length(r.body.size())) + r.body);
        return;
      case Reply::Kind::NeverAnswer:
        waitForClientToLeave(fd);
        return;
      case Reply::Kind::DropBeforeAnswer:
        return;
      case Reply::Kind::DropMidBody:
        sendAll(fd, head(200, "OK", length(r.body.size() + 100)) + r.body);
        return;
      case Reply::Kind::StallMidBody:
        if (sendAll(fd, head(200, "OK", length(r.body.size() + 100)) + r.body)) waitForClientToLeave(fd);
        return;
      case Reply::Kind::Redirect:
        sendAll(fd, head(302, "Found", "Location: " + r.location + "\r\n" + length(0)));
        return;
      case Reply::Kind::EndlessHeader:
      case Reply::Kind::Stream: {
        const std::string start = r.kind == Reply::Kind::Stream
                                      ? head(200, "OK", r.declareLength ? length(r.streamBytes) : std::string())
                                      : std::string("HTTP/1.1 200 OK\r\nX-Long: ");
        if (!sendAll(fd, start)) return;
        const std::string chunk(64 * 1024, '7');
        uint64_t left = r.streamBytes;
        while (left > 0) {
          const size_t n = left < chunk.size() ? static_cast<size_t>(left) : chunk.size();
          if (!sendAll(fd, chunk.data(), n)) {
            ++leftEarly_;
            return;
          }
          left -= n;
        }
        return;
      }
    }
  }

  void run() {
    while (waitFor(listen_, POLLIN)) {
      const int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      ++connections_;
      serve(fd);
      ::close(fd);
    }
  }

  Reply reply_;
  int listen_ = -1;
  int wake_[2] = {-1, -1};
  uint16_t port_ = 0;
  std::thread thread_;
  std::atomic<int> connections_{0};
  std::atomic<int> leftEarly_{0};
  std::atomic<uint64_t> sent_{0};
  mutable std::mutex mutex_;
  std::string requestLine_;
  std::string firstBytes_;
};

}  // namespace hw::test
