// The villager sample played headless: three villagers arrive, take the three HUD slots, and walk
// into formation around the point the group is sent to.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "game/player/villagers/Villager.h"
#include "tests/apps/villager_sample_world.h"

namespace hw::test {
namespace {

float flat(glm::vec3 a, glm::vec3 b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }

TEST(VillagerSample, ThreeVillagersArriveAndFollowInFormation) {
  VillagerSampleWorld w;
  w.run(5);
  DefZone* group = DefZone::instance();
  ASSERT_NE(group, nullptr);
  ASSERT_EQ(group->numRegisteredVillagers(), 3);
  auto villagers = group->getCopy_ofRegisteredVillagers();
  ASSERT_EQ(villagers.size(), 3u);
  for (int i = 0; i < 3; ++i)
    EXPECT_NE(VillagerHudSlots_Panel::instance()->_villager_hud_data[static_cast<size_t>(i)]->GetVillager(), nullptr);
  std::vector<float> startDistance;
  for (Villager* v : villagers) startDistance.push_back(flat(v->transform().position(), demo::kVillagerDestination));

  w.run(demo::kVillagerCommandFrame + 300);  // 5 s of walking after the command
  const glm::vec3 P = w.sample->sentTo();
  ASSERT_LT(flat(P, demo::kVillagerDestination), 1.0f) << "sent to the field point";
  glm::vec3 mean(0);
  for (size_t i = 0; i < villagers.size(); ++i) {
    const glm::vec3 pos = villagers[i]->transform().position();
    // The mover stops within 0.2 m of its goal; 1 m is far beyond that and far below the 9 m walked.
    EXPECT_LT(flat(pos, group->getVillagerDestination(villagers[i])), 1.0f) << villagers[i]->gameObject().name();
    EXPECT_LT(flat(pos, P), 0.3f * startDistance[i]);
    mean += pos / 3.0f;
  }
  EXPECT_LT(flat(mean, P), 1.2f) << "the formation is centred on the point";
  ASSERT_NE(Villager_UI_ScreenMark::instance(), nullptr);
  EXPECT_TRUE(Villager_UI_ScreenMark::instance()->isShown());
}

}  // namespace
}  // namespace hw::test
