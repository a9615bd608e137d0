#include "game/progression/GameVersionCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "engine/core/log.h"
#include "engine/net/http_get.h"
#include "tests/support/loopback_http_server.h"

namespace {

using hw::GameVersionCheck;
using hw::test::LoopbackHttpServer;
using hw::test::Reply;
using State = GameVersionCheck::State;

double realNow() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct CheckRun {
  State state = State::Idle;
  std::string version;
  double seconds = 0;       // from begin to the frame that ended the wait
  double lastWaitingAt = 0; // the time of the last frame that still waited, from begin
  int frames = 0;
  double longestPoll = 0;
};

// Plays frames of about 2 ms (the frame goes on whatever the check does) until the check stops
// waiting, or 20 s as a guard against a check that never ends.
CheckRun playFrames(GameVersionCheck& check, const char* host = "127.0.0.1") {
  CheckRun run;
  const double t0 = realNow();
  check.begin(host, t0);
  while (true) {
    const double t = realNow();
    const State s = check.poll(t);
    run.longestPoll = std::max(run.longestPoll, realNow() - t);
    ++run.frames;
    if (s != State::Waiting) {
      run.state = s;
      run.seconds = t - t0;
      break;
    }
    run.lastWaitingAt = t - t0;
    if (t - t0 > 20) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  run.version = check.newerVersion();
  return run;
}

template <typename Cond>
bool eventually(Cond cond, double seconds = 10) {
  const double until = realNow() + seconds;
  while (realNow() < until) {
    if (cond()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return cond();
}

class GameVersionCheckTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // Every request of a test is cut off or finished by the end of the test.
    EXPECT_TRUE(engine::net::waitForWorkers(10)) << engine::net::liveWorkers() << " workers still running";
  }
};

TEST_F(GameVersionCheckTest, AnswersOfTheServerTable) {
  const struct {
    const char* name;
    Reply reply;
    State expected;
    const char* version;
    bool givesUpAfterPatience;  // the check must wait out its 4 s
  } cases[] = {
      {"newer version", Reply::answer(200, "1.4.41"), State::NewerVersion, "1.4.41", false},
      {"newer, whitespace around it", Reply::answer(200, " \t2.0\r\n"), State::NewerVersion, "2.0", false},
      {"newer, 32 characters", Reply::answer(200, "1.4.41.0.0.0.0.0.0.0.0.0.0.0.0.1"), State::NewerVersion,
       "1.4.41.0.0.0.0.0.0.0.0.0.0.0.0.1", false},
      {"equal version", Reply::answer(200, "1.4.40"), State::NoNewerVersion, "", false},
      {"older version", Reply::answer(200, "1.4.5\n"), State::NoNewerVersion, "", false},
      {"garbage", Reply::answer(200, "<html><body>9.9.9</body></html>"), State::NoNewerVersion, "", false},
      {"version with words", Reply::answer(200, "1.4.41 beta"), State::NoNewerVersion, "", false},
      {"33 characters", Reply::answer(200, "1.4.41.0.0.0.0.0.0.0.0.0.0.0.0.01"), State::NoNewerVersion, "", false},
      {"two dots in a row", Reply::answer(200, "1..5"), State::NoNewerVersion, "", false},
      {"empty body", Reply::answer(200, ""), State::NoNewerVersion, "", false},
      {"only whitespace", Reply::answer(200, " \r\n"), State::NoNewerVersion, "", false},
      {"100 MB body, length announced", Reply::stream(100'000'000, true), State::NoNewerVersion, "", false},
      {"100 MB body, no length", Reply::stream(100'000'000, false), State::NoNewerVersion, "", false},
      {"server error 500", Reply::answer(500, "9.9.9"), State::NoNewerVersion, "", false},
      {"not found 404", Reply::answer(404, "9.9.9"), State::NoNewerVersion, "", false},
      {"connection dropped before the answer", Reply::of(Reply::Kind::DropBeforeAnswer), State::NoNewerVersion, "",
       false},
      {"connection dropped inside the body", Reply::of(Reply::Kind::DropMidBody, "9.9.9"), State::NoNewerVersion, "",
       false},
      {"server never answers", Reply::of(Reply::Kind::NeverAnswer), State::NoNewerVersion, "", true},
      {"partial body, then silence", Reply::of(Reply::Kind::StallMidBody, "9.9.9"), State::NoNewerVersion, "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LoopbackHttpServer server(c.reply);
    ASSERT_NE(server.port(), 0);
    GameVersionCheck check = GameVersionCheck::loopbackForTests(server.port());
    const CheckRun run = playFrames(check);
    EXPECT_EQ(run.state, c.expected) << hw::toString(run.state);
    EXPECT_EQ(run.version, c.version);
    EXPECT_EQ(server.lastRequestLine(), "GET /Hearthward/public_GameVersion.php HTTP/1.1");
    if (c.givesUpAfterPatience) {
      // Gives up at the first frame past 4 s, never before, and the frames went on meanwhile.
      EXPECT_GT(run.seconds, 4.0);
      EXPECT_LE(run.lastWaitingAt, 4.0);
      EXPECT_GT(run.frames, 20);
      // The abandoned request is cut off in the background: the server sees the client leave.
      EXPECT_TRUE(eventually([&] { return server.clientsLeftEarly() == 1; }));
    } else {
      EXPECT_LT(run.seconds, 4.0);
    }
    EXPECT_LT(run.longestPoll, 1.0) << "a poll waited for the network";
    if (c.reply.kind == Reply::Kind::Stream) {
      // The body is cut: the server could not hand over its 100 MB.
      EXPECT_TRUE(eventually([&] { return server.clientsLeftEarly() == 1; }));
      EXPECT_LT(server.bytesSent(), 50'000'000u);
    }
  }
}

TEST_F(GameVersionCheckTest, NoHostSkipsWithALogLine) {
  engine::LogCapture capture;
  GameVersionCheck check;
  check.begin("", realNow());
  EXPECT_EQ(check.state(), State::Skipped);
  EXPECT_EQ(check.poll(realNow()), State::Skipped);
  EXPECT_TRUE(capture.contains("no web host is configured"));
  EXPECT_EQ(check.newerVersion(), "");
}

TEST_F(GameVersionCheckTest, HostWithSchemeOrPathIsRefused) {
  for (const char* host : {"https://example.com", "example.com/other", "exa mple.com", "a\nb", "x?y", "u@host"}) {
    SCOPED_TRACE(host);
    engine::LogCapture capture;
    GameVersionCheck check;
    check.begin(host, realNow());
    EXPECT_EQ(check.state(), State::Skipped);
    EXPECT_EQ(capture.count(engine::LogLevel::Error), 1);
  }
}

TEST_F(GameVersionCheckTest, TheGameSpeaksOnlyHttps) {
  // The game's check, pointed at a plain-http server by a host with a port, never sends its
  // request in the clear: the server sees a TLS greeting, not a GET, and the check goes on
  // without a newer version (or is skipped where the platform reports no network).
  LoopbackHttpServer server(Reply::answer(200, "9.9.9"));
  ASSERT_NE(server.port(), 0);
  engine::LogCapture capture;
  GameVersionCheck check;
  const CheckRun run = playFrames(check, ("127.0.0.1:" + std::to_string(server.port())).c_str());
  EXPECT_NE(run.state, State::NewerVersion);
  EXPECT_EQ(run.version, "");
  EXPECT_EQ(server.lastRequestLine(), "");
  if (run.state != State::Skipped) {
    ASSERT_FALSE(server.firstBytes().empty());
    EXPECT_EQ(server.firstBytes()[0], '\x16') << "not a TLS handshake record";
  }
}

TEST_F(GameVersionCheckTest, BeginAgainAbandonsTheWaitingRequest) {
  LoopbackHttpServer silent(Reply::of(Reply::Kind::NeverAnswer));
  LoopbackHttpServer answering(Reply::answer(200, "1.5"));
  GameVersionCheck first = GameVersionCheck::loopbackForTests(silent.port());
  first.begin("127.0.0.1", realNow());
  EXPECT_EQ(first.poll(realNow()), State::Waiting);
  ASSERT_TRUE(eventually([&] { return silent.connections() == 1; }));
  first.begin("", realNow());
  EXPECT_EQ(first.state(), State::Skipped);
  EXPECT_TRUE(eventually([&] { return silent.clientsLeftEarly() == 1; }));
  GameVersionCheck second = GameVersionCheck::loopbackForTests(answering.port());
  EXPECT_EQ(playFrames(second).state, State::NewerVersion);
  EXPECT_EQ(second.newerVersion(), "1.5");
}

TEST_F(GameVersionCheckTest, DestroyingAWaitingCheckReturnsAtOnceAndCutsTheRequestOff) {
  LoopbackHttpServer silent(Reply::of(Reply::Kind::NeverAnswer));
  {
    GameVersionCheck check = GameVersionCheck::loopbackForTests(silent.port());
    check.begin("127.0.0.1", realNow());
    ASSERT_TRUE(eventually([&] { return silent.connections() == 1; }));
  }
  EXPECT_TRUE(eventually([&] { return silent.clientsLeftEarly() == 1; }));
}

TEST(GameVersionCheckBody, VersionShapeTable) {
  const struct {
    const char* body;
    const char* version;
  } cases[] = {
      {"1.4.41", "1.4.41"},     {"  1.4.41  ", "1.4.41"}, {"\r\n7\r\n", "7"},   {"1", "1"},
      {"", ""},                 {"   ", ""},              {".1", ""},           {"1.", ""},
      {"1..2", ""},             {"1.4b", ""},             {"v1.5", ""},         {"1,5", ""},
      {"-1.5", ""},             {"1 .5", ""},         {"\xef\xbb\xbf" "1.5", ""},
      {"12345678901234567890123456789012", "12345678901234567890123456789012"},
      {"123456789012345678901234567890123", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(GameVersionCheck::versionInBody(c.body), c.version) << '"' << c.body << '"';
  // A body with a zero byte inside is not a version.
  EXPECT_EQ(GameVersionCheck::versionInBody(std::string_view("1.5\0", 4)), "");
}

}  // namespace
