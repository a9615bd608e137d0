/*
 * Checks a copyable callable wrapper by what a caller can observe: call results, its truth value
 * and where the callable is stored. State kept outside the wrapped lambdas, a call counter and a
 * shared_ptr use count, shows what copies and moves do to the callable within.
 */
#include "engine/core/small_function.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

namespace engine {
namespace {

TEST(SmallFunction, ASmallCallableLivesInsideAndCopiesKeepTheirOwnState) {
  int calls = 0;
  SmallFunction<int(int)> counter = [&calls, n = 0](int step) mutable {
    ++calls;
    return n += step;
  };
  ASSERT_TRUE(counter);
  EXPECT_TRUE(counter.storedInline());
  EXPECT_EQ(counter(2), 2);
  SmallFunction<int(int)> copy = counter;
  EXPECT_EQ(copy(3), 5) << "the copy starts from the state at copying";
  EXPECT_EQ(counter(1), 3) << "the original is not changed by the copy's call";
  SmallFunction<int(int)> moved = std::move(counter);
  EXPECT_FALSE(counter);  // NOLINT: a moved-from function is empty
  EXPECT_EQ(moved(1), 4);
  // The counter is captured by reference, so counter, copy and moved all add to it, while each
  // holds its own n: two calls on counter, one on copy, one on moved.
  EXPECT_EQ(calls, 4);
}

TEST(SmallFunction, ALargeCallableGoesToTheHeapAndIsDestroyedExactlyOnce) {
  auto owned = std::make_shared<int>(7);
  std::array<double, 16> big{};
  big[15] = 1.5;
  {
    SmallFunction<double()> f = [owned, big] { return *owned + big[15]; };
    EXPECT_FALSE(f.storedInline());
    SmallFunction<double()> g = f;
    SmallFunction<double()> h;
    h = std::move(g);
    EXPECT_DOUBLE_EQ(f(), 8.5);
    EXPECT_DOUBLE_EQ(h(), 8.5);
    // The third reference is the local owned itself.
    EXPECT_EQ(owned.use_count(), 3) << "f and h each hold one copy; g holds none after the move";
    f = nullptr;
    EXPECT_EQ(owned.use_count(), 2);
  }
  EXPECT_EQ(owned.use_count(), 1);
}

TEST(SmallFunction, EmptySourcesMakeAnEmptyFunction) {
  std::function<void()> none;
  void (*nullFn)() = nullptr;
  // An empty std::function is still an object that could be wrapped, and calling it would throw,
  // so its emptiness has to carry over.
  EXPECT_FALSE(SmallFunction<void()>(none));
  EXPECT_FALSE(SmallFunction<void()>(nullFn));
  EXPECT_FALSE(SmallFunction<void()>(nullptr));
  EXPECT_FALSE(SmallFunction<void()>());
  std::function<int()> some = [] { return 4; };
  SmallFunction<int()> wrapped = some;
  EXPECT_EQ(wrapped(), 4);
}

TEST(SmallFunction, ReferenceArgumentsReachTheCallableUncopied) {
  SmallFunction<void(std::string&)> append = [](std::string& s) { s += "!"; };
  std::string text = "hi";
  append(text);
  EXPECT_EQ(text, "hi!");
  struct Text {
    std::string value;
    size_t length() const { return value.size(); }
  };
  SmallFunction<size_t(const Text&)> length = &Text::length;  // a member function, called through invoke
  // The text is "hi!" by now, hence three.
  EXPECT_EQ(length(Text{text}), 3u);
}

}  // namespace
}  // namespace engine
