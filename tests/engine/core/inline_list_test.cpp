/*
 * Checks InlineList with an inside room of two elements, using strings for content and shared
 * pointers for lifetime. The string tests push, resize, assign, copy and move lists around that
 * limit and compare the result with a plain vector through namesOf. The last test keeps only weak
 * pointers, so it can see whether a dropped element was really released.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/inline_list.h"

namespace engine {
namespace {

using Names = InlineList<std::string, 2>;

std::vector<std::string> namesOf(const Names& l) { return {l.begin(), l.end()}; }
// The names are longer than the buffer common std::string implementations keep inside, so each
// element owns heap memory that a wrong copy or move would disturb.
std::vector<std::string> numbered(size_t n, const char* stem) {
  std::vector<std::string> out;
  for (size_t i = 0; i < n; ++i) out.push_back(std::string(stem) + " number " + std::to_string(i) + " of a long list");
  return out;
}

TEST(InlineList, ShortListsStayInsideAndLongerOnesMoveOutKeepingEveryElement) {
  Names l;
  EXPECT_TRUE(l.empty());
  EXPECT_EQ(l.capacity(), 2u);
  const std::vector<std::string> want = numbered(5, "a");
  for (size_t i = 0; i < want.size(); ++i) {
    l.push_back(want[i]);
    EXPECT_EQ(namesOf(l), std::vector<std::string>(want.begin(), want.begin() + static_cast<long>(i) + 1));
    // Both sides must agree: the capacity is 2 for the first two pushes and something else from
    // the third on.
    EXPECT_EQ(l.capacity() == 2u, i < 2) << i;
  }
  l.resize(1);
  EXPECT_EQ(namesOf(l), std::vector<std::string>{want[0]});
  l.resize(3);
  // The regrown elements are empty, not the old want[1] and want[2].
  EXPECT_EQ(namesOf(l), (std::vector<std::string>{want[0], "", ""}));
  l.clear();
  EXPECT_TRUE(l.empty());
  EXPECT_GE(l.capacity(), 5u);  // the heap room stays
}

TEST(InlineList, CopiesMovesAndAssignmentsAcrossSizesKeepTheElements) {
  for (size_t from = 0; from <= 4; ++from)
    for (size_t to = 0; to <= 4; ++to) {
      const std::vector<std::string> src = numbered(from, "src"), dst = numbered(to, "dst");
      Names source;
      source.assign(src.begin(), src.end());
      Names target;
      target.assign(dst.begin(), dst.end());
      target = source;
      EXPECT_EQ(namesOf(target), src) << from << " -> " << to;
      EXPECT_TRUE(target == source);

      Names moved;
      moved.assign(dst.begin(), dst.end());
      Names giver = source;
      moved = std::move(giver);
      EXPECT_EQ(namesOf(moved), src) << from << " -> " << to;
      EXPECT_TRUE(giver.empty());  // NOLINT(bugprone-use-after-move)
      // A moved-from list must still take new elements.
      giver.push_back("again");
      EXPECT_EQ(namesOf(giver), std::vector<std::string>{"again"});

      Names constructed(std::move(moved));
      EXPECT_EQ(namesOf(constructed), src);
      EXPECT_TRUE(moved.empty());  // NOLINT(bugprone-use-after-move)

      Names filled;
      filled.assign(dst.begin(), dst.end());
      filled.assign(from, "x");
      EXPECT_EQ(namesOf(filled), std::vector<std::string>(from, "x"));
    }
  Names self{"one", "two"};
  const Names& alias = self;
  self = alias;
  EXPECT_EQ(namesOf(self), (std::vector<std::string>{"one", "two"}));
  // Source and destination overlap here: "two" moves down into the slot that held "one".
  self.assign(self.begin() + 1, self.end());  // its own elements, while inline
  EXPECT_EQ(namesOf(self), std::vector<std::string>{"two"});
}

TEST(InlineList, DroppedElementsReleaseWhatTheyHold) {
  auto a = std::make_shared<int>(1), b = std::make_shared<int>(2), c = std::make_shared<int>(3);
  std::weak_ptr<int> wa = a, wb = b, wc = c;
  InlineList<std::shared_ptr<int>, 2> l;
  l.push_back(std::move(a));
  l.push_back(std::move(b));
  l.resize(1);
  // The list was the only owner of b, so shrinking must destroy the element at once and not merely
  // lower the size.
  EXPECT_TRUE(wb.expired());
  l.push_back(std::move(c));
  l.clear();
  EXPECT_TRUE(wa.expired());
  EXPECT_TRUE(wc.expired());
  auto d = std::make_shared<int>(4);
  std::weak_ptr<int> wd = d;
  // Three elements exceed the inside room. After d.reset() the list's copies are the only owners,
  // so wd stays alive only if the move carries them over, and expires once assign(0, nullptr)
  // drops them.
  l.assign(3, d);
  d.reset();
  InlineList<std::shared_ptr<int>, 2> other;
  other = std::move(l);
  EXPECT_FALSE(wd.expired());
  other.assign(0, nullptr);
  EXPECT_TRUE(wd.expired());
}

}  // namespace
}  // namespace engine
