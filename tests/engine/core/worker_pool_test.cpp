/*
 * Checks how WorkerPool splits an index range into parts, which thread runs each part, and that
 * the caller sees the results once parallelFor returns. Bodies write plain, unlocked records
 * indexed by item or by part; this works because an item or part belongs to one thread during a
 * call and the test thread reads the records only afterwards. Both ways of sharing out work are
 * covered: fixed ranges from partRange, and chunks taken as parts come free. The remaining tests
 * cover nested calls, empty ranges, the pool as a world service and the choice of thread count.
 */
#include "engine/core/worker_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/world.h"

namespace engine {
namespace {

// What one index saw; part stays -1 and times 0 if no body reached it.
struct Ran {
  int part = -1;
  std::thread::id thread;
  int times = 0;
};

// Every index runs once, in the part partRange gives it, each worker part on a thread of its own
// (never the caller's), the caller's part on the caller.
TEST(WorkerPool, EveryIndexRunsOnceInItsPartOnItsPartsThread) {
  struct Case {
    int threads;
    size_t count, minPerPart;
    int parts;
  };
  // Parts are limited by the threads plus the caller and by how many minimum-sized parts fit: with
  // 3 threads and 100 items, a minimum of 30 gives 100 / 30 = 3 parts, and 51 gives 1. A minimum
  // of 0 still gives 3 parts for 2 threads.
  const Case cases[] = {
      {0, 100, 1, 1}, {1, 100, 1, 2}, {3, 100, 1, 4}, {3, 100, 30, 3}, {3, 100, 50, 2}, {3, 100, 51, 1},
      {4, 5, 1, 5},   {4, 3, 1, 3},   {4, 1, 1, 1},   {4, 997, 16, 5}, {2, 7, 0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("threads " + std::to_string(c.threads) + ", count " + std::to_string(c.count) + ", min " +
                 std::to_string(c.minPerPart));
    WorkerPool pool(c.threads);
    EXPECT_EQ(pool.threadCount(), c.threads);
    // Fatal on mismatch, because the loop below walks c.parts parts.
    ASSERT_EQ(pool.partsFor(c.count, c.minPerPart), c.parts);
    std::vector<Ran> ran(c.count);
    pool.parallelFor(c.count, c.minPerPart, [&](size_t begin, size_t end, int part) {
      for (size_t i = begin; i < end; ++i) {
        ran[i].part = part;
        ran[i].thread = std::this_thread::get_id();
        ++ran[i].times;
      }
    });
    std::set<std::thread::id> workerThreads;
    for (int part = 0; part < c.parts; ++part) {
      const auto [begin, end] = WorkerPool::partRange(c.count, c.parts, part);
      ASSERT_LT(begin, end);
      for (size_t i = begin; i < end; ++i) {
        EXPECT_EQ(ran[i].times, 1) << i;
        EXPECT_EQ(ran[i].part, part) << i;
        EXPECT_EQ(ran[i].thread, ran[begin].thread) << i;
      }
      // For worker parts, insert reports false when the thread is already in the set, so two parts
      // sharing a thread fail here.
      if (part == 0)
        EXPECT_EQ(ran[begin].thread, std::this_thread::get_id());
      else
        EXPECT_TRUE(ran[begin].thread != std::this_thread::get_id() && workerThreads.insert(ran[begin].thread).second);
    }
    EXPECT_EQ(WorkerPool::partRange(c.count, c.parts, c.parts - 1).second, c.count);
  }
}

// Taken in chunks: every index once, in calls of whole chunks (the last cut at the count), each
// part on one thread of its own, over rounds that follow each other closely (a worker still
// waking from one job must not take chunks of the next as its own).
TEST(WorkerPool, ChunksTakenAsPartsComeFreeCoverTheRangeOnce) {
  struct Case {
    int threads;
    size_t count, minPerPart, chunk;
  };
  // With count 100 and chunk 7 the last call is [98, 100); the case without threads takes the
  // inline path.
  const Case cases[] = {{3, 100, 1, 4}, {3, 100, 8, 7}, {4, 1000, 8, 1}, {2, 17, 1, 300}, {4, 5, 1, 1}, {0, 50, 1, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE("threads " + std::to_string(c.threads) + ", count " + std::to_string(c.count) + ", chunk " +
                 std::to_string(c.chunk));
    WorkerPool pool(c.threads);
    const int parts = pool.partsFor(c.count, c.minPerPart);
    // The pool cuts larger chunks to kMaxChunk, so the expected boundaries must use the same cut.
    const size_t chunk = std::min(c.chunk, WorkerPool::kMaxChunk);
    for (int round = 0; round < 200; ++round) {
      std::vector<Ran> ran(c.count);
      std::vector<std::thread::id> partThread(static_cast<size_t>(parts));
      std::vector<int> calls(static_cast<size_t>(parts), 0);
      pool.parallelFor(
          c.count, c.minPerPart,
          [&](size_t begin, size_t end, int part) {
            // A failing ASSERT leaves only this call of the lambda; the items it skipped then show
            // up in the times check after the loop.
            ASSERT_LT(part, parts);
            if (parts > 1) {  // (one part runs inline as one call)
              ASSERT_EQ(begin % chunk, 0u);
              ASSERT_EQ(end, std::min(c.count, begin + chunk));
            }
            // The first call of a part records its thread and later calls compare with it. No lock
            // is needed while a part stays on one thread.
            if (calls[size_t(part)]++ == 0) partThread[size_t(part)] = std::this_thread::get_id();
            ASSERT_EQ(partThread[size_t(part)], std::this_thread::get_id());
            for (size_t i = begin; i < end; ++i) {
              ran[i].part = part;
              ++ran[i].times;
            }
          },
          c.chunk);
      for (size_t i = 0; i < c.count; ++i) ASSERT_EQ(ran[i].times, 1) << "round " << round << ", item " << i;
      if (parts == 1) {
        ASSERT_EQ(calls[0], 1);  // inline: one call over the whole range
      }
      // The workers may take every chunk before the caller gets one, so part 0 can have no calls
      // and no recorded thread.
      if (calls[0] > 0) {
        ASSERT_EQ(partThread[0], std::this_thread::get_id());
      }
    }
  }
}

// The parts do not depend on anything but the count, the least per part and the thread count.
TEST(WorkerPool, PartsAreContiguousAndNearlyEqual) {
  // Counts start at the number of parts, so no part is empty. For example, 7 items in 3 parts
  // gives sizes of 2 or 3.
  for (int parts = 1; parts <= 5; ++parts)
    for (size_t count = size_t(parts); count < 300; ++count) {
      size_t at = 0;
      for (int part = 0; part < parts; ++part) {
        const auto [begin, end] = WorkerPool::partRange(count, parts, part);
        ASSERT_EQ(begin, at);
        ASSERT_GE(end - begin, count / size_t(parts));
        ASSERT_LE(end - begin, count / size_t(parts) + 1);
        at = end;
      }
      ASSERT_EQ(at, count);
    }
}

// Many rounds in a row (a lost wake-up or a part answered twice would hang or miscount), with the
// parts' plain writes seen by the caller afterwards.
TEST(WorkerPool, ManyRoundsInARowEachSeeTheirWrites) {
  WorkerPool pool(4);
  std::vector<uint64_t> values(64, 0);
  for (int round = 1; round <= 5000; ++round) {
    // Runs from 5 to 64: at least one item for each of the 5 participants, and never past the 64
    // values.
    const size_t count = size_t(5 + round % 60);
    pool.parallelFor(count, 1, [&](size_t begin, size_t end, int) {
      for (size_t i = begin; i < end; ++i) values[i] += uint64_t(round);
    });
    if (round % 500 == 0) {
      uint64_t sum = std::accumulate(values.begin(), values.end(), uint64_t(0));
      uint64_t expected = 0;
      // Round r adds r to each of its 5 + r % 60 items, so round 1 contributes 6 * 1 and round 60
      // contributes 5 * 60.
      for (int r = 1; r <= round; ++r) expected += uint64_t(5 + r % 60) * uint64_t(r);
      ASSERT_EQ(sum, expected) << round;
    }
  }
}

TEST(WorkerPool, AParallelForAskedInsideABodyRunsInlineAsOnePart) {
  WorkerPool pool(3);
  std::vector<int> innerParts(40, -1);
  std::vector<int> innerCounts(4, 0);
  // Four items over 3 workers and the caller give each outer part exactly one index, which is why
  // each innerCounts entry must end at 1.
  pool.parallelFor(4, 1, [&](size_t begin, size_t end, int part) {
    for (size_t i = begin; i < end; ++i)
      pool.parallelFor(10, 1, [&](size_t b, size_t e, int inner) {
        EXPECT_EQ(b, 0u);
        EXPECT_EQ(e, 10u);
        // The inner part is 0 even on a worker thread; the slots i * 10 + k of different outer
        // items do not overlap.
        for (size_t k = b; k < e; ++k) innerParts[i * 10 + k] = inner;
        ++innerCounts[size_t(part)];
      });
  });
  for (int p : innerParts) EXPECT_EQ(p, 0);
  for (int n : innerCounts) EXPECT_EQ(n, 1);
}

TEST(WorkerPool, AnEmptyRangeRunsNothing) {
  WorkerPool pool(2);
  int calls = 0;
  pool.parallelFor(0, 1, [&](size_t, size_t, int) { ++calls; });
  EXPECT_EQ(calls, 0);
}

TEST(WorkerPool, IsTheWorldsServiceWhileItLives) {
  World world;
  {
    // This constructor attaches the pool to the world and its destructor detaches it, so the world
    // is declared outside the block to outlive it.
    WorkerPool pool(world, 2);
    EXPECT_EQ(world.service<WorkerPool>(), &pool);
    EXPECT_EQ(pool.participants(), 3);
  }
  EXPECT_EQ(world.service<WorkerPool>(), nullptr);
}

TEST(WorkerPool, TheDefaultCountIsTheEnvironmentsWhenItIsAWholeNumberInRange) {
  const char* before = std::getenv("HW_WORKER_THREADS");
  // Copied because later setenv and unsetenv calls may invalidate the pointer from getenv; after
  // this, before serves only as a was-it-set flag.
  const std::string kept = before ? before : "";
  ::unsetenv("HW_WORKER_THREADS");
  const int fromHardware = WorkerPool::defaultThreadCount();
  EXPECT_GE(fromHardware, 0);
  EXPECT_LE(fromHardware, WorkerPool::kDefaultMaxThreads);
  // hardware_concurrency may return 0, and the inner max lifts the resulting -1 to 0.
  EXPECT_EQ(fromHardware, std::min<int>(WorkerPool::kDefaultMaxThreads,
                                         std::max<int>(int(std::thread::hardware_concurrency()) - 1, 0)));
  // An out-of-range number such as 17 falls back to the hardware count and is not cut to 16.
  const std::pair<const char*, int> cases[] = {{"0", 0}, {"3", 3}, {"16", 16}, {"17", fromHardware},
                                               {"-1", fromHardware}, {"two", fromHardware}, {"2x", fromHardware},
                                               {"", fromHardware}};
  for (const auto& [text, expected] : cases) {
    ::setenv("HW_WORKER_THREADS", text, 1);
    // EXPECT rather than ASSERT, so a failing case still reaches the code that restores the
    // variable for the rest of the process.
    EXPECT_EQ(WorkerPool::defaultThreadCount(), expected) << '"' << text << '"';
  }
  if (before)
    ::setenv("HW_WORKER_THREADS", kept.c_str(), 1);
  else
    ::unsetenv("HW_WORKER_THREADS");
}

// Unlike the environment's value, a count passed to the constructor is clamped: -3 becomes 0 and
// 40 becomes kMaxThreads.
TEST(WorkerPool, AskedCountsAreCutToTheRange) {
  EXPECT_EQ(WorkerPool(-3).threadCount(), 0);
  EXPECT_EQ(WorkerPool(40).threadCount(), WorkerPool::kMaxThreads);
}

}  // namespace
}  // namespace engine
