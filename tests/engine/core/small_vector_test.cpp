#include "engine/core/small_vector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <span>
#include <utility>
#include <vector>

namespace engine {
namespace {

std::vector<int> contents(const SmallVector<int, 3>& v) { return {v.begin(), v.end()}; }

TEST(SmallVector, KeepsItsFirstValuesInsideAndSpillsPastTheInPlaceCapacityInOrder) {
  SmallVector<int, 3> v;
  EXPECT_TRUE(v.empty());
  EXPECT_TRUE(v.inPlace());
  for (int i = 1; i <= 3; ++i) v.push_back(i);
  EXPECT_TRUE(v.inPlace());
  EXPECT_EQ(v.capacity(), 3u);
  v.push_back(4);
  EXPECT_FALSE(v.inPlace());
  EXPECT_GE(v.capacity(), 4u);
  for (int i = 5; i <= 40; ++i) v.push_back(i);
  std::vector<int> expected(40);
  std::iota(expected.begin(), expected.end(), 1);
  EXPECT_EQ(contents(v), expected);
  v.clear();
  EXPECT_TRUE(v.empty());
  EXPECT_FALSE(v.inPlace()) << "cleared storage is kept for the next values";
}

TEST(SmallVector, PushingAnElementOfItselfWhileItGrowsCopiesTheValueFirst) {
  SmallVector<int, 2> v{7, 8};
  v.push_back(v[0]);  // the in-place storage moves to the heap during this call
  v.push_back(v[2]);
  EXPECT_EQ((std::vector<int>{v.begin(), v.end()}), (std::vector<int>{7, 8, 7, 7}));
}

TEST(SmallVector, EraseAndInsertKeepTheOtherValuesInOrder) {
  struct Case {
    std::vector<int> start;
    int eraseAt, eraseCount;
    int insertAt, insertValue;
    std::vector<int> expected;
  };
  const Case cases[] = {
      {{1, 2, 3}, 0, 1, 0, 9, {9, 2, 3}},              // in place, front
      {{1, 2, 3}, 2, 1, 2, 9, {1, 2, 9}},              // in place, back
      {{1, 2, 3, 4, 5}, 1, 3, 1, 9, {1, 9, 5}},        // on the heap, a range
      {{1, 2, 3}, 1, 0, 3, 9, {1, 2, 3, 9}},           // inserting at the end of a full list grows it
      {{}, 0, 0, 0, 9, {9}},                           // into an empty list
  };
  for (const Case& c : cases) {
    SmallVector<int, 3> v;
    v.assign(c.start.begin(), c.start.end());
    auto* next = v.erase(v.begin() + c.eraseAt, v.begin() + c.eraseAt + c.eraseCount);
    EXPECT_EQ(next, v.begin() + c.eraseAt);
    auto* at = v.insert(v.begin() + c.insertAt, c.insertValue);
    EXPECT_EQ(*at, c.insertValue);
    EXPECT_EQ(contents(v), c.expected);
  }
}

TEST(SmallVector, CopiesAreIndependentAndMovesTakeHeapStorageWithoutCopying) {
  SmallVector<std::uint64_t, 2> small{1, 2};
  SmallVector<std::uint64_t, 2> big{1, 2, 3, 4};
  const std::uint64_t* bigStorage = big.data();

  SmallVector<std::uint64_t, 2> copy = big;
  copy[0] = 100;
  EXPECT_EQ(big[0], 1u);
  EXPECT_NE(copy.data(), big.data());

  SmallVector<std::uint64_t, 2> movedBig = std::move(big);
  EXPECT_EQ(movedBig.data(), bigStorage) << "heap storage changes hands";
  EXPECT_TRUE(big.empty());   // NOLINT: a moved-from list is empty and usable
  EXPECT_TRUE(big.inPlace());  // NOLINT
  big.push_back(5);            // NOLINT
  EXPECT_EQ(big.size(), 1u);   // NOLINT

  SmallVector<std::uint64_t, 2> movedSmall;
  movedSmall = std::move(small);
  EXPECT_TRUE(movedSmall.inPlace());
  EXPECT_EQ(movedSmall, (SmallVector<std::uint64_t, 2>{1, 2}));

  copy = movedSmall;  // a heap list assigned a short one keeps its storage
  EXPECT_EQ(copy, movedSmall);
  auto& same = copy;
  copy = same;  // self-assignment leaves it as it is
  EXPECT_EQ(copy.size(), 2u);
}

TEST(SmallVector, ResizeValueInitialisesNewElementsAndSpansSeeTheElements) {
  SmallVector<int, 4> v{5};
  v.resize(3);
  EXPECT_EQ((std::vector<int>{v.begin(), v.end()}), (std::vector<int>{5, 0, 0}));
  v.resize(6, 2);
  EXPECT_EQ((std::vector<int>{v.begin(), v.end()}), (std::vector<int>{5, 0, 0, 2, 2, 2}));
  v.resize(1);
  std::span<const int> view = static_cast<const SmallVector<int, 4>&>(v);
  ASSERT_EQ(view.size(), 1u);
  EXPECT_EQ(view[0], 5);
  v.pop_back();
  EXPECT_TRUE(v.empty());
}

// Heap storage through a blocks source that records each block with the size it was taken with.
struct RecordedBlocks {
  static inline std::vector<std::pair<void*, std::size_t>> live;
  static inline int wrongReturns = 0;
  static void* allocate(std::size_t bytes) {
    void* block = ::operator new(bytes);
    live.emplace_back(block, bytes);
    return block;
  }
  static void deallocate(void* block, std::size_t bytes) noexcept {
    auto it = std::find(live.begin(), live.end(), std::pair<void*, std::size_t>(block, bytes));
    if (it == live.end()) {
      ++wrongReturns;  // an unknown block, or a size other than the one it was taken with
      return;
    }
    live.erase(it);
    engine::HeapBlocks::deallocate(block, bytes);
  }
};

TEST(SmallVector, HeapStorageGoesBackToItsBlocksSourceWithTheSizeItWasTakenWith) {
  using List = SmallVector<int, 2, RecordedBlocks>;
  RecordedBlocks::live.clear();
  RecordedBlocks::wrongReturns = 0;
  {
    List v;
    for (int i = 0; i < 3; ++i) v.push_back(i);
    ASSERT_EQ(RecordedBlocks::live.size(), 1u);
    for (int i = 3; i < 50; ++i) v.push_back(i);  // regrows give the smaller blocks back
    ASSERT_EQ(RecordedBlocks::live.size(), 1u);
    EXPECT_EQ(RecordedBlocks::live[0].second, v.capacity() * sizeof(int));
    List w = std::move(v);  // the block moves with the elements
    EXPECT_EQ(RecordedBlocks::live.size(), 1u);
    v.reserve(10);
    List copy = w;
    EXPECT_EQ(RecordedBlocks::live.size(), 3u);
    w = std::move(v);  // w's block goes back, v's moves in
    EXPECT_EQ(RecordedBlocks::live.size(), 2u);
    EXPECT_EQ(std::vector<int>(copy.begin(), copy.end()).back(), 49);
  }
  EXPECT_TRUE(RecordedBlocks::live.empty());
  EXPECT_EQ(RecordedBlocks::wrongReturns, 0);
}

}  // namespace
}  // namespace engine
