/*
 * Checks how a spawner places copies of a prefab at its markers once the beacon on the same object
 * is triggered. No body moves through the world: each test runs two frames so the components are
 * started, then hands the beacon a collider on a chosen layer. A counting subclass records the
 * spawner's hooks, and the copies in the scene can be counted as well.
 */
#include <gtest/gtest.h>

#include "SpawningWorld.h"
#include "engine/core/layers.h"
#include "engine/physics/collider.h"
#include "game/monsters/spawning/MiscSpawner.h"

namespace hw::test {
namespace {

class CountingMiscSpawner : public MiscSpawner {
 public:
  int placed = 0, afterAll = 0;
  int64_t afterAllFrame = -1;

 protected:
  // A null object is not counted, so `placed` is the number of copies really made.
  void OnPrefabSpawned(engine::GameObject* go) override { placed += go ? 1 : 0; }
  void OnAfter_allPrefabsSpawned() override {
    ++afterAll;
    afterAllFrame = Core::instance()->frameIx();
  }
};

class MiscSpawnerTest : public ::testing::Test {
 protected:
  MiscSpawnerTest() {
    auto& r = engine::TypeRegistry::instance();
    // The registry outlives the fixture, which is built anew for each test, so the type is added
    // only the first time.
    if (!r.find<CountingMiscSpawner>()) r.add<CountingMiscSpawner, MiscSpawner>("CountingMiscSpawner");
    engine::content::ContentReport report;
    // Remembering the template under this name lets the spawner's asset reference find it without
    // a file on disk.
    engine::content::Template::remember(engine::content::Template::fromText(
        "misc spawner test crate", R"({"format": "hearthward.template", "version": 1, "root": {"name": "Crate"}})",
        report));
  }
  ~MiscSpawnerTest() override { engine::content::Template::clearCache(); }

  CountingMiscSpawner* spawner(int markers, float delay) {
    engine::GameObject* go = w.world.createObject("misc spawner");
    beacon = go->addComponent<BoxRangeBeacon>();
    auto* s = go->addComponent<CountingMiscSpawner>();
    s->_prefab = engine::AssetRef<engine::content::Template>("misc spawner test crate");
    s->spawn_delay = delay;
    for (int i = 0; i < markers; ++i) {
      engine::GameObject* m = w.world.createObject("marker", go);
      m->transform().setPosition({static_cast<float>(i) * 2.0f, 0, 3});
      s->_spawnCoords.emplace_back(m);
    }
    return s;
  }
  engine::physics::Collider* colliderOn(const std::string& layer) {
    engine::GameObject* go = w.world.createObject("visitor");
    // An empty name leaves the visitor on the layer it was created with.
    if (!layer.empty()) go->setLayer(engine::Layers::project().nameToLayer(layer));
    return go->addComponent<engine::physics::BoxCollider>();
  }
  int crates() {
    int n = 0;
    // Copies are expected at the scene's root, while the markers are children of the spawner's
    // object.
    for (engine::GameObject* r : w.world.activeScene()->rootObjects()) n += r->name() == "Crate" ? 1 : 0;
    return n;
  }

  SpawningWorld w;
  BoxRangeBeacon* beacon = nullptr;
};

TEST_F(MiscSpawnerTest, WithoutADelayEveryCopyAppearsInTheTriggeringFrame) {
  CountingMiscSpawner* s = spawner(3, 0);
  w.run(2);
  // No frame runs after this call, so all three copies must be placed inside it.
  beacon->onTriggerEnter(*colliderOn("Player"));
  EXPECT_EQ(s->placed, 3);
  EXPECT_EQ(crates(), 3);
  EXPECT_EQ(s->afterAll, 1);
}

// With a delay of 1.5 s the copies come at 0 and 1.5 s, and the hook follows at 3 s because the
// last copy is also followed by a pause.
TEST_F(MiscSpawnerTest, CopiesArePlacedOneDelayApartAndTheHookRunsAfterTheLastPause) {
  CountingMiscSpawner* s = spawner(2, 1.5f);
  w.run(2);
  beacon->onTriggerEnter(*colliderOn(""));
  EXPECT_EQ(s->placed, 1);
  w.run(60);  // 1 s
  EXPECT_EQ(s->placed, 1);
  w.run(60);  // 2 s
  EXPECT_EQ(s->placed, 2);
  EXPECT_EQ(s->afterAll, 0);
  w.run(90);  // 3.5 s: beyond the second pause
  EXPECT_EQ(s->afterAll, 1);
}

// The delay is set here too, but without a copy there is no pause to wait for.
TEST_F(MiscSpawnerTest, AnEmptyMarkerListCallsTheHookAtOnce) {
  CountingMiscSpawner* s = spawner(0, 1.5f);
  w.run(2);
  beacon->onTriggerEnter(*colliderOn(""));
  EXPECT_EQ(s->placed, 0);
  EXPECT_EQ(s->afterAll, 1);
}

TEST_F(MiscSpawnerTest, TheBeaconFiresOnceAndOnlyForItsLayer) {
  CountingMiscSpawner* s = spawner(1, 0);
  beacon->triggeringLayer = "Player";
  w.run(2);
  // A visitor on another layer must not use up the single firing.
  beacon->onTriggerEnter(*colliderOn("Monster"));
  EXPECT_FALSE(beacon->isTriggered());
  EXPECT_EQ(s->placed, 0);
  beacon->onTriggerEnter(*colliderOn("Player"));
  EXPECT_TRUE(beacon->isTriggered());
  beacon->onTriggerEnter(*colliderOn("Player"));
  EXPECT_EQ(s->placed, 1) << "fires once";
  Core::Restart_CurrentScenes();
  beacon->onTriggerEnter(*colliderOn("Player"));
  EXPECT_EQ(s->placed, 1) << "a restart does not re-arm it";
}

}  // namespace
}  // namespace hw::test
