/*
 * Exercises the Extensions helpers on plain containers, vectors and small engine worlds. Where a
 * result depends on random draws, a test either seeds the shared generator or asserts only what
 * holds for any draw. Tests that need objects build their own engine::World, so what can carry
 * over between them is process-wide: the shared generator, the type registry and the static slot
 * of Single. Single tries to claim that slot from its creation hook, and Handler counts the events
 * delivered to it.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/core/random.h"
#include "engine/core/type_registry.h"
#include "engine/ui/rect_transform.h"
#include "game/foundation/Extensions.h"
#include "tests/support/game_world.h"

namespace hw {
namespace {

// The claim is made inside the creation hook and its answer stored, so a test can read the outcome
// as soon as addComponent returns, for a refused component too.
struct Single : engine::Component {
  static engine::Handle<Single> slot;
  bool claimed = false;
  void onCreated() override { claimed = Extensions::TrySet_SingletonInstance(this, slot); }
};
engine::Handle<Single> Single::slot;

TEST(Extensions, SingletonGuardClaimsEmptySlotRefusesDuplicateAndAcceptsAfterHolderDies) {
  engine::World world;
  // The slot is static and outlives this world, so it is emptied at both ends of the test; a
  // leftover holder would make the first claim depend on what ran before.
  Single::slot.reset();
  auto* go = world.createObject("a");
  Single* first = go->addComponent<Single>();
  EXPECT_TRUE(first->claimed);
  Single* second = world.createObject("b")->addComponent<Single>();
  EXPECT_FALSE(second->claimed);
  EXPECT_FALSE(second->alive());
  // Refusal costs the duplicate only its component: the object that carried it stays alive.
  EXPECT_TRUE(second->gameObject().alive());
  EXPECT_EQ(Single::slot.get(), first);
  // Nothing clears the slot here, so the third claim succeeds only because a destroyed holder
  // counts as an empty slot.
  world.destroy(first);
  Single* third = world.createObject("c")->addComponent<Single>();
  EXPECT_TRUE(third->claimed);
  Single::slot.reset();
}

TEST(Extensions, RandomAndPopRandomDrawFromAllButTheLast) {
  engine::Random::shared().seed(7);
  std::vector<int> one{42};
  // With a single element there is no earlier one to draw, so the last is taken after all; a list
  // that is already empty gives an empty optional.
  EXPECT_EQ(Extensions::PopRandom(one), 42);
  EXPECT_TRUE(one.empty());
  EXPECT_FALSE(Extensions::PopRandom(one).has_value());
  EXPECT_FALSE(Extensions::Random(one).has_value());
  for (int i = 0; i < 50; ++i) {
    std::vector<int> two{1, 2};
    // For two elements the only index that can be drawn is 0, so 1 comes out and 2 stays. The
    // fifty rounds matter: a draw that included the last element would pass one round by luck but
    // hardly all of them.
    EXPECT_EQ(Extensions::PopRandom(two), 1);
    EXPECT_EQ(two, std::vector<int>{2});
    std::vector<int> three{1, 2, 3};
    EXPECT_NE(Extensions::Random(three), 3);
  }
}

TEST(Extensions, ShuffleKeepsTheElementsAndLeavesShortListsAlone) {
  std::vector<int> empty, one{5}, many{1, 2, 3, 4, 5, 6};
  Extensions::Shuffle(empty);
  Extensions::Shuffle(one);
  EXPECT_TRUE(empty.empty());
  EXPECT_EQ(one, std::vector<int>{5});
  Extensions::Shuffle(many);
  // The shuffled order is not known here, so sorting first reduces the check to no element being
  // lost or doubled.
  std::sort(many.begin(), many.end());
  EXPECT_EQ(many, (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

TEST(Extensions, ShuffleSwapsEachPositionFromTheEndWithADrawnEarlierOne) {
  // The draws a generator seeded alike gives, applied in the stated order: for n from the count
  // down to 2, swap the element at a draw from 0..n-1 with the one at n - 1.
  engine::Random draws(99);
  std::vector<int> expected{10, 11, 12, 13, 14, 15, 16, 17};
  for (size_t n = expected.size(); n > 1; --n) {
    // With n = 8 the draw is an index from 0 to 7, swapped with index 7; with n = 2 it is 0 or 1,
    // swapped with index 1. A draw equal to n - 1 leaves the element in place.
    size_t k = static_cast<size_t>(draws.range(0, static_cast<int>(n)));
    std::swap(expected[k], expected[n - 1]);
  }
  // If this seed left the list in order, a Shuffle that did nothing would pass the final
  // comparison.
  ASSERT_NE(expected, (std::vector<int>{10, 11, 12, 13, 14, 15, 16, 17}));  // the seed moves something
  // The equality needs the same seed on both sides and exactly one draw per position inside
  // Shuffle: an extra or missing draw would shift all later ones.
  engine::Random::shared().seed(99);
  std::vector<int> list{10, 11, 12, 13, 14, 15, 16, 17};
  Extensions::Shuffle(list);
  EXPECT_EQ(list, expected);
}

TEST(Extensions, InsertNewOrMathAddSums) {
  std::map<std::string, float> m;
  Extensions::InsertNew_or_MathAdd(m, std::string("k"), 2.0f);
  // The key exists by now, so 3 is added to the stored 2 instead of replacing it.
  Extensions::InsertNew_or_MathAdd(m, std::string("k"), 3.0f);
  EXPECT_FLOAT_EQ(m["k"], 5.0f);
}

TEST(Extensions, SmallRoutines) {
  // Zero counts as positive, so the result never holds a 0 for it.
  EXPECT_EQ(Extensions::Signs({0, -2}), glm::vec2(1, -1));
  EXPECT_EQ(Extensions::CountLines("a\nb"), 2);
  // A trailing newline ends its line without opening another, so this is 1 while "a\nb" is 2.
  EXPECT_EQ(Extensions::CountLines("a\n"), 1);
  EXPECT_EQ(Extensions::CountLines(""), 0);
  EXPECT_TRUE(Extensions::veryClose(glm::vec3(1, 2, 3), glm::vec3(1.05f, 2, 3), 0.1f));
  EXPECT_FALSE(Extensions::veryClose(glm::vec3(1, 2, 3), glm::vec3(1.2f, 2, 3), 0.1f));
  // Looking along +z with +y up, +x is on the right and gives 1, -x gives -1, and the forward
  // direction itself gives 0.
  EXPECT_EQ(Extensions::isAnother_onRight({0, 0, 1}, {1, 0, 0}, {0, 1, 0}), 1);
  EXPECT_EQ(Extensions::isAnother_onRight({0, 0, 1}, {-1, 0, 0}, {0, 1, 0}), -1);
  EXPECT_EQ(Extensions::isAnother_onRight({0, 0, 1}, {0, 0, 1}, {0, 1, 0}), 0);
  EXPECT_FLOAT_EQ(Extensions::difference({2, 5}), 3);
}

TEST(Extensions, SinerpReachesTheTargetOnceTheDurationHasPassed) {
  engine::Clock clock;
  // Both deltas are equal, so the result is the same whichever of them the flag selects.
  clock.deltaTime = clock.unscaledDeltaTime = 0.1f;
  float t = 1.5f;
  glm::vec3 v = Extensions::Sinerp(glm::vec3(0), glm::vec3(10), t, 1.0f, true, clock);
  EXPECT_EQ(v, glm::vec3(10));
  // The time 1.5 is cut to the duration 1.0 before the step of 0.1 is added; without the cut it
  // would be 1.6.
  EXPECT_FLOAT_EQ(t, 1.1f);
  float t0 = 0;
  glm::vec3 first = Extensions::Sinerp(glm::vec3(0), glm::vec3(10), t0, 1.0f, true, clock);
  EXPECT_EQ(first, glm::vec3(0));  // the factor comes from the time before it advanced
  EXPECT_FLOAT_EQ(t0, 0.1f);
}

struct Handler : engine::Component {
  int events = 0;
};

TEST(Extensions, TellEventToSameParentWalksAncestorsSkippingThoseWithout) {
  engine::World world;
  auto* root = world.createObject("root");
  auto* mid = world.createObject("mid", root);
  auto* leaf = world.createObject("leaf", mid);
  auto* rootH = root->addComponent<Handler>();
  auto* leafH = leaf->addComponent<Handler>();
  std::function<void(Handler*)> bump = [](Handler* h) { ++h->events; };
  // The object mid has no Handler and is passed over, so the search has to go on up to root.
  Extensions::TellEvent_toSame_uiParent<Handler>(leafH, bump);
  EXPECT_EQ(rootH->events, 1);
  EXPECT_EQ(leafH->events, 0);  // never the behaviour's own object
}

struct SpecialHandler : Handler {};
struct MoreSpecialHandler : SpecialHandler {};

TEST(Extensions, TellEventMatchesTheCallersRunTimeClassNotTheClassItWasSeenAs) {
  auto& types = engine::TypeRegistry::instance();
  types.add<Handler>("TellEventTest_Handler", "Tests");
  // The base class is named at registration, which is what lets a run-time class be matched
  // against its ancestors and descendants.
  types.add<SpecialHandler, Handler>("TellEventTest_SpecialHandler", "Tests");
  types.add<MoreSpecialHandler, SpecialHandler>("TellEventTest_MoreSpecialHandler", "Tests");
  engine::World world;
  auto* root = world.createObject("root");
  auto* mid = world.createObject("mid", root);
  auto* low = world.createObject("low", mid);
  auto* leaf = world.createObject("leaf", low);
  auto* rootPlain = root->addComponent<Handler>();
  auto* midMore = mid->addComponent<MoreSpecialHandler>();
  auto* lowPlain = low->addComponent<Handler>();
  auto* lowSpecial = low->addComponent<SpecialHandler>();  // after a plain one on the same object
  // The caller is held as a Handler but is a SpecialHandler. Matching by the static type would
  // also reach the plain handlers on low and root, which must stay at 0.
  const Handler* caller = leaf->addComponent<SpecialHandler>();
  std::function<void(Handler*)> bump = [](Handler* h) { ++h->events; };
  Extensions::TellEvent_toSame_uiParent<Handler>(caller, bump);
  EXPECT_EQ(rootPlain->events, 0);
  EXPECT_EQ(lowPlain->events, 0);
  EXPECT_EQ(lowSpecial->events, 1);
  EXPECT_EQ(midMore->events, 1);  // a registered subclass of the caller's class
}

TEST(Extensions, TransformBoundsOfARotatedBox) {
  engine::World world;
  auto* go = world.createObject("box");
  go->transform().setPosition({1, 0, 0});
  go->transform().setRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
  // A quarter turn about y exchanges the x and z axes, so extents (2, 1, 0.5) become (0.5, 1, 2).
  // The local center is zero, which leaves the position as the new center.
  Bounds b = Extensions::TransformBounds(go->transform(), Bounds{{0, 0, 0}, {2, 1, 0.5f}});
  EXPECT_NEAR(b.center.x, 1, 1e-5);
  EXPECT_NEAR(b.extents.x, 0.5f, 1e-5);
  EXPECT_NEAR(b.extents.z, 2.0f, 1e-5);
}

TEST(Extensions, MatchOtherCopiesPlacementSizeAndFinallyThePivot) {
  engine::World world;
  auto* a = world.createObject("a")->addComponent<engine::ui::RectTransform>();
  auto* b = world.createObject("b")->addComponent<engine::ui::RectTransform>();
  b->setSizeDelta({120, 40});
  b->setPivot({0, 1});
  b->transform().setPosition({30, 50, 0});
  b->transform().setLocalScale({2, 2, 1});
  Extensions::MatchOther(*a, *b);
  // The scale of 2 is copied separately and does not enter the rectangle's size, which stays 120
  // by 40.
  EXPECT_EQ(a->rect().size(), glm::vec2(120, 40));
  EXPECT_EQ(a->pivot(), glm::vec2(0, 1));
  EXPECT_EQ(a->transform().localScale(), glm::vec3(2, 2, 1));
  // The position is read after the pivot has changed too, so taking over the pivot must not shift
  // the rectangle.
  EXPECT_EQ(a->transform().position(), glm::vec3(30, 50, 0));
}

TEST(Extensions, RespecifyUIPosGivesTheOverlayPointInTheRectanglesFrame) {
  engine::World world;
  auto* r = world.createObject("r")->addComponent<engine::ui::RectTransform>();
  r->setSizeDelta({100, 100});
  r->transform().setPosition({200, 100, 0});
  // The rectangle stands at (200, 100) without rotation or scale, so the point (210, 95) lies at
  // (10, -5) from it.
  glm::vec2 local = Extensions::RespecifyUIPos_relRectTransform({210, 95, 0}, *r);
  EXPECT_NEAR(local.x, 10, 1e-4);
  EXPECT_NEAR(local.y, -5, 1e-4);
}

}  // namespace
}  // namespace hw
