/*
 * Steps a simulated world frame by frame to check how many navigation markers may live, how long
 * each lasts and where it goes when it ends. Markers built by hand are destroyed at the end of
 * their life, while markers placed from a template are parked in a pool and handed out again. The
 * live list and the pool are class-wide, so the fixture clears them around each test. The later
 * tests drive both ends of that cycle: the limit that pushes old markers out, and the reserved
 * room that neither container may outgrow.
 */
#include "game/player/NavDestionation_Marker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "engine/content/object_tree.h"
#include "engine/core/transform.h"
#include "game/player/register_player.h"
#include "tests/support/game_world.h"

namespace hw::test {
namespace {

class MarkerTest : public ::testing::Test {
 protected:
  // Class-wide state outlives a test in the same process, so it is cleared on both sides. The
  // world is a member, so it already exists when this body runs and still exists when the
  // destructor's body runs.
  MarkerTest() { NavDestionation_Marker::ResetClassWide_forTests(); }
  ~MarkerTest() override { NavDestionation_Marker::ResetClassWide_forTests(); }
  engine::GameObject* marker() {
    engine::GameObject* go = w.world.createObject("marker");
    go->addComponent<NavDestionation_Marker>();
    return go;
  }
  GameWorld w;
};

TEST_F(MarkerTest, AFifthMarkerDestroysTheOldest) {
  // Handles rather than raw pointers, because the first object is expected to be gone by the time
  // it is checked; a handle then yields null.
  std::vector<engine::Handle<engine::GameObject>> made;
  for (int i = 0; i < 5; ++i) {
    made.emplace_back(marker());
    // Two frames let each marker join the list before the next one is made, so the order of age is
    // the order of creation.
    w.run(2);
  }
  EXPECT_EQ(NavDestionation_Marker::liveCount(), 4);
  EXPECT_FALSE(made[0].get()) << "the oldest is gone";
  for (int i = 1; i < 5; ++i) EXPECT_TRUE(made[i].get());
  // The list runs from oldest to newest: once made[0] is dropped, made[1] moves to the front.
  EXPECT_EQ(NavDestionation_Marker::instances().front(), made[1]);
}

TEST_F(MarkerTest, EachLivesTwoSecondsOfUnscaledTimeAlsoWhilePaused) {
  engine::Handle<engine::GameObject> m(marker());
  w.run(2);
  Core::PauseGame(true);
  w.run(110);  // 1.83 s of unscaled time
  EXPECT_TRUE(m.get());
  // With the two frames before the pause, 112 frames (1.87 s) had passed at the check above; these
  // 15 bring it to 127 (2.12 s), just past the limit of 2 s.
  w.run(15);
  EXPECT_FALSE(m.get());
  EXPECT_EQ(NavDestionation_Marker::instances().size(), 0u);
  Core::PauseGame(false);
}

TEST_F(MarkerTest, AMarkerDestroyedElsewhereLeavesTheList) {
  engine::Handle<engine::GameObject> m(marker());
  w.run(2);
  // Destroys the object well before its two seconds are over, so the list has to drop an entry
  // that neither age nor the limit removed.
  w.world.destroy(m.get());
  w.run();
  EXPECT_EQ(NavDestionation_Marker::instances().size(), 0u);
}

}  // namespace
}  // namespace hw::test

namespace hw::test {
namespace {

/// Markers placed from a template: pooled.
class PooledMarkerTest : public MarkerTest {
 protected:
  PooledMarkerTest() {
    // The template names its component by a text type name, so the player types are registered
    // before the text is parsed.
    registerPlayerTypes();
    engine::content::ContentReport report;
    tpl = engine::content::Template::fromText(
        "pooled marker",
        R"({"format": "hearthward.template", "version": 1, "root": {"name": "pooled marker",
            "components": [{"type": "NavDestionation_Marker"}]}})",
        report);
    // gtest's ASSERT macros return from the function, which a constructor does not allow; hence an
    // EXPECT that prints the first issue.
    EXPECT_TRUE(tpl) << (report.issues.empty() ? "" : report.issues[0].line());
  }
  NavDestionation_Marker* place(glm::vec3 at = {1, 0, 2}) {
    return NavDestionation_Marker::Place(w.world, *tpl, at);
  }
  std::unique_ptr<engine::content::Template> tpl;
};

TEST_F(PooledMarkerTest, ARetiredMarkerIsParkedOutOfSightAndTheNextPlaceTakesItAgain) {
  NavDestionation_Marker* first = place();
  ASSERT_NE(first, nullptr);
  w.run(2);
  EXPECT_EQ(NavDestionation_Marker::liveCount(), 1);
  w.run(125);  // past 2 s
  EXPECT_TRUE(first->isRetired());
  EXPECT_EQ(first->transform().position(), NavDestionation_Marker::kParked) << "parked out of sight, not destroyed";
  // A retired marker moves from the list to the pool, so it is counted in one of them and not in
  // both.
  EXPECT_EQ(NavDestionation_Marker::instances().size(), 0u);
  EXPECT_EQ(NavDestionation_Marker::pooledCount(), 1);

  // A position other than the default one, so the check below shows that the reused object was
  // moved as well as woken.
  NavDestionation_Marker* again = place({5, 0, -3});
  EXPECT_EQ(again, first) << "the same object";
  EXPECT_FALSE(again->isRetired());
  EXPECT_EQ(again->transform().position(), glm::vec3(5, 0, -3));
  EXPECT_EQ(NavDestionation_Marker::pooledCount(), 0);
  w.run(2);
  EXPECT_EQ(NavDestionation_Marker::liveCount(), 1) << "it joined the list again";
  // Two frames have run since the placement, and the half frame on top absorbs rounding. A birth
  // time kept from the first life would be more than two seconds off.
  EXPECT_NEAR(again->bournTime(), w.world.clock().unscaledTime, 2.5 / 60) << "its two seconds start anew";
}

TEST_F(PooledMarkerTest, TheSendsOfAHeldFingerCycleThroughFiveObjectsAtMost) {
  std::vector<NavDestionation_Marker*> seen;
  // Forty sends take 240 frames. A marker would need 120 frames, or 20 sends, to die of age, so
  // here it is the limit of four that retires them.
  for (int send = 0; send < 40; ++send) {  // a send every 6 frames (0.1 s)
    NavDestionation_Marker* m = place();
    ASSERT_NE(m, nullptr);
    if (std::find(seen.begin(), seen.end(), m) == seen.end()) seen.push_back(m);
    w.run(6);
    EXPECT_LE(NavDestionation_Marker::liveCount(), NavDestionation_Marker::_maxNumMarkers);
  }
  // Four in the list and the one just retired by the newest: every later send reuses one of them.
  EXPECT_LE(seen.size(), 5u);
}

// The knight's and the villagers' markers share the list and push each other out: the pool and
// the list stay within the class-wide room the placer reserves, so neither grows during play.
TEST_F(PooledMarkerTest, TwoKindsPushingEachOtherOutStayWithinTheReservedRoom) {
  engine::content::ContentReport report;
  // The same component under another template, so both kinds meet in one class-wide list and pool.
  auto other = engine::content::Template::fromText(
      "other marker",
      R"({"format": "hearthward.template", "version": 1, "root": {"name": "other marker",
          "components": [{"type": "NavDestionation_Marker"}]}})",
      report);
  ASSERT_TRUE(other);
  // Reserving comes before the two capacities are read, as they are the baseline for the checks at
  // the end.
  NavDestionation_Marker::reserveClassWide();
  const size_t room = NavDestionation_Marker::retiredRoom();
  const size_t listRoom = NavDestionation_Marker::instances().capacity();
  ASSERT_GE(room, NavDestionation_Marker::kClassWideRoom);
  ASSERT_GE(listRoom, NavDestionation_Marker::kClassWideRoom);
  // Bursts of one kind, then the other, with sends a frame or a few apart.
  const int bursts[] = {5, 3, 6, 1, 4, 4, 7, 2, 9, 9};
  // Even bursts place the first kind and odd bursts the other, 50 placements in all, with gaps
  // cycling through 1, 4 and 7 frames.
  for (int b = 0; b < 10; ++b)
    for (int k = 0; k < bursts[b]; ++k) {
      ASSERT_NE(NavDestionation_Marker::Place(w.world, b % 2 ? *other : *tpl, {1.0f * k, 0, 2}), nullptr);
      w.run(1 + (k % 3) * 3);
      EXPECT_LE(NavDestionation_Marker::pooledCount(), static_cast<int32_t>(NavDestionation_Marker::kClassWideRoom));
      EXPECT_LE(NavDestionation_Marker::liveCount(), NavDestionation_Marker::_maxNumMarkers);
    }
  // Capacity changes when a container reallocates, so unchanged values show that no burst made
  // either one grow.
  EXPECT_EQ(NavDestionation_Marker::retiredRoom(), room);
  EXPECT_EQ(NavDestionation_Marker::instances().capacity(), listRoom);
}

TEST_F(PooledMarkerTest, APooledMarkerDestroyedElsewhereLeavesThePool) {
  NavDestionation_Marker* m = place();
  // 130 frames are 2.17 s, so the marker has already retired and it is the pool, not the list,
  // that must forget it.
  w.run(130);
  ASSERT_EQ(NavDestionation_Marker::pooledCount(), 1);
  w.world.destroy(&m->gameObject());
  w.run();
  EXPECT_EQ(NavDestionation_Marker::pooledCount(), 0);
  // Checks for non-null and does not compare with m, which now points to a destroyed object whose
  // address may be used again.
  EXPECT_NE(place(), nullptr) << "a new one is made";
}

}  // namespace
}  // namespace hw::test
