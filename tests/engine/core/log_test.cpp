#include "engine/core/log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace engine {
namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(Log, ErrorLinesReachTheFileWhileTheSwitchSilencesTheOthers) {
  fs::path file = fs::temp_directory_path() / ("hw_log_test_" + std::to_string(::getpid()) + ".log");
  fs::remove(file);
  LogCapture quiet;  // keeps stderr clean
  ASSERT_TRUE(log::openFile(file.string()));
  log::setEnabled(false);
  log::info("a debug line");
  log::warning("a warning line");
  log::error("the file x.json cannot be read");
  log::setEnabled(true);
  log::info("a debug line while on");
  log::openFile("");
  const std::string text = readAll(file);
  fs::remove(file);
  EXPECT_EQ(text, "error: the file x.json cannot be read\na debug line while on\n");
  EXPECT_EQ(quiet.count("the file x.json"), 1);
  EXPECT_EQ(quiet.count("a debug line"), 1);
}

// The bounded log: a clock of the test's own, a file per test, the defaults restored after.
double gNow = 1000;
double testClock() { return gNow; }

class BoundedLog : public ::testing::Test {
 protected:
  fs::path file = fs::temp_directory_path() / ("hw_log_bounded_" + std::to_string(::getpid()) + ".log");
  LogCapture quiet;
  void SetUp() override {
    fs::remove(file);
    fs::remove(file.string() + ".1");
    gNow = 1000;
    log::setClock(&testClock);
    ASSERT_TRUE(log::openFile(file.string()));
  }
  void TearDown() override {
    log::openFile("");
    log::setClock(nullptr);
    log::setLimits({});
    fs::remove(file);
    fs::remove(file.string() + ".1");
  }
  std::vector<std::string> fileLines() {
    log::flush();
    std::vector<std::string> out;
    std::ifstream in(file);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  }
};

/// The count a line stands for: 1, or N for "... repeated N times".
uint64_t countOf(const std::string& line) {
  const auto at = line.rfind(" ... repeated ");
  if (at == std::string::npos) return 1;
  return std::stoull(line.substr(at + 14));
}

// Ten minutes of an error every frame at 60 frames a second: one line a second at most, and the
// counts add up to every frame's line.
TEST_F(BoundedLog, AnErrorEveryFrameWritesALineASecondWithItsCount) {
  constexpr int kFrames = 36000;
  for (int f = 0; f < kFrames; ++f) {
    log::error("the scene \"Nowhere\" is not in the scene list");
    if (f % 600 == 0) log::info("a line now and then");
    gNow += 1.0 / 60;
  }
  const auto lines = fileLines();
  EXPECT_LT(fs::file_size(file), 64u * 1024) << "36,000 lines of 52 bytes would be 1.9 MB";
  EXPECT_LE(lines.size(), 600u + 2 * 60u + 2u);
  uint64_t errors = 0;
  for (const std::string& l : lines)
    if (l.find("Nowhere") != std::string::npos) errors += countOf(l);
  EXPECT_EQ(errors, uint64_t(kFrames));
  EXPECT_EQ(lines.front(), "error: the scene \"Nowhere\" is not in the scene list");
  EXPECT_EQ(quiet.count("Nowhere"), kFrames) << "a capture still receives every line";
}

// The count is written when a different line comes, so the log keeps its order; a repeat after
// a quiet second is written again.
TEST_F(BoundedLog, ARepeatCountIsWrittenWhenTheLineChanges) {
  for (int i = 0; i < 5; ++i) log::error("A");
  log::warning("B");
  log::warning("B");
  gNow += 0.5;
  log::warning("B");
  gNow += 2;
  log::error("A");
  log::error("A");
  log::openFile("");  // closing writes what is held back
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  const std::vector<std::string> expected = {"error: A",   "error: A ... repeated 4 times",
                                             "warning: B", "warning: B ... repeated 2 times",
                                             "error: A",   "error: A ... repeated 1 times"};
  EXPECT_EQ(lines, expected);
}

TEST_F(BoundedLog, LongLinesAreCutWithAMarker) {
  const std::string name(1 << 20, 'x');
  log::error("no villager named " + name);
  std::string accents;
  for (int i = 0; i < 600; ++i) accents += "\xc3\xa9";  // 1,200 bytes of two-byte characters
  log::error("o" + accents);                            // a cut at 1,000 would fall inside a character
  const auto lines = fileLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_LT(lines[0].size(), 1100u);
  EXPECT_EQ(lines[0].substr(0, 25), "error: no villager named ");
  EXPECT_NE(lines[0].find(" [cut: 1047594 more characters]"), std::string::npos) << lines[0].substr(990);
  EXPECT_EQ(lines[0].find(" [cut: "), 7u + 1000u);
  EXPECT_EQ(lines[1].find(" [cut: "), 7u + 999u) << "the cut backs off to the start of a character";
  EXPECT_EQ(quiet.lines().front().text.size(), name.size() + 18) << "a capture receives the whole line";
}

TEST_F(BoundedLog, TheFileRotatesKeepingOnePreviousFile) {
  log::setLimits({1000, 10000, 1});
  ASSERT_TRUE(log::openFile(file.string()));
  for (int i = 0; i < 3000; ++i) log::error("line " + std::to_string(i));  // about 45 KB in all
  const auto lines = fileLines();
  EXPECT_LE(fs::file_size(file), 10000u);
  ASSERT_TRUE(fs::exists(file.string() + ".1"));
  EXPECT_LE(fs::file_size(file.string() + ".1"), 10000u);
  EXPECT_GT(fs::file_size(file.string() + ".1"), 9000u);
  EXPECT_FALSE(fs::exists(file.string() + ".2"));
  EXPECT_EQ(lines.back(), "error: line 2999");
  // The previous file ends where the new one starts.
  std::ifstream old(file.string() + ".1");
  std::string last;
  for (std::string l; std::getline(old, l);) last = l;
  EXPECT_EQ(last, "error: line " + std::to_string(2999 - int(lines.size())));
  // A file already past the bound when opened rotates at its first line.
  log::openFile("");
  log::setLimits({1000, 100, 1});
  ASSERT_TRUE(log::openFile(file.string()));
  log::error("after the reopening");
  EXPECT_EQ(fileLines(), std::vector<std::string>{"error: after the reopening"});
}

// A log file that cannot be opened, or stops taking lines (a full disk), stops nothing.
TEST_F(BoundedLog, AFileThatCannotBeWrittenStopsNothing) {
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(log::openFile((fs::temp_directory_path() / "hw-no-such-folder" / "x" / "hearthward.log").string()));
  log::error("a line with no file");
  if (fs::exists("/dev/full")) {
    EXPECT_TRUE(log::openFile("/dev/full"));
    for (int i = 0; i < 3; ++i) log::error("a line to a full disk " + std::to_string(i));
  }
  log::openFile("");
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("cannot open log file"), std::string::npos) << err;
  if (fs::exists("/dev/full")) {
    EXPECT_NE(err.find("cannot write the log file /dev/full; the log goes on without it"), std::string::npos) << err;
  }
  EXPECT_EQ(quiet.count("a line with no file"), 1);
  EXPECT_EQ(quiet.count("a line to a full disk"), fs::exists("/dev/full") ? 3 : 0);
}

TEST(Log, DebugLinesReachTheConsoleOnlyWhileTheDebugSwitchIsOnAndACaptureAlways) {
  fs::path file = fs::temp_directory_path() / ("hw_log_debug_test_" + std::to_string(::getpid()) + ".log");
  fs::remove(file);
  const bool was = log::debugEnabled();
  LogCapture quiet;
  ASSERT_TRUE(log::openFile(file.string()));
  log::setDebugEnabled(false);
  log::debug("an inner step");
  log::setDebugEnabled(true);
  log::debug("an inner step while on");
  log::setDebugEnabled(was);
  log::openFile("");
  const std::string text = readAll(file);
  fs::remove(file);
  EXPECT_EQ(text, "debug: an inner step while on\n");
  EXPECT_EQ(quiet.count("an inner step"), 2);
  EXPECT_EQ(quiet.count(LogLevel::Debug), 2);
}

}  // namespace
}  // namespace engine
