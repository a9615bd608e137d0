// Bites, claws and the strikes around the caster, spawned from their catalogue rows.
#include <gtest/gtest.h>

#include <cmath>

#include "game/monsters/abilities/BitesAndClaws.h"
#include "game/monsters/abilities/StrikesAround.h"
#include "tests/game/monsters/LibraryWorld.h"

namespace hw::test {
namespace {

// Every test gets its own world w, so no ability or hit carries over from another test. Tests that
// loop over cases build a further world k inside the loop, for the same reason between cases.
class BitesAndStrikes : public ::testing::Test {
 protected:
  LibraryWorld w;
};

TEST_F(BitesAndStrikes, TheFacingTestPassesOnlyAboveTheToleranceCut) {
  struct Case {
    float degrees;  // from the caster's forward
    float tolerance;
    bool passes;
  };
  // The rows fit a cut at dot > 1 - tolerance. With tolerance 0.5 the cut is 0.5: 45 degrees gives
  // 0.71 and passes, 70 degrees gives 0.34 and fails. With tolerance 0 the cut is 1, which even a
  // victim straight ahead (dot 1) does not exceed; with 1.5 it is -0.5, so part of the back half
  // counts too.
  const Case cases[] = {{0, 1, true},    {80, 1, true},  {90, 1, false}, {180, 1, false},
                        {45, 0.5f, true}, {70, 0.5f, false}, {0, 0, false}, {10, 1.5f, true}};
  for (const Case& c : cases) {
    const float r = glm::radians(c.degrees);
    // Puts the victim 1 m away at the caster's own height, with the angle measured from +z towards
    // +x, so the dot with the forward {0, 0, 1} is just the cosine of the angle.
    const glm::vec3 victim{std::sin(r), 1.2f, std::cos(r)};
    EXPECT_EQ(bite_facesVictim({0, 1.2f, 0}, {0, 0, 1}, victim, c.tolerance), c.passes)
        << c.degrees << " degrees, tolerance " << c.tolerance;
  }
  EXPECT_FALSE(bite_facesVictim({0, 1, 0}, {0, 0, 1}, {0, 1, 0}, 1)) << "no direction: not faced";
}

TEST_F(BitesAndStrikes, ABiteHitsEachVictimInReachOnceAndEndsOnceAllAreServed) {
  auto* caster = w.monster<DeliriousSkeleton>({0, 0, 10});
  TestCharacter* front = w.villager({0, 0, 11});
  TestCharacter* behind = w.villager({0, 0, 9});
  TestCharacter* far = w.villager({0, 0, 13});
  w.run(2);
  // Held through a handle, not a pointer, because the test asks about the ability after it has
  // been destroyed; the handle then gives null.
  engine::Handle<CharacterAbility> h = w.spawn(caster, "Bite", nullptr);
  w.run(1);
  ASSERT_EQ(front->hits.size(), 1u);
  EXPECT_EQ(behind->hits.size(), 1u) << "the facing test is off in the template";
  EXPECT_TRUE(far->hits.empty());
  // The hits list holds signed health changes, so damage is negative.
  EXPECT_NEAR(front->hits[0], -10.0f, 1e-3);
  w.run(1);  // its late step runs from the frame after it was made
  EXPECT_FALSE(h->isActive()) << "killed in the late phase after every victim was hit";
  w.run(3);
  EXPECT_FALSE(h.get());
  EXPECT_EQ(front->hits.size(), 1u);
}

TEST_F(BitesAndStrikes, ABiteWithTheFacingTestSparesWhoeverStandsBehindOrBeside) {
  auto* caster = w.monster<DeliriousSkeleton>({0, 0, 10});
  TestCharacter* front = w.villager({0, 0, 10.9f});
  TestCharacter* behind = w.villager({0, 0, 9.1f});
  TestCharacter* beside = w.villager({0.9f, 0, 10});
  w.run(2);
  // Switches the facing test on for this one bite. Both villagers who are spared stand 0.9 m away,
  // as near as the one in front, so only their direction can save them.
  w.madeFrom<Bite>("Bite", caster, [](Bite& b) { b.hasToFaceVictimToHit = true; });
  w.run(2);
  EXPECT_EQ(front->hits.size(), 1u);
  EXPECT_TRUE(behind->hits.empty());
  EXPECT_TRUE(beside->hits.empty()) << "dot exactly 0 does not pass";
}

TEST_F(BitesAndStrikes, ABiteWithNobodyInReachEndsAtItsFirstLatePhase) {
  auto* caster = w.monster<DeliriousSkeleton>({0, 0, 10});
  w.run(2);
  engine::Handle<CharacterAbility> h = w.spawn(caster, "Bite", nullptr);
  w.run(2);  // its late step runs from the frame after it was made
  // Passes whether the bite is already destroyed or merely inactive; asking h.get() first keeps a
  // null handle from being dereferenced.
  EXPECT_FALSE(h.get() && h->isActive());
}

TEST_F(BitesAndStrikes, AnInfectedBiteHitsFirstThenEveryDelayUntilItsTimeIsUp) {
  struct Case {
    float delay;
    size_t minHits, maxHits;
  };
  // With a delay of 1 s the hits fall at about 0, 1, 2 and 3 s, and perhaps one more at the very
  // end, hence 4 to 5. A delay of 0 hits every frame, about 240 times in 4 s at 60 frames a
  // second; the margins absorb the frames at either end.
  for (const Case c : {Case{1.0f, 4, 5}, Case{0.0f, 235, 242}}) {
    LibraryWorld k;
    auto* caster = k.monster<DeliriousSkeleton>({0, 0, 10});
    // The large health keeps the villager alive through the per-frame case, where some 240 hits of
    // 8 add up to over 1900.
    TestCharacter* v = k.villager({0, 0, 10.8f}, 100000);
    k.run(2);
    engine::Handle<CharacterAbility> h =
        k.madeFrom<InfectedBite>("Infected Bite", caster, [&](InfectedBite& b) { b.damageDelay = c.delay; });
    k.runSeconds(4.2f);
    EXPECT_FALSE(h.get() && h->isActive()) << "killed after lastingTime";
    // Must stop the test when hits are lacking, as hits[0] is read just below.
    ASSERT_GE(v->hits.size(), c.minHits) << c.delay;
    EXPECT_LE(v->hits.size(), c.maxHits) << c.delay;
    EXPECT_NEAR(v->hits[0], -10.0f, 1e-3);
    for (size_t i = 1; i < v->hits.size(); ++i) EXPECT_NEAR(v->hits[i], -8.0f, 1e-3);
    const size_t n = v->hits.size();
    // Two seconds are longer than either delay, so a glue that outlived the bite would show up as
    // a further hit.
    k.runSeconds(2.0f);
    EXPECT_EQ(v->hits.size(), n) << "its glue lapsed with it";
  }
}

TEST_F(BitesAndStrikes, AClawPunchHitsItsTargetOnceAndEndsAtOneSecondWithOrWithoutOne) {
  for (const bool withTarget : {true, false}) {
    LibraryWorld k;
    auto* caster = k.monster<DeliriousSkeleton>({0, 0, 10});
    TestCharacter* v = k.villager({0, 0, 12});
    k.run(2);
    // The villager stands 2 m away in both rounds; without being passed as the target it must stay
    // unhurt, so nearness alone does not make the punch land.
    engine::Handle<CharacterAbility> h = k.spawn(caster, "ClawPunch", withTarget ? v : nullptr);
    k.runSeconds(0.9f);
    EXPECT_TRUE(h->isActive());
    EXPECT_EQ(v->hits.size(), withTarget ? 1u : 0u);
    if (withTarget) {
      EXPECT_NEAR(v->hits[0], -2.0f, 1e-3);
    }
    // 0.9 s and then 1.1 s bracket the end at one second.
    k.runSeconds(0.2f);
    EXPECT_FALSE(h.get() && h->isActive());
    EXPECT_EQ(v->hits.size(), withTarget ? 1u : 0u);
  }
}

TEST_F(BitesAndStrikes, ATrainingBiteHitsNothingAndEndsAtOneSecond) {
  auto* caster = w.monster<DeliriousSkeleton>({0, 0, 10});
  // Close to the caster and also passed as the target, so the lack of hits cannot be put down to
  // reach or to a missing target.
  TestCharacter* v = w.villager({0, 0, 10.8f});
  w.run(2);
  engine::Handle<CharacterAbility> h = w.spawn(caster, "TrainingBite", v);
  w.runSeconds(0.95f);
  EXPECT_TRUE(h->isActive());
  w.runSeconds(0.1f);
  EXPECT_FALSE(h.get() && h->isActive());
  EXPECT_TRUE(v->hits.empty());
}

TEST_F(BitesAndStrikes, FrenzyHitsAStayingVictimThreeTimesAndALateComerOnce) {
  auto* caster = w.monster<DeliriousSkeleton>({0, 0, 10});
  TestCharacter* staying = w.villager({0, 0, 11});
  // Six metres off during the first two strikes, then moved to 1 m from the caster at 0.8 s, so
  // that only the third strike can find it.
  TestCharacter* late = w.villager({0, 0, 16});
  w.run(2);
  engine::Handle<CharacterAbility> h = w.spawn(caster, "Frenzy", nullptr);
  w.runSeconds(0.8f);  // after the second strike (0.5 s), before the third (1.2 s)
  late->transform().setPosition({1, 0, 10});
  w.runSeconds(1.3f);  // 2.1 s: the end check begins at 2.2 s
  EXPECT_TRUE(h->isActive());
  w.runSeconds(0.2f);
  EXPECT_FALSE(h.get() && h->isActive());
  ASSERT_EQ(staying->hits.size(), 3u);
  for (float d : staying->hits) EXPECT_NEAR(d, -6.0f, 1e-3);
  EXPECT_EQ(late->hits.size(), 1u);
}

// A victim gone before its hit would keep the frenzy waiting for ever; it no longer counts.
TEST_F(BitesAndStrikes, AFrenzyWhoseLastVictimIsGoneBeforeItsHitStillEnds) {
  auto* caster = w.monster<DeliriousSkeleton>({0, 0, 10});
  TestCharacter* v = w.villager({0, 0, 11});
  w.run(2);
  auto* frenzy = dynamic_cast<Frenzy*>(w.spawn(caster, "Frenzy", nullptr));
  ASSERT_NE(frenzy, nullptr);
  engine::Handle<CharacterAbility> h = frenzy;
  bool destroyed = false;
  // The frame limit, over 3 s, ends the loop if the wanted moment never comes. Destroying the
  // villager also ends it at once, which matters because v may not be read after that.
  for (int f = 0; f < 200 && !destroyed; ++f) {
    w.run(1);
    if (v->hits.size() == 2 && frenzy->waitingVictims() == 1) {  // third strike made, not yet taken
      w.world.destroy(&v->gameObject());
      destroyed = true;
    }
  }
  // Without this the test could pass although the frenzy never had a victim still waiting.
  ASSERT_TRUE(destroyed);
  w.runSeconds(1.5f);
  EXPECT_FALSE(h.get()) << "ended at its end check";
}

TEST_F(BitesAndStrikes, AnAngryStompHurtsEveryFrameForASecondAroundTheCasterAndSleepsWithNobody) {
  for (const bool near : {true, false}) {
    LibraryWorld k;
    // The knight stands at the origin, so the caster's z is its distance from the knight: 3 m is
    // within the stomp, 30 m is not.
    auto* caster = k.monster<DeliriousSkeleton>({0, 0, near ? 3.0f : 30.0f});
    k.run(2);
    // Has to exist before the spawn: the message and the active state are both checked before any
    // frame runs, so the search for victims must happen while spawning.
    engine::LogCapture log;
    engine::Handle<CharacterAbility> h = k.spawn(caster, "AngryStomp", nullptr);
    const auto* stomp = static_cast<AngryStomp*>(h.get());
    engine::Handle<engine::GameObject> dust = stomp->stomp().effect();
    EXPECT_TRUE(dust.get());
    EXPECT_EQ(h->isActive(), near);
    EXPECT_EQ(log.contains("sleeping ability, no targets hit"), !near);
    k.runSeconds(0.5f);
    if (near) {
      EXPECT_LT(k.health(k.knight), 100.0f);
    } else {
      EXPECT_NEAR(k.health(k.knight), 100.0f, 1e-4);
    }
    k.runSeconds(0.7f);
    EXPECT_FALSE(dust.get()) << "the dust goes after 1 s";
    EXPECT_FALSE(h.get() && h->isActive());
    k.run(3);
    EXPECT_FALSE(h.get()) << near << ": a sleeping stomp lasts only as long as its dust";
  }
}

TEST_F(BitesAndStrikes, AStompsHitsComeEveryFrameUnchanged) {
  auto* caster = w.monster<DeliriousSkeleton>({0, 0, 10});
  TestCharacter* v = w.villager({3, 0, 10}, 100000);
  w.run(2);
  w.spawn(caster, "AngryStomp", nullptr);
  w.runSeconds(1.5f);
  // One second of hits at 60 frames a second is about 60; the range leaves room for the frames at
  // either end.
  EXPECT_GE(v->hits.size(), 58u);
  EXPECT_LE(v->hits.size(), 64u);
  for (float d : v->hits) EXPECT_NEAR(d, -10.0f, 1e-3);
}

TEST_F(BitesAndStrikes, TheDriversStompEffectGoesWhenTheSceneRestarts) {
  auto* caster = w.monster<DeliriousSkeleton>({0, 0, 3});
  w.run(2);
  engine::Handle<CharacterAbility> h = w.spawn(caster, "AngryStomp", nullptr);
  engine::Handle<engine::GameObject> dust = static_cast<AngryStomp*>(h.get())->stomp().effect();
  w.runSeconds(0.3f);
  // Only 0.3 s in, well before the dust would go by itself after 1 s, so its disappearance is the
  // restart's doing.
  Core::Restart_CurrentScenes();
  w.run(1);
  EXPECT_FALSE(dust.get());
  w.run(3);
  EXPECT_FALSE(h.get());
  EXPECT_EQ(w.active(), 0);
}

TEST_F(BitesAndStrikes, AHeadButtLatchesOntoOneCharacterAndChangesNothing) {
  auto* caster = w.monster<DeliriousSkeleton>({0, 0, 10});
  TestCharacter* a = w.villager({0.9f, 0, 10});
  TestCharacter* b = w.villager({-0.9f, 0, 10});
  w.run(2);
  engine::Handle<CharacterAbility> h = w.spawnAimed(caster, "HeadButt", {5, 0, 5});
  const auto* butt = static_cast<HeadButt*>(h.get());
  ASSERT_TRUE(butt->butt().effect());
  // The effect sits at the aimed point, not at the caster's position.
  EXPECT_EQ(butt->butt().effect()->transform().position(), glm::vec3(5, 0, 5));
  w.run(2);
  // Unequal flags mean that one villager is glued and the other is not; which of the two is left
  // open, since both stand 0.9 m away.
  EXPECT_NE(a->gluedAbilities().isGlued(*h), b->gluedAbilities().isGlued(*h)) << "exactly one of them";
  w.runSeconds(1.2f);
  EXPECT_FALSE(h.get() && h->isActive());
  EXPECT_TRUE(a->hits.empty() && b->hits.empty());
}

TEST_F(BitesAndStrikes, AnInsecureSlapGivesItsChangeToTheNearestMonstersTheCasterFirst) {
  struct Case {
    int targets;
    // Counted in order of distance from the caster: itself at 0, near1 at 0.8 m, near2 at 1.0 m.
    // With 1 target only the caster gains.
    int slapped;  // of caster, near1, near2
  };
  for (const Case c : {Case{1, 1}, Case{3, 3}}) {
    LibraryWorld k;
    auto* caster = k.monster<DeliriousSkeleton>({0, 0, 10});
    auto* near1 = k.monster<DeliriousSkeleton>({0.8f, 0, 10});
    auto* near2 = k.monster<DeliriousSkeleton>({-1.0f, 0, 10});
    k.run(2);
    // Each monster goes from 200 to 150, which leaves room for a gain of 2 to show as 152.
    for (Character* m : {static_cast<Character*>(caster), static_cast<Character*>(near1), static_cast<Character*>(near2)})
      k.changeHealth(m, -50);
    k.run(2);
    engine::Handle<CharacterAbility> h = k.madeFrom<InsecureSlap>(
        "Insecure Slap", caster, [&](InsecureSlap& s) { s._numAffectedTargets = c.targets; });
    k.run(3);
    EXPECT_NEAR(k.health(caster), 152, 1e-3);
    EXPECT_NEAR(k.health(near1), c.slapped >= 2 ? 152 : 150, 1e-3);
    EXPECT_NEAR(k.health(near2), c.slapped >= 3 ? 152 : 150, 1e-3);
    EXPECT_FALSE(h.get() && h->isActive());
  }
}

}  // namespace
}  // namespace hw::test
