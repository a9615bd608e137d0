// Avalanche, Impaling Shards and Shatter spawned from their catalogue rows.
#include <gtest/gtest.h>

#include <vector>

#include "engine/physics/collider.h"
#include "game/monsters/abilities/FrostSweeps.h"
#include "tests/game/monsters/LibraryWorld.h"

namespace hw::test {
namespace {

using Chunks = std::vector<engine::Handle<engine::GameObject>>;

// Counts the handles that still resolve. A handle whose object was destroyed gives null from
// get(), so a copied list can be counted long after the sweep that laid the chunks is gone.
size_t alive(const Chunks& chunks) {
  size_t n = 0;
  for (const auto& h : chunks) n += h.get() ? 1 : 0;
  return n;
}

class FrostSweeps : public ::testing::Test {
 protected:
  LibraryWorld w;
};

// The caster stands at z = 20 and aims at z = 6, so the length is 14 m and 14 / 1.5 = 9.33 rounds
// up to 10 chunks. One villager stands 0.5 m off that line and the other 4 m off it, at the same
// depth, so that width alone decides who is hit.
TEST_F(FrostSweeps, AvalancheLaysTenChunksOverFourteenMetresHitsItsBandEveryFrameAndEndsAtTwoSeconds) {
  auto* caster = w.monster<DeliriousSkeleton>({0, 0, 20});
  TestCharacter* inBand = w.villager({0.5f, 0, 12}, 100000);
  TestCharacter* aside = w.villager({4, 0, 12}, 100000);
  w.run(2);
  engine::Handle<CharacterAbility> a = w.spawnAimed(caster, "Avalanche", {0, 0, 6});
  ASSERT_TRUE(a.get());
  const auto* av = static_cast<Avalanche*>(a.get());
  EXPECT_EQ(av->sweep().chunks().size(), 1u) << "the first chunk at once";
  // One more every 0.1 s (a wait of 0.1 s resumes in the first frame at or after it: 6 or 7 frames).
  w.runSeconds(0.5f);
  // At 60 frames a second 0.5 s is 30 frames. Waits of 6 frames add five chunks to the first,
  // waits of 7 add four, hence 5 or 6.
  EXPECT_GE(av->sweep().chunks().size(), 5u);
  EXPECT_LE(av->sweep().chunks().size(), 6u);
  w.runSeconds(0.7f);
  ASSERT_EQ(av->sweep().chunks().size(), 10u) << "ceil(14 / 1.5); the last at about 0.9 s";
  // This is a copy of the handles, not a reference: the ability that owns the list is gone by the
  // last count, while the copy can still be asked which chunks stand.
  const Chunks chunks = av->sweep().chunks();
  EXPECT_LT(alive(chunks), 10u) << "the first ones went after standing 1 s";
  w.runSeconds(0.65f);  // 1.85 s
  ASSERT_TRUE(a.get());
  EXPECT_TRUE(a->isActive());
  EXPECT_LE(alive(chunks), 3u) << "each chunk stands about 1 s";
  w.runSeconds(0.4f);  // 2.25 s
  EXPECT_FALSE(a.get() && a->isActive()) << "ends about 2 s after the start";
  EXPECT_EQ(alive(chunks), 0u);

  // Every frame while the chunks stood, unchanged (no armour, no coefficients).
  EXPECT_GE(inBand->hits.size(), 115u);
  // The band is active for about 2 s, which is about 120 frames with one hit each. The bounds
  // leave room for the frame in which the sweep starts or ends.
  EXPECT_LE(inBand->hits.size(), 135u);
  for (float h : inBand->hits) EXPECT_NEAR(h, -20.0f, 1e-3);
  EXPECT_TRUE(aside->hits.empty());
  EXPECT_NEAR(w.health(w.knight), 100, 1e-4) << "the sweep stops 2 m past the aimed spot";

  // The mark outlives the avalanche.
  TestStrike* probe = w.probe(inBand);
  w.runSeconds(3.0f);
  // Over a hundred hits still leave a single mark, because the mark is not given anew with each
  // frame's hit. The check runs 3 s after the sweep has ended, so it also shows that the mark does
  // not depend on the avalanche object.
  EXPECT_EQ(LibraryWorld::seen<FrostBite>(probe), 1u);
}

// Marks go by collider and the sweep's own glue goes by character. The villager carries a second
// sphere as a child object, so one character is met twice by the same sweep.
TEST_F(FrostSweeps, ACharacterMetThroughTwoCollidersGetsTwoMarksAndOneGlueOfTheSweep) {
  auto* caster = w.monster<DeliriousSkeleton>({0, 0, 10});
  TestCharacter* v = w.villager({0, 0, 7}, 100000);
  engine::GameObject* second = w.world.createObject("second collider", &v->gameObject());
  second->setLayer(layerOf("Villager"));
  // The sphere sits at x = 0 and z = 7.6, on the line from the caster at z = 10 to the aim at z =
  // 4, so both colliders lie in the band.
  second->transform().setLocalPosition({0, 0.5f, 0.6f});
  second->addComponent<engine::physics::SphereCollider>()->radius = 0.3f;
  w.run(2);
  w.spawnAimed(caster, "Avalanche", {0, 0, 4});
  w.run(1);
  TestStrike* probe = w.probe(v);
  w.run(3);
  EXPECT_EQ(LibraryWorld::seen<FrostBite>(probe), 2u);
  EXPECT_EQ(LibraryWorld::seen<Avalanche>(probe), 1u);
  const size_t afterFirstFrames = v->hits.size();
  // One frame before the probe and three after it make 4 hits. Damage counted by collider would
  // give 8.
  EXPECT_EQ(afterFirstFrames, 4u) << "one hit a frame, not one per collider";
}

// An aim at the caster's own feet has no direction: the sweep is the overlap around the caster
// (a unit direction of a zero vector would have swept nothing).
TEST_F(FrostSweeps, ASweepWithoutLengthIsTheOverlapAroundTheCaster) {
  struct Case {
    const char* ability;
    glm::vec3 villager;
    bool hit;
  };
  // The caster stands at z = 10. The first two villagers are 1.2 m away, one to the side and one
  // along z, and both are reached. The third is 3 m to the side and is not.
  for (const Case c : {Case{"Avalanche", {1.2f, 0, 10}, true}, Case{"ImpalingShards", {0, 0, 11.2f}, true},
                       Case{"Avalanche", {3, 0, 10}, false}}) {
    LibraryWorld k;
    auto* caster = k.monster<DeliriousSkeleton>({0, 0, 10});
    TestCharacter* v = k.villager(c.villager, 100000);
    k.run(2);
    engine::Handle<CharacterAbility> a = k.spawnAimed(caster, c.ability, caster->transform().position());
    ASSERT_TRUE(a.get());
    k.run(3);
    EXPECT_EQ(!v->hits.empty(), c.hit) << c.ability << " " << c.villager.x;
    // The handle must still resolve here even in the case without a hit: that ability is already
    // inactive, but its object waits for the row to end.
    EXPECT_EQ(static_cast<int>(a->isActive()), static_cast<int>(c.hit));
    k.runSeconds(1.2f);
    EXPECT_FALSE(a.get() && a->isActive()) << "no chunks: the row ends after its 1 s wait";
    k.run(3);
    EXPECT_FALSE(a.get());
  }
}

// The ability and its object end at different times. With no target the ability turns inactive
// within the spawn call, while the object lives on to run the chunk row and is destroyed after the
// last chunk.
TEST_F(FrostSweeps, ASweepThatFindsNobodySleepsAtOnceYetItsChunksStillComeAndGo) {
  auto* caster = w.monster<DeliriousSkeleton>({0, 0, 30});
  w.run(2);
  engine::LogCapture log;
  engine::Handle<CharacterAbility> a = w.spawnAimed(caster, "Avalanche", {0, 0, 24});
  ASSERT_TRUE(a.get());
  EXPECT_TRUE(log.contains("sleeping ability, no targets hit"));
  EXPECT_FALSE(a->isActive()) << "killed at once, not left for 99999 s";
  EXPECT_EQ(w.active(), 0);
  // Reading the inactive ability is valid at this point because its object still has chunks to
  // lay. The list is copied below before that object goes.
  const auto* av = static_cast<Avalanche*>(a.get());
  w.runSeconds(0.5f);
  const Chunks chunks = av->sweep().chunks();
  EXPECT_EQ(chunks.size(), 4u);  // ceil(6 / 1.5), the last at about 0.3 s
  // This brings the time to about 2 s. The last chunk came at about 0.3 s and stands 1 s, so the
  // row is over by about 1.3 s.
  w.runSeconds(1.5f);
  EXPECT_EQ(alive(chunks), 0u);
  EXPECT_FALSE(a.get()) << "the object lasts only as long as its chunks";
}

TEST_F(FrostSweeps, TheDriversRowStopsAndItsChunksGoWhenTheAbilityIsGoneOrTheSceneRestarts) {
  for (const bool restart : {false, true}) {
    LibraryWorld k;
    auto* caster = k.monster<DeliriousSkeleton>({0, 0, 20});
    // A handle: the restart may take the villager with it.
    const engine::Handle<TestCharacter> v(k.villager({0, 0, 15}, 100000));
    k.run(2);
    engine::Handle<CharacterAbility> a = k.spawnAimed(caster, "Avalanche", {0, 0, 5});
    const auto* av = static_cast<Avalanche*>(a.get());
    // 0.45 s is 27 frames: with waits of 7 frames that is the first chunk and three more, so at
    // least 4. The row is then cut off in the middle, with chunks standing and others still to
    // come.
    k.runSeconds(0.45f);
    const Chunks chunks = av->sweep().chunks();
    ASSERT_GE(chunks.size(), 4u);
    // Taken before the ability goes, so that the later count can show the row's sequence leaving
    // the world along with it.
    const size_t driverSequences = k.world.sequences().count();
    if (restart)
      Core::Restart_CurrentScenes();
    else
      k.world.destroy(&a->gameObject());
    k.run(3);
    EXPECT_FALSE(a.get()) << restart;
    EXPECT_EQ(alive(chunks), 0u) << restart;
    EXPECT_LT(k.world.sequences().count(), driverSequences) << "the row on the driver stopped";
    // A restart may have removed the villager. The count is then 0 and the comparison after the
    // wait is skipped, since there is no one left to be hit.
    const size_t hits = v ? v->hits.size() : 0;
    k.runSeconds(2.0f);
    if (const TestCharacter* villager = v.get()) {
      EXPECT_EQ(villager->hits.size(), hits) << restart;
    }
    EXPECT_EQ(k.active(), restart ? 0 : 1) << "the frost bite stays with its villager until a restart";
  }
}

TEST_F(FrostSweeps, ShatterHitsOnceOnlyWhomAFrostBiteMarks) {
  struct Case {
    const char* before;  // the sweep cast on the villager first, or none
    bool assumeBitten;
    bool hit;
  };
  // Avalanche leaves a FrostBite and so opens the villager to Shatter, while ImpalingShards leaves
  // none. The last case has no mark at all and is hit through the debug flag alone.
  for (const Case c : {Case{nullptr, false, false}, Case{"Avalanche", false, true},
                       Case{"ImpalingShards", false, false}, Case{nullptr, true, true}}) {
    LibraryWorld k;
    auto* caster = k.monster<DeliriousSkeleton>({0, 0, 10});
    TestCharacter* v = k.villager({0, 0, 7}, 100000);
    k.run(2);
    if (c.before) {
      k.spawnAimed(caster, c.before, {0, 0, 4});
      k.runSeconds(6.0f);  // long after the sweep ended
    }
    // Read after the earlier sweep has done its damage, so the difference below is Shatter's 20
    // and nothing else.
    const float before = k.health(v);
    auto* s = dynamic_cast<Shatter*>(k.spawnAimed(caster, "Shatter", {0, 0, 0}));
    ASSERT_NE(s, nullptr);
    // Set after the spawn but before a frame has run, which is early enough: the flag is not used
    // up during the spawn itself.
    s->debugAssumeTheyFrostBite = c.assumeBitten;
    engine::Handle<CharacterAbility> h = s;
    k.runSeconds(0.9f);
    EXPECT_NEAR(k.health(v), c.hit ? before - 20 : before, 1e-3) << (c.before ? c.before : "none");
    k.runSeconds(0.3f);
    EXPECT_FALSE(h.get() && h->isActive()) << "ends after 1 s";
    EXPECT_NEAR(k.health(v), c.hit ? before - 20 : before, 1e-3) << "once";
  }
}

// Shatter keeps looking for marks during its second instead of deciding at the spawn. The mark
// comes at 0.4 s, the health is 980 by 0.7 s, and it is still 980 at 1.7 s, so the 20 is taken a
// single time.
TEST_F(FrostSweeps, AFrostBiteArrivingDuringTheShatterSecondIsStillShatteredOnce) {
  auto* caster = w.monster<DeliriousSkeleton>({0, 0, 10});
  TestCharacter* v = w.villager({0, 0, 7}, 1000);
  w.run(2);
  w.spawnAimed(caster, "Shatter", {0, 0, 0});
  w.runSeconds(0.4f);
  EXPECT_NEAR(w.health(v), 1000, 1e-3);
  CharacterAbility* mark = w.spawn(caster, "FrostBite", nullptr);
  v->GlueAbility(*mark, 99999.0f, 999999);
  w.runSeconds(0.3f);
  EXPECT_NEAR(w.health(v), 980, 1e-3);
  w.runSeconds(1.0f);
  EXPECT_NEAR(w.health(v), 980, 1e-3);
}

}  // namespace
}  // namespace hw::test
