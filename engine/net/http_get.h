// HttpGet: one HTTP GET on libcurl, run on a worker thread of its own so that no frame ever waits
// for the network.
//
// Use, all on the main thread:
//   1. start(url, options): checks the address against the options' scheme rule and starts the
//      worker; false (with a log line) when the address is refused or no worker could be started.
//   2. isDone() once a frame; it only reads a flag.
//   3. response() once done: the status, the HTTP code and the body.
//   abandon() gives up at any time: the result is dropped, the worker cuts its transfer off in the
//   background (within about 50 ms of network inactivity) and ends by itself. The destructor
//   abandons a request still running; neither ever waits for the worker.
//
// Limits (HttpOptions): the body stops being read past maxBodyBytes (BodyTooLarge; a declared
// length above it is refused before any byte arrives), the worker's own connect and total timeouts
// are a backstop behind the caller's patience, and at most maxRedirects redirects are followed.
// Only https is spoken. Plain http is allowed only under UrlScheme::HttpsOrLoopbackHttp and only
// to the literal address 127.0.0.1: the address given and every connection of a redirect are
// checked, so that rule exists for tests talking to a server of their own on this machine.
//
// Nothing received is interpreted here: the body is bytes handed back as a string. libcurl's global
// set-up runs once per process (thread-safe), the first time a request starts.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace engine::net {

enum class HttpStatus {
  InProgress,    ///< started and not finished (or never started)
  Ok,            ///< a 2xx answer with its whole body
  NetworkError,  ///< no answer: resolve, connect, TLS, timeout, dropped connection, too many redirects
  HttpError,     ///< an answer whose code is not 2xx (httpCode holds it; the body is not kept)
  BodyTooLarge,  ///< the body was longer than maxBodyBytes; reading stopped there, nothing kept
  Abandoned,     ///< the caller gave up; the result, if any, was dropped
};
const char* toString(HttpStatus status);

enum class UrlScheme {
  HttpsOnly,             ///< the game's rule
  HttpsOrLoopbackHttp,   ///< also plain http, but only to 127.0.0.1 (tests' local servers)
};

struct HttpOptions {
  UrlScheme scheme = UrlScheme::HttpsOnly;
  std::size_t maxBodyBytes = 64 * 1024;
  long connectTimeoutMs = 10'000;
  long totalTimeoutMs = 30'000;
  long maxRedirects = 3;
};

struct HttpResponse {
  HttpStatus status = HttpStatus::InProgress;
  long httpCode = 0;    ///< the last answer's code, 0 when none arrived
  std::string body;     ///< only with Ok
  std::string error;    ///< a short description for the log, empty with Ok
};

/// Whether `url` may be fetched under `scheme` (parsed with libcurl's own address parser, so the
/// check and the transfer read the address alike). `why` receives the reason of a refusal.
bool urlAllowed(std::string_view url, UrlScheme scheme, std::string* why = nullptr);

class HttpGet {
 public:
  HttpGet() = default;
  ~HttpGet();
  HttpGet(const HttpGet&) = delete;
  HttpGet& operator=(const HttpGet&) = delete;

  /// Starts the GET; a request still running is abandoned first. False, with a log line and the
  /// response set to NetworkError, when the address is refused or the worker cannot start.
  bool start(std::string_view url, const HttpOptions& options = {});
  /// True once the response is final (also after abandon() or a refused start; false before any
  /// start). Never blocks: it reads one flag.
  bool isDone() const;
  /// The response; status InProgress until isDone(). The reference stays valid until the next
  /// start(), abandon() or the destructor.
  const HttpResponse& response() const;
  /// Gives up on the running request; its result is dropped and the response becomes Abandoned.
  void abandon();
  /// True between a successful start() and the end of that request (done or abandoned).
  bool running() const;

  struct Shared;  // the state the worker and this object share

 private:
  std::shared_ptr<Shared> shared_;  // the running or finished request; null when none
  HttpResponse own_;                // the response while no worker's result stands (refused, abandoned)
};

/// The number of request workers alive in this process (abandoned ones still finishing included).
int liveWorkers();
/// Waits up to `seconds` for every worker to end; true when none is left. For the end of the
/// program and for tests, never for a frame.
bool waitForWorkers(double seconds);

}  // namespace engine::net
