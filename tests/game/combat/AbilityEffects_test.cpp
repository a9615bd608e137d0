// The lobbed projectile base, swing trails and lasting victim effects.
#include <gtest/gtest.h>

#include "BrainDoubles.h"
#include "engine/content/object_tree.h"
#include "engine/core/transform.h"
#include "engine/render/material.h"
#include "engine/render/particle_system.h"
#include "game/combat/abilities/Abil_VFX_Swoosher.h"
#include "game/combat/abilities/CharacterAbility_withLastableVFX.h"
#include "game/combat/abilities/StandardProjectile_Abil.h"
#include "game/presentation/CoreParticleOps.h"

namespace hw::test {
namespace {

class ProjectileTest : public ::testing::Test {
 protected:
  ProjectileTest() { lob = w.world.createObject("lob")->addComponent<TestLob>(); }
  glm::vec3 pos() const { return lob->transform().position(); }
  CombatWorld w;
  TestLob* lob = nullptr;
};

TEST_F(ProjectileTest, ATenMetreThrowPeaksOneMetreUpHalfway) {
  lob->InitTrajectory({0, 0, 0}, {10, 0, 0}, 5);
  EXPECT_FLOAT_EQ(lob->flyTime(), 2.2f);
  // Halfway along a quadratic curve the height is half that of its control point when both ends
  // lie at 0. The control height of 2 therefore gives the peak of 1 checked below, at 1.1 s of the
  // 2.2 s flight.
  EXPECT_FLOAT_EQ(lob->trajectoryTop().y, 2.0f);
  lob->FlyToDestination(0);
  EXPECT_EQ(pos(), glm::vec3(0, 0, 0));
  lob->FlyToDestination(1.1f);
  EXPECT_NEAR(pos().x, 5.0f, 1e-5);
  EXPECT_NEAR(pos().y, 1.0f, 1e-5);
  EXPECT_EQ(lob->landings, 0);
}

TEST_F(ProjectileTest, ALongThrowIsCappedAtThreeMetresOfControlHeight) {
  lob->InitTrajectory({0, 0, 0}, {0, 0, 40}, 10);
  // Four times the distance of the throw above raises the control point only from 2 to 3, and the
  // peak, again half of it, is 1.5.
  EXPECT_FLOAT_EQ(lob->trajectoryTop().y, 3.0f);
  lob->FlyToDestination(lob->flyTime() / 2);
  EXPECT_NEAR(pos().y, 1.5f, 1e-5);
  EXPECT_NEAR(pos().z, 20.0f, 1e-4);
}

TEST_F(ProjectileTest, ItLandsOnceOnTheDestination) {
  lob->InitTrajectory({0, 1, 0}, {6, 0, 8}, 4);
  // Overshooting the flight time by 3 s must still put the lob exactly on its destination and not
  // beyond it.
  lob->FlyToDestination(lob->flyTime() + 3);
  EXPECT_EQ(pos(), glm::vec3(6, 0, 8));
  EXPECT_EQ(lob->landings, 1);
  EXPECT_TRUE(lob->landed());
  // Moved away by hand, so that a later call that still wrote a position would be seen. The two
  // calls below cover a time within the flight and one past its end.
  lob->transform().setPosition({1, 1, 1});
  lob->FlyToDestination(0.5f);
  lob->FlyToDestination(100);
  EXPECT_EQ(lob->landings, 1);
  EXPECT_EQ(pos(), glm::vec3(1, 1, 1));  // landed: later calls do nothing
}

TEST_F(ProjectileTest, NoFlightTimeLandsAtOnce) {
  struct Row {
    glm::vec3 to;
    float speed;
  };
  // No distance, no speed and a negative speed: none of them yields a positive flight time, so
  // even a call with time 0 has to land the lob on its target.
  for (Row row : {Row{{0, 0, 0}, 5}, Row{{3, 0, 0}, 0}, Row{{3, 0, 0}, -2}}) {
    // A new lob for each row, since one that has landed ignores further flight calls.
    TestLob* l = w.world.createObject("lob")->addComponent<TestLob>();
    l->InitTrajectory({0, 0, 0}, row.to, row.speed);
    l->FlyToDestination(0);
    EXPECT_EQ(l->landings, 1);
    EXPECT_EQ(l->transform().position(), row.to);
  }
}

// Swing trails ----------------------------------------------------------------------------------------

class TrailTest : public ::testing::Test {
 protected:
  TrailTest() {
    hand = w.world.createObject("hand");
    hand->transform().setPosition({1, 2, 3});
    engine::GameObject* go = w.world.createObject("trail");
    trail = go->addComponent<Abil_VFX_Swoosher>();
    engine::GameObject* psGo = w.world.createObject("ps", go);
    auto* ps = psGo->addComponent<engine::ParticleSystem>();
    auto* r = psGo->addComponent<engine::ParticleSystemRenderer>();
    material = std::make_shared<engine::Material>("Particles/Alpha Blended");
    r->setSharedMaterial(material);
    trail->_child_ps.emplace_back(ps);
    renderer = r;
    trail->Init(&hand->transform());
    w.run(1);
  }
  // Reads the tint through the renderer's material() and not through the shared material given to
  // it in the constructor.
  float alpha() { return renderer.get()->material()->getColor(engine::properties::TintColor).a; }

  CombatWorld w;
  engine::GameObject* hand = nullptr;
  Abil_VFX_Swoosher* trail = nullptr;
  std::shared_ptr<engine::Material> material;
  engine::Handle<engine::ParticleSystemRenderer> renderer;
};

TEST_F(TrailTest, InitAttachesToTheParentAtItsOrigin) {
  EXPECT_EQ(trail->gameObject().parent(), hand);
  // The hand stands at (1, 2, 3), so an equal world position means that the trail sits at its
  // parent's origin.
  EXPECT_EQ(trail->transform().position(), glm::vec3(1, 2, 3));
}

TEST_F(TrailTest, ZeroDurationFadesJump) {
  trail->Hide(0, false, false);
  EXPECT_FLOAT_EQ(trail->cached_visibility(), 0.0f);
  EXPECT_FLOAT_EQ(alpha(), 0.0f);
  trail->Show(0, false);
  EXPECT_FLOAT_EQ(trail->cached_visibility(), 1.0f);
  EXPECT_FLOAT_EQ(alpha(), 1.0f);
  // The handle would turn empty if the trail were destroyed, so it shows that a hide with both
  // flags off leaves the object alive.
  engine::Handle<Abil_VFX_Swoosher> kept(trail);
  trail->Hide(0, false, false);
  w.run(2);
  EXPECT_TRUE(kept.get());
}

TEST_F(TrailTest, AHideThatDestroysDetachesAtOnceAndWaitsOutThePause) {
  engine::Handle<engine::GameObject> go(&trail->gameObject());
  // A fade of 0.5 s takes 30 frames. Ten run before the pause, leaving 1 - 10/30, about 0.67. The
  // 30 paused frames would be enough to finish the fade and destroy the trail if they counted.
  trail->Hide(0.5f, true, true);
  EXPECT_EQ(go.get()->parent(), nullptr);
  EXPECT_EQ(go.get()->transform().position(), glm::vec3(1, 2, 3));  // stays where it was
  w.run(10);
  Core::PauseGame(true);
  w.run(30);
  Core::PauseGame(false);
  const float visibleAfterPause = trail->cached_visibility();
  EXPECT_NEAR(visibleAfterPause, 1.0f - 10.0f / 30.0f, 0.02f);  // held through the pause
  // 25 of the 30 frames are now done, so the trail must still exist; the 8 after them make 33 and
  // it must be gone.
  w.run(15);
  EXPECT_TRUE(go.get());
  w.run(8);
  EXPECT_FALSE(go.get());
}

TEST_F(TrailTest, AShowDuringAHideStartsFromNothing) {
  trail->Hide(1.0f, false, false);
  // 20 of 60 frames leave about two thirds visible, so the drop to 0 right after Show can't come
  // from the hide itself.
  w.run(20);
  EXPECT_GT(trail->cached_visibility(), 0.5f);
  trail->Show(1.0f, true);
  EXPECT_FLOAT_EQ(trail->cached_visibility(), 0.0f);
  w.run(30);
  EXPECT_NEAR(trail->cached_visibility(), 0.5f, 0.02f);
  // 70 frames in all, 10 more than the fade needs: visibility stops at 1 and the fade reports its
  // end.
  w.run(40);
  EXPECT_FLOAT_EQ(trail->cached_visibility(), 1.0f);
  EXPECT_FALSE(trail->isFading());
}

TEST(SwooshHelper, WithoutWeaponOrFallbackNothingIsSpawned) {
  CombatWorld w;
  TestCharacter* c = w.character("knight");
  engine::GameObject* palm = w.world.createObject("palm", &c->gameObject());
  c->setBody(CharacterBodypart::rightPalmGrip_Transf, palm);
  engine::content::ContentReport report;
  auto t = engine::content::Template::fromText(
      "Swoosh",
      R"({"format": "hearthward.template", "version": 1, "root": {"name": "Swoosh", "components": [{"type": "Abil_VFX_Swoosher"}]}})",
      report);
  ASSERT_TRUE(t);
  // The knight carries no weapon. With the last argument false the helper gives up and returns
  // null; with true it falls back to the body part and parents the trail to the palm.
  EXPECT_EQ(SwooshVFX_helper::try_Instantiate_SwooshTrail(*c, t.get(), CharacterBodypart::rightPalmGrip_Transf, false),
            nullptr);
  Abil_VFX_Swoosher* s =
      SwooshVFX_helper::try_Instantiate_SwooshTrail(*c, t.get(), CharacterBodypart::rightPalmGrip_Transf, true);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->gameObject().parent(), palm);
}

// Lasting victim effects -------------------------------------------------------------------------------

TEST(LastingEffects, ASecondEffectDislodgesTheFirst) {
  CombatWorld w;
  Core::ParticleOps ops;
  ops.delayDisable = &CoreParticleOps::DelayDisableParticleEmission_WithDestroy;
  ops.toggle = &CoreParticleOps::ToggleEmission;
  ops.fade = &CoreParticleOps::FadeParticleSystem_WithCallback;
  // The operations are installed for the whole program, not for this world, so the last line of
  // the test puts empty ones back.
  Core::setParticleOps(ops);
  TestCharacter* victim = w.character("victim");
  engine::GameObject* chest = w.world.createObject("chest", &victim->gameObject());
  chest->transform().setLocalPosition({0, 1.2f, 0});
  victim->setBody(CharacterBodypart::chestBone_Transf, chest);
  engine::content::ContentReport report;
  auto t = engine::content::Template::fromText(
      "Lasting",
      R"({"format": "hearthward.template", "version": 1, "root": {"name": "Lasting", "position": [5, 5, 5]}})", report);
  ASSERT_TRUE(t);
  CharacterAbility_withLastableVFX::VictimEffects map;
  engine::Handle<engine::GameObject> first(
      CharacterAbility_withLastableVFX::applyVFX_dislodgingOldOne(map, t.get(), *victim, 0));
  ASSERT_TRUE(first.get());
  EXPECT_EQ(first.get()->parent(), chest);
  // The template's root is stored at (5, 5, 5), so a local position of 0 shows that the effect is
  // placed on the chest and doesn't keep its stored offset.
  EXPECT_EQ(first.get()->transform().localPosition(), glm::vec3(0));
  engine::Handle<engine::GameObject> second(
      CharacterAbility_withLastableVFX::applyVFX_dislodgingOldOne(map, t.get(), *victim, 0));
  // The second effect takes over the victim's entry in the map. The first is no longer listed
  // there, though its object lives on until its particles have died out.
  ASSERT_EQ(map.size(), 1u);
  EXPECT_EQ(map.begin()->second, second);
  // 110 frames are about 1.8 s and the 20 after them bring it to about 2.2 s, so the dislodged
  // effect has to go between these two times.
  w.run(110);
  EXPECT_TRUE(first.get());  // still dying out
  w.run(20);
  EXPECT_FALSE(first.get());
  EXPECT_TRUE(second.get());
  Core::setParticleOps({});
}

}  // namespace
}  // namespace hw::test
