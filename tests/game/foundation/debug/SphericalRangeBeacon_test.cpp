/*
 * Checks a one-shot beacon on a trigger volume: the first collider on its layer sets the triggered
 * flag and goes to the delegate, and later ones change nothing. Walkers are placed inside the
 * volume one at a time with a physics step after each, so every check belongs to one entry. The
 * last test needs no walker and measures the drawn debug lines instead.
 */
#include "game/foundation/debug/SphericalRangeBeacon.h"

#include <gtest/gtest.h>

#include "engine/render/debug_draw.h"
#include "game/foundation/debug/DebugGizmos.h"
#include "tests/game/foundation/debug/trigger_world.h"

namespace hw {
namespace {

struct Catcher : engine::Component {
  std::vector<engine::Object*> got;
  void take(engine::Object* o) { got.push_back(o); }
};

TEST(SphericalRangeBeacon, FiresOnceForTheFirstColliderOnItsLayer) {
  test::TriggerWorld w;
  auto* beacon = w.volume->addComponent<SphericalRangeBeacon>();
  beacon->triggeringLayer = "Monster";
  auto* catcher = w.world.createObject("Catcher")->addComponent<Catcher>();
  beacon->OnTriggerDelegate.add(engine::Delegate<void(engine::Object*)>(catcher, &Catcher::take));

  w.walker("Villager", "Villager", {1, 0, 0});
  w.step();
  EXPECT_FALSE(beacon->isTriggered()) << "another layer is ignored";
  engine::GameObject* first = w.walker("Orc", "Monster", {-1, 0, 0});
  w.step();
  EXPECT_TRUE(beacon->isTriggered());
  w.walker("Second orc", "Monster", {0, 0, 1});
  w.step();
  ASSERT_EQ(catcher->got.size(), 1u) << "later entries do nothing";
  EXPECT_EQ(catcher->got[0], first->getComponent<engine::physics::SphereCollider>());
}

TEST(SphericalRangeBeacon, AnEmptyLayerNameMeansAnyLayerAndAnEmptyDelegateIsFine) {
  test::TriggerWorld w;
  auto* beacon = w.volume->addComponent<SphericalRangeBeacon>();
  w.walker("Villager", "Villager", {1, 0, 0});
  w.step();
  EXPECT_TRUE(beacon->isTriggered());
}

TEST(SphericalRangeBeacon, DrawsItsSphereSlightlyLargerThanTheCollider) {
  test::TriggerWorld w;
  w.volume->transform().setPosition({1, 2, 3});
  w.volume->transform().setRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
  // The quarter turn about y takes the local centre (0, 0, 1) to (1, 0, 0); adding the position
  // (1, 2, 3) gives the world centre (2, 2, 3).
  w.volume->getComponent<engine::physics::SphereCollider>()->center = {0, 0, 1};
  w.volume->addComponent<SphericalRangeBeacon>();
  engine::DebugDraw draw;
  draw.enabled = true;
  DrawDebugGizmos(w.world, draw);
  ASSERT_FALSE(draw.lines().empty());
  // Every line point lies on the sphere around (2, 2, 3) of radius 2.015.
  for (const engine::DebugLine& l : draw.lines()) {
    // The collider's radius is 2, so the drawn sphere stands 0.015 outside it.
    EXPECT_NEAR(glm::distance(l.a, glm::vec3(2, 2, 3)), 2.015f, 1e-3f);
  }
}

}  // namespace
}  // namespace hw
