#include "engine/net/http_get.h"

#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "engine/net/reachability.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/temp_dir.h"

namespace {

using engine::net::HttpGet;
using engine::net::HttpOptions;
using engine::net::HttpStatus;
using engine::net::UrlScheme;
using hw::test::LoopbackHttpServer;
using hw::test::Reply;

double now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

template <typename Cond>
bool eventually(Cond cond, double seconds = 10) {
  const double until = now() + seconds;
  while (now() < until) {
    if (cond()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return cond();
}

HttpOptions loopback() {
  HttpOptions o;
  o.scheme = UrlScheme::HttpsOrLoopbackHttp;
  return o;
}

std::string urlOf(const LoopbackHttpServer& s, const char* path = "/x") {
  return "http://127.0.0.1:" + std::to_string(s.port()) + path;
}

// Polls as a frame loop would, until done or 20 s.
const engine::net::HttpResponse& finish(HttpGet& get) {
  eventually([&] { return get.isDone(); }, 20);
  return get.response();
}

class HttpGetTest : public ::testing::Test {
 protected:
  void TearDown() override {
    EXPECT_TRUE(engine::net::waitForWorkers(10)) << engine::net::liveWorkers() << " workers still running";
  }
};

TEST_F(HttpGetTest, StatusesOfAnswersTable) {
  const struct {
    const char* name;
    Reply reply;
    std::size_t maxBody;
    HttpStatus status;
    long code;
    const char* body;
  } cases[] = {
      {"ok with body", Reply::answer(200, "hello"), 1024, HttpStatus::Ok, 200, "hello"},
      {"ok, empty", Reply::answer(200, ""), 1024, HttpStatus::Ok, 200, ""},
      {"body exactly at the limit", Reply::answer(200, "12345"), 5, HttpStatus::Ok, 200, "12345"},
      {"announced body over the limit", Reply::answer(200, "123456"), 5, HttpStatus::BodyTooLarge, 200, ""},
      {"streamed body over the limit", Reply::stream(1'000'000, false), 1000, HttpStatus::BodyTooLarge, 200, ""},
      {"server error", Reply::answer(500, "oops"), 1024, HttpStatus::HttpError, 500, ""},
      {"not found", Reply::answer(404, "no"), 1024, HttpStatus::HttpError, 404, ""},
      {"no content is still 2xx", Reply::answer(204, ""), 1024, HttpStatus::Ok, 204, ""},
      {"dropped before the answer", Reply::of(Reply::Kind::DropBeforeAnswer), 1024, HttpStatus::NetworkError, 0, ""},
      {"dropped inside the body", Reply::of(Reply::Kind::DropMidBody, "abc"), 1024, HttpStatus::NetworkError, 200,
       ""},
      {"redirects without end", Reply::redirect("/again"), 1024, HttpStatus::NetworkError, 302, ""},
      {"a header line without end", Reply::endlessHeader(50'000'000), 1024, HttpStatus::NetworkError, 200, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LoopbackHttpServer server(c.reply);
    ASSERT_NE(server.port(), 0);
    HttpOptions options = loopback();
    options.maxBodyBytes = c.maxBody;
    HttpGet get;
    ASSERT_TRUE(get.start(urlOf(server), options));
    const auto& r = finish(get);
    EXPECT_EQ(r.status, c.status) << engine::net::toString(r.status) << " " << r.error;
    EXPECT_EQ(r.httpCode, c.code);
    EXPECT_EQ(r.body, c.body);
    EXPECT_EQ(r.error.empty(), c.status == HttpStatus::Ok);
  }
}

TEST_F(HttpGetTest, RedirectsAreFollowedUpToTheLimit) {
  LoopbackHttpServer target(Reply::answer(200, "there"));
  LoopbackHttpServer hop(Reply::redirect(urlOf(target, "/final")));
  HttpOptions options = loopback();
  options.maxRedirects = 1;
  HttpGet get;
  ASSERT_TRUE(get.start(urlOf(hop), options));
  EXPECT_EQ(finish(get).status, HttpStatus::Ok);
  EXPECT_EQ(get.response().body, "there");
  EXPECT_EQ(target.lastRequestLine(), "GET /final HTTP/1.1");

  options.maxRedirects = 0;  // the redirect itself is then the answer, and it is not a 2xx
  HttpGet none;
  ASSERT_TRUE(none.start(urlOf(hop), options));
  EXPECT_EQ(finish(none).status, HttpStatus::HttpError);
  EXPECT_EQ(none.response().httpCode, 302);
  EXPECT_EQ(target.connections(), 1);
}

TEST_F(HttpGetTest, PlainHttpRedirectToAnotherAddressIsRefused) {
  // 127.0.0.2 is loopback too, but not the one address plain http may reach.
  LoopbackHttpServer elsewhere(Reply::answer(200, "secret"), "127.0.0.2");
  if (elsewhere.port() == 0) GTEST_SKIP() << "no 127.0.0.2 on this machine";
  LoopbackHttpServer hop(Reply::redirect("http://127.0.0.2:" + std::to_string(elsewhere.port()) + "/"));
  HttpGet get;
  ASSERT_TRUE(get.start(urlOf(hop), loopback()));
  const auto& r = finish(get);
  EXPECT_EQ(r.status, HttpStatus::NetworkError) << engine::net::toString(r.status);
  EXPECT_EQ(r.body, "");
  EXPECT_EQ(elsewhere.lastRequestLine(), "") << "the request reached the other address";
}

TEST_F(HttpGetTest, AbandonDropsTheResultAndCutsTheTransferOff) {
  LoopbackHttpServer silent(Reply::of(Reply::Kind::NeverAnswer));
  HttpGet get;
  ASSERT_TRUE(get.start(urlOf(silent), loopback()));
  EXPECT_FALSE(get.isDone());
  EXPECT_TRUE(get.running());
  EXPECT_EQ(get.response().status, HttpStatus::InProgress);
  ASSERT_TRUE(eventually([&] { return silent.connections() == 1; }));
  get.abandon();
  EXPECT_TRUE(get.isDone());
  EXPECT_FALSE(get.running());
  EXPECT_EQ(get.response().status, HttpStatus::Abandoned);
  EXPECT_TRUE(eventually([&] { return silent.clientsLeftEarly() == 1; }));
}

TEST_F(HttpGetTest, DestroyingARunningRequestDoesNotWaitForIt) {
  LoopbackHttpServer silent(Reply::of(Reply::Kind::NeverAnswer));
  {
    HttpGet get;
    ASSERT_TRUE(get.start(urlOf(silent), loopback()));
    ASSERT_TRUE(eventually([&] { return silent.connections() == 1; }));
  }
  EXPECT_TRUE(eventually([&] { return silent.clientsLeftEarly() == 1; }));
  EXPECT_TRUE(engine::net::waitForWorkers(10));
}

TEST_F(HttpGetTest, WorkerTimeoutIsABackstop) {
  LoopbackHttpServer silent(Reply::of(Reply::Kind::NeverAnswer));
  HttpOptions options = loopback();
  options.totalTimeoutMs = 300;
  HttpGet get;
  ASSERT_TRUE(get.start(urlOf(silent), options));
  const auto& r = finish(get);
  EXPECT_EQ(r.status, HttpStatus::NetworkError);
  EXPECT_NE(r.error, "");
}

TEST_F(HttpGetTest, StartingAgainReplacesTheRunningRequest) {
  LoopbackHttpServer silent(Reply::of(Reply::Kind::NeverAnswer));
  LoopbackHttpServer answering(Reply::answer(200, "second"));
  HttpGet get;
  ASSERT_TRUE(get.start(urlOf(silent), loopback()));
  ASSERT_TRUE(eventually([&] { return silent.connections() == 1; }));
  ASSERT_TRUE(get.start(urlOf(answering), loopback()));
  EXPECT_EQ(finish(get).body, "second");
  EXPECT_TRUE(eventually([&] { return silent.clientsLeftEarly() == 1; }));
}

// A TLS server of the system's openssl tool with a certificate of its own (self-signed, for
// 127.0.0.1): https reaches it, and the transfer is refused because nothing vouches for the
// certificate, so certificate checks are on.
class OpensslServer {
 public:
  OpensslServer() {
    dir_ = hw::test::uniqueTempDir("hw_tls");
    if (dir_.empty()) return;
    const std::string key = (dir_ / "key.pem").string();
    const std::string cert = (dir_ / "cert.pem").string();
    if (run({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
             "-keyout", key, "-out", cert, "-subj", "/CN=127.0.0.1", "-days", "1", "-addext",
             "subjectAltName=IP:127.0.0.1"}) != 0)
      return;
    // The server takes a free port itself and names it on its first line ("ACCEPT 127.0.0.1:N"),
    // so that parallel test runs never race for one.
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return;
    pid_ = spawn({"openssl", "s_server", "-accept", "127.0.0.1:0", "-cert", cert, "-key", key, "-www"}, out[1]);
    ::close(out[1]);
    output_ = out[0];
    if (pid_ <= 0) return;
    std::string text;
    const double until = now() + 10;
    while (now() < until && text.find('\n', text.find("ACCEPT ")) == std::string::npos) {
      pollfd p{output_, POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      char buf[256];
      const ssize_t n = ::read(output_, buf, sizeof buf);
      if (n <= 0) break;
      text.append(buf, static_cast<size_t>(n));
    }
    const std::size_t at = text.find("ACCEPT 127.0.0.1:");
    if (at != std::string::npos) port_ = static_cast<uint16_t>(std::atoi(text.c_str() + at + 17));
  }
  ~OpensslServer() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
    if (output_ >= 0) ::close(output_);
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }
  uint16_t port() const { return port_; }

 private:
  // Runs a program with no input, its output to `outputFd` (-1: nowhere) and its errors nowhere.
  static pid_t spawn(const std::vector<std::string>& args, int outputFd = -1) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (outputFd >= 0)
      posix_spawn_file_actions_adddup2(&actions, outputFd, 1);
    else
      posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
  }
  static int run(const std::vector<std::string>& args) {
    const pid_t pid = spawn(args);
    if (pid <= 0) return -1;
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::filesystem::path dir_;
  uint16_t port_ = 0;
  pid_t pid_ = -1;
  int output_ = -1;  // kept open: the server writes a line a connection
};

TEST_F(HttpGetTest, HttpsRefusesACertificateNothingVouchesFor) {
  OpensslServer server;
  if (server.port() == 0) GTEST_SKIP() << "no openssl tool to run a TLS server";
  HttpGet get;
  ASSERT_TRUE(get.start("https://127.0.0.1:" + std::to_string(server.port()) + "/", {}));
  const auto& r = finish(get);
  EXPECT_EQ(r.status, HttpStatus::NetworkError) << engine::net::toString(r.status);
  EXPECT_NE(r.error.find("certificate"), std::string::npos) << r.error;
  EXPECT_EQ(r.body, "");
}

TEST_F(HttpGetTest, AddressRulesTable) {
  const struct {
    const char* url;
    UrlScheme scheme;
    bool allowed;
  } cases[] = {
      {"https://example.com/a", UrlScheme::HttpsOnly, true},
      {"HTTPS://example.com/a", UrlScheme::HttpsOnly, true},
      {"https://127.0.0.1:8443/a", UrlScheme::HttpsOnly, true},
      {"http://example.com/a", UrlScheme::HttpsOnly, false},
      {"http://127.0.0.1:80/a", UrlScheme::HttpsOnly, false},
      {"http://127.0.0.1:80/a", UrlScheme::HttpsOrLoopbackHttp, true},
      {"http://127.0.0.1/a", UrlScheme::HttpsOrLoopbackHttp, true},
      {"https://example.com/a", UrlScheme::HttpsOrLoopbackHttp, true},
      {"http://localhost/a", UrlScheme::HttpsOrLoopbackHttp, false},
      {"http://127.0.0.2/a", UrlScheme::HttpsOrLoopbackHttp, false},
      {"http://example.com/a", UrlScheme::HttpsOrLoopbackHttp, false},
      {"http://127.0.0.1.example.com/a", UrlScheme::HttpsOrLoopbackHttp, false},
      {"ftp://example.com/a", UrlScheme::HttpsOrLoopbackHttp, false},
      {"file:///etc/passwd", UrlScheme::HttpsOrLoopbackHttp, false},
      {"example.com/a", UrlScheme::HttpsOnly, false},
      {"https://user:secret@example.com/a", UrlScheme::HttpsOnly, false},
      {"https://", UrlScheme::HttpsOnly, false},
      {"https://exa mple.com/", UrlScheme::HttpsOnly, false},
      {"", UrlScheme::HttpsOnly, false},
  };
  for (const auto& c : cases) {
    std::string why;
    EXPECT_EQ(engine::net::urlAllowed(c.url, c.scheme, &why), c.allowed) << c.url;
    EXPECT_EQ(why.empty(), c.allowed) << c.url << ": " << why;
  }
}

TEST_F(HttpGetTest, RefusedAddressIsDoneAtOnceWithALogLine) {
  engine::LogCapture capture;
  HttpGet get;
  EXPECT_FALSE(get.start("http://example.com/", {}));
  EXPECT_TRUE(get.isDone());
  EXPECT_FALSE(get.running());
  EXPECT_EQ(get.response().status, HttpStatus::NetworkError);
  EXPECT_EQ(capture.count(engine::LogLevel::Error), 1);
  EXPECT_EQ(engine::net::liveWorkers(), 0);
}

TEST_F(HttpGetTest, NeverStartedIsNotDone) {
  HttpGet get;
  EXPECT_FALSE(get.isDone());
  EXPECT_FALSE(get.running());
  EXPECT_EQ(get.response().status, HttpStatus::InProgress);
  get.abandon();  // nothing to give up
  EXPECT_EQ(get.response().status, HttpStatus::InProgress);
}

TEST(Reachability, OnlyARunningInterfaceOtherThanLoopbackWithAnAddressCounts) {
  sockaddr_in v4{};
  v4.sin_family = AF_INET;
  sockaddr_in6 v6{};
  v6.sin6_family = AF_INET6;
  sockaddr link{};
  link.sa_family = AF_PACKET;
  const unsigned upRunning = IFF_UP | IFF_RUNNING;
  const struct {
    const char* name;
    sockaddr* addr;
    unsigned flags;
    bool reachable;
  } cases[] = {
      {"loopback only", reinterpret_cast<sockaddr*>(&v4), upRunning | IFF_LOOPBACK, false},
      {"IPv4, up and running", reinterpret_cast<sockaddr*>(&v4), upRunning, true},
      {"IPv6, up and running", reinterpret_cast<sockaddr*>(&v6), upRunning, true},
      {"up but no carrier", reinterpret_cast<sockaddr*>(&v4), IFF_UP, false},
      {"down", reinterpret_cast<sockaddr*>(&v4), 0, false},
      {"link layer only", &link, upRunning, false},
      {"no address", nullptr, upRunning, false},
  };
  for (const auto& c : cases) {
    ifaddrs lo{};
    sockaddr_in loAddr{};
    loAddr.sin_family = AF_INET;
    lo.ifa_addr = reinterpret_cast<sockaddr*>(&loAddr);
    lo.ifa_flags = upRunning | IFF_LOOPBACK;
    ifaddrs i{};
    i.ifa_addr = c.addr;
    i.ifa_flags = c.flags;
    lo.ifa_next = &i;
    EXPECT_EQ(engine::net::reachabilityOf(&lo) == engine::net::Reachability::Reachable, c.reachable) << c.name;
  }
  EXPECT_EQ(engine::net::reachabilityOf(nullptr), engine::net::Reachability::NotReachable);
}

}  // namespace
