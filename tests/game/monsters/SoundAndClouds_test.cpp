// Sound blasts, their ring effect, and the clouds and marks on villagers.
#include <gtest/gtest.h>

#include "engine/content/object_tree.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "game/monsters/abilities/CloudsAndMarks.h"
#include "game/monsters/abilities/SoundBlasts.h"
#include "tests/game/monsters/LibraryWorld.h"

namespace hw::test {
namespace {

// Reads the current value, with the yells' changes applied, so tests compare it with a base value
// taken before the first yell.
float haste(Character* c) { return c->character_stats().getCurrent_stat(StatName::haste); }

class SoundAndClouds : public ::testing::Test {
 protected:
  LibraryWorld w;
  // Starts the effect without a SonicBlast, so a test picks the radius itself. The returned
  // pointer is raw and the effect destroys its own object, so a test that runs past the end must
  // take a Handle first.
  EffectSoundBlastBehav* rings(glm::vec3 at, float radius) {
    engine::GameObject* go = engine::content::Template::find("Sound Blast Rings")->instantiate(w.world);
    go->transform().setPosition(at);
    auto* r = go->getComponent<EffectSoundBlastBehav>();
    r->StartEffect(radius);
    return r;
  }
};

TEST_F(SoundAndClouds, TheRingsGrowFadeFromFourPointSixSecondsAndAreGoneAfterAboutTenPointSix) {
  // The handle reads as null once the object is destroyed, which lets the last checks ask about it
  // after `r` has become invalid.
  engine::Handle<engine::GameObject> go = &rings({0, 0, 0}, 5.0f)->gameObject();
  auto* r = go->getComponent<EffectSoundBlastBehav>();
  ASSERT_EQ(r->rings().size(), 3u);
  // The scale is the wanted radius divided by 4.555: a radius of 5 gives about 1.098.
  EXPECT_NEAR(r->maxScale, 5.0f / 4.555f, 1e-5);
  ASSERT_NE(r->ringMaterial(), nullptr);
  EXPECT_NEAR(r->ringMaterial()->getColor(engine::properties::TintColor).a, 0.5f, 1e-5);
  w.runSeconds(4.5f);
  EXPECT_NEAR(r->ringMaterial()->getColor(engine::properties::TintColor).a, 0.5f, 1e-5) << "not fading yet";
  w.runSeconds(0.3f);
  EXPECT_LT(r->ringMaterial()->getColor(engine::properties::TintColor).a, 0.3f) << "fading";
  engine::Handle<engine::GameObject> ring3 = r->rings()[2];
  // The third ring grows in step with the effect, at a third of its scale.
  EXPECT_NEAR(ring3->transform().localScale().x, r->scale / 3.0f, 0.01f);
  w.runSeconds(5.6f);  // 10.4 s
  EXPECT_TRUE(go.get());
  w.runSeconds(0.5f);
  EXPECT_FALSE(go.get());
  EXPECT_FALSE(ring3.get());
}

TEST_F(SoundAndClouds, AFrameLongEnoughToReachTheTargetScaleEndsTheRingsAtOnce) {
  auto* r = rings({0, 0, 0}, 5.0f);
  engine::Handle<engine::GameObject> go = &r->gameObject();
  EXPECT_FALSE(r->step(0.5f));
  EXPECT_TRUE(r->step(2.0f)) << "frame time x growSpeed = 1";
  w.run(1);
  EXPECT_FALSE(go.get());
  engine::Handle<engine::GameObject> none = &rings({0, 0, 0}, 0.0f)->gameObject();
  w.run(1);
  EXPECT_FALSE(none.get()) << "no radius: nothing to grow toward";
}

// The tint goes to a copy made for each blast: the plane's shared material and other blasts keep
// theirs (the shared one would have tinted every ring in the scene).
TEST_F(SoundAndClouds, EachBlastTintsItsOwnCopyOfTheRingMaterial) {
  auto* a = rings({0, 0, 0}, 5.0f);
  // 4.9 s is past the start of the fade at 4.6 s, so the first blast is already faint when the
  // second starts at full tint. One material between them would make the two alphas below equal.
  w.runSeconds(4.9f);
  auto* b = rings({5, 0, 0}, 5.0f);
  w.run(1);
  ASSERT_NE(a->ringMaterial(), b->ringMaterial());
  EXPECT_LT(a->ringMaterial()->getColor(engine::properties::TintColor).a, 0.3f);
  EXPECT_NEAR(b->ringMaterial()->getColor(engine::properties::TintColor).a, 0.5f, 1e-5);
  // The copy is made per blast, not per ring: each ring of the first blast draws with the same
  // material.
  for (const auto& h : a->rings())
    EXPECT_EQ(h->getComponentInChildren<engine::MeshRenderer>()->sharedMaterial().get(), a->ringMaterial());
  engine::GameObject* plain = engine::content::Template::find("Sound Ring Plane")->instantiate(w.world);
  EXPECT_NEAR(plain->getComponentInChildren<engine::MeshRenderer>()->sharedMaterial()->getColor("_TintColor").a, 0.5f,
              1e-5);
}

TEST_F(SoundAndClouds, ASonicBlastHitsOnceWhoeverIsInItsSphereWhileTheRingsLast) {
  auto* caster = w.monster<DeliriousSkeleton>({0, 0, 3});
  TestCharacter* late = w.villager({0, 0, 20});
  w.run(2);
  // The blast destroys itself, so its life is followed through the handle. `blast` and its ring
  // are read only while it still exists.
  engine::Handle<CharacterAbility> h = w.spawn(caster, "SonicBlast", nullptr);
  const auto* blast = static_cast<SonicBlast*>(h.get());
  ASSERT_TRUE(blast->ring());
  w.runSeconds(8.0f);
  EXPECT_NEAR(w.health(w.knight), 80, 1e-3) << "the knight inside the whole time: once";
  // The villager lands 1 m from where the blast was cast but 27 m from the caster's new place, so
  // only a sphere left behind at z = 3 can hit him.
  caster->transform().setPosition({0, 0, 30});  // the rings follow the caster, the sphere does not
  late->transform().setPosition({1, 0, 3});
  w.runSeconds(0.5f);
  ASSERT_EQ(late->hits.size(), 1u);
  EXPECT_NEAR(late->hits[0], -20.0f, 1e-3);
  EXPECT_NEAR(blast->ring()->transform().position().z, 30.0f, 1e-3);
  w.runSeconds(2.5f);  // 11 s: the rings are gone, the blast waits 2 s
  EXPECT_TRUE(h.get());
  // 13 s after the cast: the rings end at about 10.6 s and the wait adds 2 s, so the blast is gone
  // by about 12.6 s.
  w.runSeconds(2.0f);
  EXPECT_FALSE(h.get());
  EXPECT_EQ(late->hits.size(), 1u);
}

TEST_F(SoundAndClouds, AReassuringYellHastesTheOthersSlowsItsCasterAndTwoYellsGiveTwoChanges) {
  // These monsters must outlive the restart near the end, because their haste is read through the
  // same pointers right after it.
  auto* caster = w.monster<StaysOnRestart<DeliriousSkeleton>>({0, 0, 10});
  auto* other = w.monster<StaysOnRestart<DeliriousSkeleton>>({2, 0, 10});
  auto* far = w.monster<StaysOnRestart<DeliriousSkeleton>>({0, 0, 20});
  w.run(2);
  const float base = haste(other);
  engine::Handle<CharacterAbility> h = w.spawn(caster, "ReassuringYell", nullptr);
  w.run(2);
  EXPECT_NEAR(haste(other) - base, 50, 1e-3);
  EXPECT_LT(haste(caster), base) << "-50 (the stat stops at 0)";
  EXPECT_NEAR(haste(far), base, 1e-3);
  w.spawn(caster, "ReassuringYell", nullptr);
  w.run(2);
  EXPECT_NEAR(haste(other) - base, 100, 1e-3) << "one change per yell";
  // The second yell is only two frames younger than the first, so one wait covers the end of both
  // changes.
  w.runSeconds(4.2f);
  EXPECT_FALSE(h.get()) << "ends about 4 s after the start";
  EXPECT_NEAR(haste(other), base, 1e-3);
  EXPECT_NEAR(haste(caster), base, 1e-3);

  w.spawn(caster, "ReassuringYell", nullptr);
  w.runSeconds(1.0f);
  // The third yell is 1 s into its 4 s here. No frame runs between the restart and the checks, so
  // the changes must be undone within the restart call itself.
  Core::Restart_CurrentScenes();
  EXPECT_NEAR(haste(other), base, 1e-3) << "a restart takes the changes away at once";
  EXPECT_NEAR(haste(caster), base, 1e-3);
}

// The range is looked at once, 0.3 s after the start: no mark at 0.2 s, one at 0.4 s. The second
// villager steps to 2 m from the caster after that moment and stays unmarked.
TEST_F(SoundAndClouds, TurmoilMarksOnlyTheVillagersInRangeAfterItsWaitAndChangesNothing) {
  auto* caster = w.monster<DeliriousSkeleton>({0, 0, 10});
  TestCharacter* in = w.villager({2, 0, 10});
  TestCharacter* later = w.villager({0, 0, 30});
  w.run(2);
  engine::Handle<CharacterAbility> h = w.spawn(caster, "Turmoil", nullptr);
  const auto* t = static_cast<Turmoil*>(h.get());
  w.runSeconds(0.2f);
  EXPECT_EQ(t->dizzyMarks(), 0u);
  w.runSeconds(0.2f);
  EXPECT_EQ(t->dizzyMarks(), 1u);
  later->transform().setPosition({-2, 0, 10});
  w.runSeconds(1.0f);
  EXPECT_EQ(t->dizzyMarks(), 1u) << "no mark for a villager that came in after 0.3 s";
  w.runSeconds(2.2f);
  // Either ending is accepted: the ability already destroyed, or still there but inactive.
  EXPECT_FALSE(h.get() && h->isActive());
  EXPECT_TRUE(in->hits.empty());
  EXPECT_NEAR(w.health(in), 100, 1e-4);
}

// The aim is 15 m from the caster, which separates the two centres: the villager beside the caster
// is glued, while the cloud rises at the aim, some time after the glue.
TEST_F(SoundAndClouds, TheCoughGluesAroundTheCasterRaisesItsCloudAtTheAimAndEndsAfterItsSteps) {
  auto* caster = w.monster<DeliriousSkeleton>({0, 0, 10});
  TestCharacter* near = w.villager({1, 0, 10});
  w.run(2);
  engine::Handle<CharacterAbility> h = w.spawnAimed(caster, "InfectiousCough", {0, 0, 25});
  const auto* c = static_cast<InfectiousCough*>(h.get());
  w.run(2);
  EXPECT_TRUE(near->gluedAbilities().isGlued(*h));
  EXPECT_FALSE(c->cloud());
  w.runSeconds(0.4f);
  ASSERT_TRUE(c->cloud());
  engine::Handle<engine::GameObject> cloud = c->cloud();
  EXPECT_EQ(cloud->transform().position(), glm::vec3(0, 0, 25));
  w.runSeconds(3.8f);  // 4.2 s
  EXPECT_TRUE(h->isActive());
  w.runSeconds(0.3f);
  EXPECT_FALSE(h.get() && h->isActive());
  EXPECT_FALSE(cloud.get());
  EXPECT_TRUE(near->hits.empty());

  struct Steps {
    float lasting, delay;
    int32_t steps;
  };
  // The count is lasting / delay rounded to the nearest whole number, with halves going to the
  // even one: 2.5 gives 2 and 3.5 gives 4. A delay of 0 gives no steps instead of a division by
  // zero.
  for (const Steps s : {Steps{4, 1, 4}, Steps{2.5f, 1, 2}, Steps{3.5f, 1, 4}, Steps{4, 0, 0}, Steps{0.4f, 1, 0}})
    EXPECT_EQ(InfectiousCough::steps(s.lasting, s.delay), s.steps) << s.lasting << " / " << s.delay;
}

TEST_F(SoundAndClouds, ACoughNearNobodySleepsAtOnceWhileItsCloudComesAndGoes) {
  auto* caster = w.monster<DeliriousSkeleton>({0, 0, 10});
  w.run(2);
  engine::Handle<CharacterAbility> h = w.spawnAimed(caster, "InfectiousCough", {0, 0, 0});
  EXPECT_FALSE(h->isActive());
  w.runSeconds(1.0f);
  // The ability is inactive but must still exist at this point, since it holds the cloud until the
  // cloud's own time is over.
  engine::Handle<engine::GameObject> cloud = static_cast<InfectiousCough*>(h.get())->cloud();
  EXPECT_TRUE(cloud.get());
  w.runSeconds(3.8f);
  EXPECT_FALSE(cloud.get());
  EXPECT_FALSE(h.get());
}

// Marks are attached to the chest bone, so its direct children count them. A villager without
// marks has none.
size_t childrenOf(Character* c) { return c->chestBone_Transf()->gameObject().children().size(); }

TEST_F(SoundAndClouds, BegForHelpMarksEndAtTheEarlierOfTheirTwoRemovals) {
  auto* caster = w.monster<DeliriousSkeleton>({0, 0, 10});
  TestCharacter* v = w.villager({2, 0, 10});
  w.run(2);
  engine::Handle<CharacterAbility> h =
      w.madeFrom<BegForHelp>("Beg For Help", caster, [](BegForHelp& b) { b.duration = 10.0f; });
  w.run(1);
  EXPECT_EQ(childrenOf(v), 2u);
  w.runSeconds(6.8f);
  EXPECT_EQ(childrenOf(v), 2u);
  w.runSeconds(0.4f);
  EXPECT_EQ(childrenOf(v), 1u) << "the hit mark: off at 5 s, gone at 7 s";
  w.runSeconds(4.6f);
  EXPECT_EQ(childrenOf(v), 1u);
  w.runSeconds(0.4f);
  EXPECT_EQ(childrenOf(v), 0u) << "the owner mark: off at 10 s, gone at 12 s";
  EXPECT_FALSE(h.get());
}

TEST_F(SoundAndClouds, FearsMarksGoWithTheirStunTimeAndTheAbilityAtOneSecond) {
  auto* caster = w.monster<DeliriousSkeleton>({0, 0, 10});
  TestCharacter* v = w.villager({2, 0, 10});
  w.run(2);
  engine::Handle<CharacterAbility> h = w.spawn(caster, "Fear", nullptr);
  w.run(1);
  EXPECT_EQ(childrenOf(v), 1u) << "the second mark on the chest";
  // The ability is gone at 1.1 s, but the chest is looked at again only at 3.1 s, when the mark's
  // own time has passed too.
  w.runSeconds(1.1f);
  EXPECT_FALSE(h.get());
  w.runSeconds(2.0f);
  EXPECT_EQ(childrenOf(v), 0u);
  EXPECT_TRUE(v->hits.empty());
}

}  // namespace
}  // namespace hw::test
