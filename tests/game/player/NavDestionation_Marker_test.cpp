#include "game/player/NavDestionation_Marker.h"

#include <gtest/gtest.h>

#include "tests/support/game_world.h"

namespace hw::test {
namespace {

class MarkerTest : public ::testing::Test {
 protected:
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
  std::vector<engine::Handle<engine::GameObject>> made;
  for (int i = 0; i < 5; ++i) {
    made.emplace_back(marker());
    w.run(2);
  }
  EXPECT_EQ(NavDestionation_Marker::liveCount(), 4);
  EXPECT_FALSE(made[0].get()) << "the oldest is gone";
  for (int i = 1; i < 5; ++i) EXPECT_TRUE(made[i].get());
  EXPECT_EQ(NavDestionation_Marker::instances().front(), made[1]);
}

TEST_F(MarkerTest, EachLivesTwoSecondsOfUnscaledTimeAlsoWhilePaused) {
  engine::Handle<engine::GameObject> m(marker());
  w.run(2);
  Core::PauseGame(true);
  w.run(110);  // 1.83 s of unscaled time
  EXPECT_TRUE(m.get());
  w.run(15);
  EXPECT_FALSE(m.get());
  EXPECT_EQ(NavDestionation_Marker::instances().size(), 0u);
  Core::PauseGame(false);
}

TEST_F(MarkerTest, AMarkerDestroyedElsewhereLeavesTheList) {
  engine::Handle<engine::GameObject> m(marker());
  w.run(2);
  w.world.destroy(m.get());
  w.run();
  EXPECT_EQ(NavDestionation_Marker::instances().size(), 0u);
}

}  // namespace
}  // namespace hw::test
