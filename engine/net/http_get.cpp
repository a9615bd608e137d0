/*
 * Fetches one address per HttpGet on a detached worker thread that drives libcurl, while the owner
 * polls for the answer. start() checks the address, counts the worker and launches it; the worker
 * fills the result in the shared state and then sets `done`, after which the owner may read it.
 * The owner and the worker each hold a reference to that state, so either can let go first. Giving
 * up is cooperative: a flag for one request, or one for the whole process at exit, is looked at in
 * the callbacks and between network waits. A process-wide count of workers lets exit wait for
 * them.
 */
#include "engine/net/http_get.h"

#include <curl/curl.h>
#include <strings.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <thread>

#include "engine/core/log.h"

namespace engine::net {

namespace {

// The count of live workers. Allocated once and never freed, so that a worker finishing during
// the program's exit still finds it. `closing` is set at exit: every worker then gives up as if
// abandoned.
struct WorkerCount {
  // Guards `live`; `ended` is notified after each worker's decrement. `closing` is atomic instead,
  // because the transfer callbacks read it without taking the lock.
  std::mutex mutex;
  std::condition_variable ended;
  int live = 0;
  std::atomic<bool> closing{false};
};
WorkerCount& workerCount() {
  static WorkerCount* count = new WorkerCount;
  return *count;
}

// At exit, before libcurl's and OpenSSL's own exit handlers (registered earlier, inside
// curl_global_init, so they run later): every worker is told to stop and is given a moment to do
// so, so that none is inside the TLS library while it is torn down.
void stopWorkersAtExit() {
  // The flag goes first, or the wait would merely hope for transfers to end by themselves. The
  // wait's result is ignored: after one second the exit goes on even if workers are still live.
  workerCount().closing.store(true, std::memory_order_relaxed);
  waitForWorkers(1.0);
}

// libcurl keeps process-wide state of its own; it is set up once, never torn down (a worker that
// was abandoned may still be finishing while the program exits).
bool curlReady() {
  // Threads arriving together wait for the first to finish the set-up. A failure is remembered
  // too: later calls return false without trying again.
  static std::once_flag once;
  static bool ok = false;
  std::call_once(once, [] {
    const CURLcode code = curl_global_init(CURL_GLOBAL_DEFAULT);
    ok = code == CURLE_OK;
    if (!ok) log::error(std::string("net: libcurl could not be set up: ") + curl_easy_strerror(code));
    if (ok) std::atexit(&stopWorkersAtExit);
  });
  return ok;
}

constexpr long kPollMs = 50;  // how long the worker sleeps in the network wait before it looks at the abandon flag

}  // namespace

struct HttpGet::Shared {
  std::atomic<bool> abandoned{false};
  std::atomic<bool> done{false};
  std::string url;
  HttpOptions options;
  HttpResponse result;  // written by the worker only, before done is set
};

namespace {

// Lives on the worker's stack and is handed to the callbacks as their user pointer. The two flags
// record why a callback stopped the transfer, since libcurl's own code would only say that a
// callback did.
struct Transfer {
  HttpGet::Shared* shared = nullptr;
  CURL* easy = nullptr;
  std::size_t maxBody = 0;
  bool tooLarge = false;
  bool refusedPeer = false;
  std::string body;
};

// Relaxed loads are enough, as neither flag announces other data. Neither is ever cleared, so once
// this is true for a request it stays true.
bool givenUp(const HttpGet::Shared& s) {
  return s.abandoned.load(std::memory_order_relaxed) || workerCount().closing.load(std::memory_order_relaxed);
}

// Returning anything other than n makes libcurl fail the transfer.
size_t onBody(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  if (givenUp(*t->shared)) return 0;
  // The body never grows past maxBody, so the subtraction cannot wrap. With a limit of 100 and 90
  // bytes held, a piece of 10 still fits and a piece of 11 stops the transfer.
  if (n > t->maxBody - t->body.size()) {
    t->tooLarge = true;
    return 0;  // stops the transfer: nothing past the limit is read
  }
  t->body.append(data, n);
  return n;
}

// A non-zero return makes libcurl abort. This covers stretches in which no body arrives and onBody
// is not called.
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  return givenUp(*t->shared) ? 1 : 0;
}

// Every connection, the first and each redirect's: plain http may only reach 127.0.0.1.
int onConnected(void* user, char* peerIp, char*, int, int) {
  auto* t = static_cast<Transfer*>(user);
  if (t->shared->options.scheme == UrlScheme::HttpsOnly) return CURL_PREREQFUNC_OK;  // the protocol list holds only https
  const char* scheme = nullptr;
  curl_easy_getinfo(t->easy, CURLINFO_SCHEME, &scheme);
  if (scheme && strcasecmp(scheme, "https") == 0) return CURL_PREREQFUNC_OK;
  // The address actually connected to is compared, not the host in the URL, because a redirect may
  // lead to a host that urlAllowed never saw. Only this exact text passes; a missing peer address
  // is refused.
  if (peerIp && std::string_view(peerIp) == "127.0.0.1") return CURL_PREREQFUNC_OK;
  t->refusedPeer = true;
  return CURL_PREREQFUNC_ABORT;
}

// The callbacks' flags are looked at before the general codes, otherwise a stop of our own would
// be reported as a plain network error. An HTTP code of 0 means that no response came.
void classify(HttpGet::Shared& s, Transfer& t, CURL* easy, CURLcode code, const char* errorText) {
  HttpResponse& r = s.result;
  long httpCode = 0;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &httpCode);
  r.httpCode = httpCode;
  // Two ways to the same answer: libcurl gives up by itself when the announced length is over the
  // limit, and onBody catches a body whose length was not announced.
  if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
    r.status = HttpStatus::BodyTooLarge;
    r.error = "the body is longer than " + std::to_string(s.options.maxBodyBytes) + " bytes";
    return;
  }
  if (t.refusedPeer) {
    r.status = HttpStatus::NetworkError;
    r.error = "plain http to an address other than 127.0.0.1 refused";
    return;
  }
  // CURLOPT_FAILONERROR only fails codes from 400 up, so the range is tested as well: with
  // redirects off, a 302 arrives as CURLE_OK and becomes "HTTP 302" here.
  if (code == CURLE_HTTP_RETURNED_ERROR || (code == CURLE_OK && (httpCode < 200 || httpCode > 299))) {
    r.status = HttpStatus::HttpError;
    r.error = "HTTP " + std::to_string(httpCode);
    return;
  }
  if (code != CURLE_OK) {
    r.status = HttpStatus::NetworkError;
    r.error = errorText && errorText[0] ? errorText : curl_easy_strerror(code);
    return;
  }
  // The body is handed over only on success; after a failure the part already received is dropped
  // with the Transfer.
  r.status = HttpStatus::Ok;
  r.body = std::move(t.body);
}

// Takes the shared state by value: this reference keeps the URL, options and result alive after
// the owner has let go. Whichever way the transfer ends, the steps after the branches must run, or
// isDone() would stay false and the worker count would never drop.
void runWorker(std::shared_ptr<HttpGet::Shared> s) {
  Transfer t;
  t.shared = s.get();
  t.maxBody = s->options.maxBodyBytes;
  char errorText[CURL_ERROR_SIZE] = {0};
  CURL* easy = curl_easy_init();
  CURLM* multi = easy ? curl_multi_init() : nullptr;
  if (!easy || !multi) {
    s->result.status = HttpStatus::NetworkError;
    s->result.error = "libcurl could not make a transfer";
  } else {
    t.easy = easy;
    const bool loopbackHttp = s->options.scheme == UrlScheme::HttpsOrLoopbackHttp;
    const char* protocols = loopbackHttp ? "https,http" : "https";
    curl_easy_setopt(easy, CURLOPT_URL, s->url.c_str());
    // Keeps libcurl from using signals for its timeouts, which does not work in a program with
    // several threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, protocols);
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, protocols);
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, s->options.maxRedirects > 0 ? 1L : 0L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, s->options.maxRedirects);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, s->options.connectTimeoutMs);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, s->options.totalTimeoutMs);
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(s->options.maxBodyBytes));
    curl_easy_setopt(easy, CURLOPT_FAILONERROR, 1L);
    // libcurl keeps pointers to this buffer and to `t`, so both must outlive the easy handle; they
    // are locals of this function, which cleans the handle up before returning.
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &onBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &t);
    // Despite its name this turns progress reports on; without it onProgress would never be
    // called.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &onProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, &onConnected);
    curl_easy_setopt(easy, CURLOPT_PREREQDATA, &t);
    // libcurl obeys proxy settings from the environment; going direct here lets onConnected see
    // the loopback peer itself.
    if (loopbackHttp) curl_easy_setopt(easy, CURLOPT_NOPROXY, "127.0.0.1");

    curl_multi_add_handle(multi, easy);
    int running = 1;
    CURLcode code = CURLE_OK;
    bool finished = false;
    // The multi interface is used for a single transfer because it returns between steps, which
    // gives this loop its chance to look at the flags; curl_easy_perform would block until the
    // end.
    while (!givenUp(*s)) {
      if (curl_multi_perform(multi, &running) != CURLM_OK) {
        // No transfer result exists in this case, so a general failure code stands in and classify
        // reports a network error.
        code = CURLE_FAILED_INIT;
        finished = true;
        break;
      }
      int left = 0;
      while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
        if (msg->msg == CURLMSG_DONE) {
          code = msg->data.result;
          finished = true;
        }
      }
      if (finished || running == 0) {
        finished = true;
        break;
      }
      // Returns early when the sockets have something to do; kPollMs is only the longest sleep.
      curl_multi_poll(multi, nullptr, 0, kPollMs, nullptr);
    }
    // Giving up wins even over a transfer that completed in the same moment. The loop ends either
    // with a flag set or with `finished`, so one of the two branches fills the result.
    if (givenUp(*s)) {
      s->result.status = HttpStatus::Abandoned;
      s->result.error = "abandoned";
    } else if (finished) {
      classify(*s, t, easy, code, errorText);
    }
    // The easy handle is taken out of the multi handle before either is cleaned up, the order
    // libcurl asks for.
    curl_multi_remove_handle(multi, easy);
  }
  if (multi) curl_multi_cleanup(multi);
  if (easy) curl_easy_cleanup(easy);
  // The release store pairs with the acquire loads in isDone() and response(): whoever sees `done`
  // also sees the complete result. The worker must not touch the result after this.
  s->done.store(true, std::memory_order_release);
  // Let go before the count drops, so that once waitForWorkers returns true no worker still holds
  // a request's state.
  s.reset();
  WorkerCount& count = workerCount();
  {
    std::lock_guard<std::mutex> lock(count.mutex);
    --count.live;
  }
  count.ended.notify_all();
}

}  // namespace

const char* toString(HttpStatus status) {
  switch (status) {
    case HttpStatus::InProgress: return "in progress";
    case HttpStatus::Ok: return "ok";
    case HttpStatus::NetworkError: return "network error";
    case HttpStatus::HttpError: return "HTTP error";
    case HttpStatus::BodyTooLarge: return "body too large";
    case HttpStatus::Abandoned: return "abandoned";
  }
  return "?";
}

// `why` may be null and is written only on refusal. As start() comes through here first, libcurl's
// process-wide set-up is done before any worker is launched.
bool urlAllowed(std::string_view url, UrlScheme scheme, std::string* why) {
  auto refuse = [why](std::string reason) {
    if (why) *why = std::move(reason);
    return false;
  };
  if (!curlReady()) return refuse("libcurl is not set up");
  CURLU* parsed = curl_url();
  if (!parsed) return refuse("out of memory");
  const std::string text(url);
  bool ok = false;
  std::string reason;
  // c_str() ends at an embedded zero byte, so without the first test only the front part of the
  // text would be judged. The flag lets unknown schemes parse, so that they are refused below as
  // "only https" rather than as no address at all.
  if (text.find('\0') != std::string::npos ||
      curl_url_set(parsed, CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
    reason = "not an address";
  } else {
    char* schemePart = nullptr;
    char* host = nullptr;
    char* user = nullptr;
    char* password = nullptr;
    // A part the address lacks leaves its pointer null, which the lines below read as empty and
    // curl_free accepts.
    curl_url_get(parsed, CURLUPART_SCHEME, &schemePart, 0);
    curl_url_get(parsed, CURLUPART_HOST, &host, 0);
    curl_url_get(parsed, CURLUPART_USER, &user, 0);
    curl_url_get(parsed, CURLUPART_PASSWORD, &password, 0);
    const std::string s = schemePart ? schemePart : "";
    const std::string h = host ? host : "";
    if (user || password) {
      reason = "an address with credentials in it";
    } else if (h.empty()) {
      reason = "no host";
    } else if (strcasecmp(s.c_str(), "https") == 0) {
      ok = true;
    } else if (strcasecmp(s.c_str(), "http") == 0 && scheme == UrlScheme::HttpsOrLoopbackHttp) {
      // A comparison of text with no name lookup, so "localhost" is refused too.
      ok = h == "127.0.0.1";
      if (!ok) reason = "plain http only to 127.0.0.1";
    } else {
      reason = "only https";
    }
    curl_free(schemePart);
    curl_free(host);
    curl_free(user);
    curl_free(password);
  }
  curl_url_cleanup(parsed);
  return ok ? true : refuse(reason);
}

// Does not wait for the worker, which winds down on its own reference to the state.
HttpGet::~HttpGet() { abandon(); }

// Drops any earlier request first. When it returns false no worker is running, and response()
// gives the reason from own_.
bool HttpGet::start(std::string_view url, const HttpOptions& options) {
  abandon();
  shared_.reset();
  own_ = HttpResponse{};
  std::string why;
  if (!urlAllowed(url, options.scheme, &why)) {
    own_.status = HttpStatus::NetworkError;
    own_.error = "refused address: " + why;
    log::error("net: refused to fetch an address: " + why);
    return false;
  }
  if (options.maxBodyBytes == 0) {
    own_.status = HttpStatus::NetworkError;
    own_.error = "maxBodyBytes is 0";
    log::error("net: a request needs a maximum body size above 0");
    return false;
  }
  auto shared = std::make_shared<Shared>();
  shared->url = std::string(url);
  shared->options = options;
  WorkerCount& count = workerCount();
  {
    std::lock_guard<std::mutex> lock(count.mutex);
    // Counted before the thread exists: a fast worker could otherwise decrement first and take the
    // count to -1, and waitForWorkers could see 0 with a worker about to start.
    ++count.live;
  }
  try {
    std::thread(runWorker, shared).detach();
  } catch (const std::system_error& e) {
    {
      std::lock_guard<std::mutex> lock(count.mutex);
      // runWorker never ran, so its own decrement will not come and the count is put back here.
      --count.live;
    }
    own_.status = HttpStatus::NetworkError;
    own_.error = "no worker thread";
    log::error(std::string("net: no worker thread for a request: ") + e.what());
    return false;
  }
  shared_ = std::move(shared);
  return true;
}

bool HttpGet::isDone() const {
  if (shared_) return shared_->done.load(std::memory_order_acquire);
  return own_.status != HttpStatus::InProgress;
}

// While the worker runs this gives own_, not the half-written result. A reference into the shared
// result is good only until the next start() or abandon(), which let go of that state.
const HttpResponse& HttpGet::response() const {
  if (shared_ && shared_->done.load(std::memory_order_acquire)) return shared_->result;
  return own_;
}

bool HttpGet::running() const { return shared_ && !shared_->done.load(std::memory_order_acquire); }

void HttpGet::abandon() {
  // Without a request in hand own_ is left alone, so the reason for a refused start survives a
  // later abandon().
  if (!shared_) return;
  // A worker still running sees the flag at its next callback or network wait and cuts its
  // transfer off; a finished one's result is dropped with the shared state.
  shared_->abandoned.store(true, std::memory_order_relaxed);
  shared_.reset();
  own_ = HttpResponse{};
  own_.status = HttpStatus::Abandoned;
  own_.error = "abandoned";
}

int liveWorkers() {
  WorkerCount& count = workerCount();
  std::lock_guard<std::mutex> lock(count.mutex);
  return count.live;
}

// Only waits; it does not ask the workers to stop. Returns true at once when none is live, and
// false when the time runs out with some left.
bool waitForWorkers(double seconds) {
  WorkerCount& count = workerCount();
  std::unique_lock<std::mutex> lock(count.mutex);
  return count.ended.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return count.live == 0; });
}

}  // namespace engine::net
