/*
 * Asks a web host for the latest version number and turns the answer into one of a few states,
 * without blocking the frame. begin() vets the host, builds the URL and starts the request; poll()
 * then looks at the request until it has an answer or patience runs out. Failures end in a state
 * that lets the game go on, with a log line giving the reason. Leaving Waiting goes through
 * finish(), which also drops the request, so the outcome then stays put until the next begin().
 */
#include "game/progression/GameVersionCheck.h"

#include "engine/core/log.h"
#include "engine/net/reachability.h"
#include "game/progression/HwrdUpdates.h"

namespace hw {

namespace {

// Plain comparisons do not depend on the locale and accept negative char values, which
// std::isspace does not.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A host as the settings give it: a name or address with an optional port, no scheme, no path.
bool hostShaped(std::string_view host) {
  // Leaves room for a name of 253 characters and a port of up to five digits with its colon.
  if (host.size() > 253 + 6) return false;
  for (char c : host) {
    const bool ok = isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' ||
                    c == '-' || c == ':' || c == '[' || c == ']';
    // Refusing '/', '?', '#' and '@' keeps the setting from adding a path, a query or user info to
    // the URL. An empty host would pass, so begin() tests for that first.
    if (!ok) return false;
  }
  return true;
}

}  // namespace

const char* toString(GameVersionCheck::State state) {
  switch (state) {
    case GameVersionCheck::State::Idle: return "idle";
    case GameVersionCheck::State::Skipped: return "skipped";
    case GameVersionCheck::State::Waiting: return "waiting";
    case GameVersionCheck::State::NoNewerVersion: return "no newer version";
    case GameVersionCheck::State::NewerVersion: return "newer version";
  }
  // Reached only by a value outside the enumeration.
  return "?";
}

GameVersionCheck::GameVersionCheck() = default;

GameVersionCheck::GameVersionCheck(Transport transport) : transport_(std::move(transport)) {}

GameVersionCheck GameVersionCheck::loopbackForTests(uint16_t port) {
  Transport t;
  t.scheme = "http";
  t.port = port;
  t.rule = engine::net::UrlScheme::HttpsOrLoopbackHttp;
  t.assumeReachable = true;
  // The class cannot be copied, so the check is built directly in the caller's object.
  return GameVersionCheck(std::move(t));
}

std::string GameVersionCheck::versionInBody(std::string_view body) {
  std::size_t begin = 0;
  std::size_t end = body.size();
  while (begin < end && isSpace(body[begin])) ++begin;
  while (end > begin && isSpace(body[end - 1])) --end;
  const std::string_view v = body.substr(begin, end - begin);
  // The limit applies after trimming, so surrounding whitespace does not count towards the 32
  // characters.
  if (v.empty() || v.size() > kMaxVersionChars) return {};
  // Starting at false refuses a leading dot, and the same flag refuses "1..2" in the loop and "1."
  // after it. "1.4.41" passes.
  bool lastWasDigit = false;
  for (char c : v) {
    if (isDigit(c)) {
      lastWasDigit = true;
    } else if (c == '.' && lastWasDigit) {
      lastWasDigit = false;
    } else {
      return {};
    }
  }
  if (!lastWasDigit) return {};
  return std::string(v);
}

void GameVersionCheck::begin(std::string_view host, double realNow) {
  // Dropping the old request and version first means a repeated begin() cannot report an earlier
  // answer.
  request_.abandon();
  newerVersion_.clear();
  startedAt_ = realNow;
  if (host.empty()) {
    engine::log::info("GameVersionCheck: no web host is configured; the version check is skipped");
    state_ = State::Skipped;
    return;
  }
  if (!hostShaped(host)) {
    engine::log::error("GameVersionCheck: the web host setting is not a plain host name (no scheme, no path); "
                       "the version check is skipped");
    state_ = State::Skipped;
    return;
  }
  // Only a definite NotReachable skips the check; any other report lets the request try.
  if (!transport_.assumeReachable && engine::net::reachability() == engine::net::Reachability::NotReachable) {
    engine::log::info("GameVersionCheck: the platform reports no network; the version check is skipped");
    state_ = State::Skipped;
    return;
  }
  std::string url = transport_.scheme + "://" + std::string(host);
  if (transport_.port != 0) url += ":" + std::to_string(transport_.port);
  url += kPath;
  engine::net::HttpOptions options;
  options.scheme = transport_.rule;
  options.maxBodyBytes = kMaxBodyBytes;
  // Both timeouts exceed the 4 s that poll() waits, so they matter mainly as a bound on the worker
  // when polling stops.
  options.connectTimeoutMs = 10'000;
  options.totalTimeoutMs = 15'000;
  options.maxRedirects = 3;
  if (!request_.start(url, options)) {
    engine::log::error("GameVersionCheck: the request could not start; going on without a version check");
    state_ = State::NoNewerVersion;
    return;
  }
  state_ = State::Waiting;
}

void GameVersionCheck::finish(State state) {
  state_ = state;
  request_.abandon();  // drops the worker's result (and cuts it off when it still runs)
}

GameVersionCheck::State GameVersionCheck::poll(double realNow) {
  if (state_ != State::Waiting) return state_;
  // Completion is tested before the clock, so an answer that came in during one long frame still
  // counts even if 4 s have passed by then.
  if (!request_.isDone()) {
    // realNow must come from the same clock as the value given to begin(). At exactly 4 s the
    // check still waits.
    if (realNow - startedAt_ > kPatienceSeconds) {
      engine::log::info("GameVersionCheck: no answer within 4 s; going on without a newer version");
      finish(State::NoNewerVersion);
    }
    return state_;
  }
  // r refers into the request, which finish() abandons, so each branch logs from it before calling
  // finish() and does not touch it afterwards.
  const engine::net::HttpResponse& r = request_.response();
  if (r.status != engine::net::HttpStatus::Ok) {
    engine::log::info(std::string("GameVersionCheck: ") + engine::net::toString(r.status) +
                      (r.error.empty() ? "" : " (" + r.error + ")") + "; going on without a newer version");
    finish(State::NoNewerVersion);
    return state_;
  }
  if (r.body.empty()) {
    engine::log::info("GameVersionCheck: the answer is empty; going on without a newer version");
    finish(State::NoNewerVersion);
    return state_;
  }
  std::string version = versionInBody(r.body);
  if (version.empty()) {
    engine::log::warning("GameVersionCheck: the answer is not a version; going on without a newer version");
    finish(State::NoNewerVersion);
    return state_;
  }
  // Only a result of 1 counts as newer; with this game at 1.4.40, an answer of 1.4.40 ends here
  // and 1.4.41 goes on.
  if (HwrdUpdates::compareVersions(version, HwrdUpdates::kGameVersion) != 1) {
    engine::log::info("GameVersionCheck: version " + version + " is not newer than this game's " +
                      HwrdUpdates::kGameVersion);
    finish(State::NoNewerVersion);
    return state_;
  }
  engine::log::info("GameVersionCheck: a newer version is out: " + version);
  // Moved only after the log line has used it. No other place fills newerVersion_, so it stays
  // empty in the other states.
  newerVersion_ = std::move(version);
  finish(State::NewerVersion);
  return state_;
}

}  // namespace hw
