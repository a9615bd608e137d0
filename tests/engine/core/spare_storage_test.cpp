// Kept storage of emptied lists and strings: a request for room finds a fitting list among all
// kept ones, however many were given back after it.
#include "engine/core/spare_storage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {
namespace {

std::vector<int> withCapacity(size_t n) {
  std::vector<int> v;
  v.reserve(n);
  return v;
}

TEST(SpareStorage, ARequestForRoomFindsAFittingListGivenBackBeforeManySmallerOnes) {
  if (!HW_KEEP_SPARE_STORAGE) GTEST_SKIP() << "nothing is kept in this build";
  SpareStorage<std::vector<int>> spares;
  std::vector<int> big = withCapacity(100);
  const int* storage = big.data();
  spares.giveBack(std::move(big));
  for (int i = 0; i < 50; ++i) spares.giveBack(withCapacity(3));
  ASSERT_EQ(spares.size(), 51u);
  std::vector<int> got = spares.takeWithRoom(60);
  EXPECT_EQ(got.data(), storage);
  EXPECT_TRUE(got.empty());
  EXPECT_EQ(spares.size(), 50u);
  // None left with room for 60: a new, empty list, and the small ones stay kept.
  EXPECT_EQ(spares.takeWithRoom(60).capacity(), 0u);
  EXPECT_EQ(spares.size(), 50u);
}

TEST(SpareStorage, ARequestTakesAFittingListOfItsOwnClassElseOneOfTheLeastRoomyClassAbove) {
  if (!HW_KEEP_SPARE_STORAGE) GTEST_SKIP() << "nothing is kept in this build";
  struct Case {
    std::vector<size_t> kept;  // capacities given back, in order
    size_t wanted;
    size_t expected;  // capacity of the list taken (0: none fits)
  };
  const Case cases[] = {
      {{64, 16, 9}, 10, 16},     // 9 shares a class with 10 but is too small; 16 is the next class
      {{64, 12, 16}, 10, 12},    // 12 shares the class of 10 and fits
      {{8, 64, 32}, 8, 8},       // exactly the size asked for
      {{4, 5, 6, 7}, 8, 0},      // all below
      {{1000, 40}, 33, 40},      // within the class of 33
      {{1000, 40}, 41, 1000},    // past it
      {{2, 2, 2}, 1, 2},         // any list has room for one
  };
  for (const Case& c : cases) {
    SpareStorage<std::vector<int>> spares;
    for (size_t n : c.kept) spares.giveBack(withCapacity(n));
    std::vector<int> got = spares.takeWithRoom(c.wanted);
    EXPECT_EQ(got.capacity(), c.expected) << c.wanted;
    EXPECT_EQ(spares.size(), c.kept.size() - (c.expected ? 1 : 0)) << c.wanted;
  }
}

TEST(SpareStorage, TakeGivesTheRoomiestAndTheLastGivenBackOfAClassFirst) {
  if (!HW_KEEP_SPARE_STORAGE) GTEST_SKIP() << "nothing is kept in this build";
  SpareStorage<std::vector<int>> spares;
  std::vector<int> a = withCapacity(20), b = withCapacity(20), small = withCapacity(2);
  const int *first = a.data(), *second = b.data();
  spares.giveBack(std::move(a));
  spares.giveBack(std::move(small));
  spares.giveBack(std::move(b));
  EXPECT_EQ(spares.take().data(), second);
  EXPECT_EQ(spares.take().data(), first);
  EXPECT_EQ(spares.take().capacity(), 2u);
  EXPECT_EQ(spares.take().capacity(), 0u);
  EXPECT_EQ(spares.size(), 0u);
}

TEST(SpareStorage, KeepsUpToItsLimitAndNothingWithoutStorage) {
  if (!HW_KEEP_SPARE_STORAGE) GTEST_SKIP() << "nothing is kept in this build";
  SpareStorage<std::vector<int>, 3> spares;
  spares.giveBack(std::vector<int>());  // no storage of its own
  EXPECT_EQ(spares.size(), 0u);
  for (int i = 0; i < 5; ++i) spares.giveBack(withCapacity(4));
  EXPECT_EQ(spares.size(), 3u);
  // Slots given up are reused: taking and giving back many times keeps the count exact.
  for (int round = 0; round < 100; ++round) {
    std::vector<int> x = spares.takeWithRoom(4);
    ASSERT_GE(x.capacity(), 4u);
    x.push_back(round);
    spares.giveBack(std::move(x));
  }
  EXPECT_EQ(spares.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(spares.takeWithRoom(4).empty());
  EXPECT_EQ(spares.size(), 0u);
}

TEST(SpareStorage, StringsKeepTheirRoomBeyondTheShortStringBuffer) {
  if (!HW_KEEP_SPARE_STORAGE) GTEST_SKIP() << "nothing is kept in this build";
  SpareStorage<std::string> spares;
  spares.giveBack(std::string("short"));  // in the string itself: nothing to keep
  EXPECT_EQ(spares.size(), 0u);
  std::string longer(40, 'x');
  const char* storage = longer.data();
  spares.giveBack(std::move(longer));
  std::string got = spares.takeWithRoom(30);
  EXPECT_TRUE(got.empty());
  EXPECT_EQ(got.data(), storage);
}

}  // namespace
}  // namespace engine
