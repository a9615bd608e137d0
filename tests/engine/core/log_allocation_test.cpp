// What a log line costs the heap, in a program of its own: this file replaces the global operator
// new to count the main thread's allocations.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "engine/core/log.h"

namespace {
std::atomic<long> gAllocations{0};
}

void* operator new(std::size_t n) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace engine {
namespace {

namespace fs = std::filesystem;

double gNow = 0;
double testClock() { return gNow; }

// A log writing to a file with a clock of the test's own; stderr stays quiet.
class LogHeap : public ::testing::Test {
 protected:
  fs::path file = fs::temp_directory_path() / ("hw_log_heap_" + std::to_string(::getpid()) + ".log");
  void SetUp() override {
    fs::remove(file);
    log::setStderrEnabled(false);
    log::setClock(&testClock);
    ASSERT_TRUE(log::openFile(file.string()));
  }
  void TearDown() override {
    log::openFile("");
    log::setClock(nullptr);
    log::setLimits({});
    log::setStderrEnabled(true);
    fs::remove(file);
  }
  static long allocations() { return gAllocations.load(std::memory_order_relaxed); }
  std::string fileText() {
    log::flush();
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

// Every way a line is written in play: new lines that take each of the kept places in turn,
// repeats held back, a repeat a second on (its count written), counts written when the line
// changes, and lines cut at the limit. After a first round (the file's buffer, the stream's
// locale) none of them takes the heap.
TEST_F(LogHeap, LinesInPlayTakeNoHeap) {
  const std::string longLine = "a sphere query met " + std::string(3000, 'x');
  auto round = [&](int r) {
    for (int i = 0; i < 40; ++i) {
      // Forty different lines, longer than a short string's room: more than the kept places.
      char line[96];
      std::snprintf(line, sizeof line, "CharacterAbility: a sphere query met more colliders than it looks at (%d)", i);
      log::warning(line);
      log::warning(line);  // held back
    }
    for (int f = 0; f < 320; ++f) {  // five seconds of a line every frame (a clock step exact in binary)
      log::warning("CharacterAbility: a sphere query met more colliders than it looks at; the rest is skipped");
      gNow += 1.0 / 64;
    }
    log::error(longLine);
    log::error(longLine);
    log::info(r % 2 ? "another line" : "a line now and then, longer than a short string's room");
    gNow += 2;
  };
  round(0);
  const long before = allocations();
  for (int r = 1; r < 4; ++r) round(r);
  log::flush();
  EXPECT_EQ(allocations() - before, 0);
  const std::string text = fileText();
  EXPECT_NE(text.find("warning: CharacterAbility: a sphere query met more colliders than it looks at; the rest is "
                      "skipped ... repeated 64 times\n"),
            std::string::npos);
  EXPECT_NE(text.find(" [cut: 2019 more characters] ... repeated 1 times\n"), std::string::npos);
}

// The room kept follows the limit: a longer limit keeps room for lines that long.
TEST_F(LogHeap, ALongerLineLimitKeepsRoomForItsLines) {
  log::setLimits({5000, 4ull << 20, 1});
  std::vector<std::string> lines;
  for (int i = 0; i < 40; ++i) lines.push_back(std::string(4500 + 10 * i, 'y') + std::to_string(i));
  log::warning(lines[0]);  // the file's first line
  const long before = allocations();
  for (const std::string& line : lines) log::warning(line);
  EXPECT_EQ(allocations() - before, 0);
  log::setLimits({});
  log::warning(lines[1]);  // cut again at the usual limit
  EXPECT_NE(fileText().find(" [cut: 3511 more characters]\n"), std::string::npos);
}

}  // namespace
}  // namespace engine
