/*
 * Checks the ring attached to a character: its private material copy, its timed colour fade, and
 * what becomes of it when the character dies or the scenes restart. The fixture's make() builds
 * the ring in a small world, then the tests drive it directly with StepColor or through world
 * frames, and compare the marker's own colour with the one on its material. The last test uses a
 * world of its own for the component that follows a character and turns towards the camera.
 */
#include "game/combat/hud/CharacterSelectionMarker.h"
#include "game/combat/hud/CharacterSelectionMarker_spin.h"

#include <gtest/gtest.h>

#include "HudWorld.h"
#include "engine/render/renderer.h"

namespace hw::test {
namespace {

struct SelectionMarkerTest : ::testing::Test {
  HudWorld w;
  std::shared_ptr<engine::Material> shared = std::make_shared<engine::Material>("Hearthward/Unlit");
  HudCharacter* c = w.hudCharacter("monster");
  CharacterSelectionMarker* ring = nullptr;
  engine::MeshRenderer* renderer = nullptr;

  SelectionMarkerTest() { shared->name = "ring"; }
  // The object is created inactive so that the material and _myCharacter are set before
  // setActive(true) brings the marker to life. Until make() has run, ring and renderer are null.
  void make(CombatantKind kind = CombatantKind::Monster, bool childOfCharacter = true) {
    c->setKind(kind);
    engine::GameObject* go = w.world.createObject("Ring", childOfCharacter ? &c->gameObject() : nullptr, false);
    renderer = go->addComponent<engine::MeshRenderer>();
    renderer->setSharedMaterial(shared);
    ring = go->addComponent<CharacterSelectionMarker>();
    ring->_myCharacter = c;
    go->setActive(true);
  }
  glm::vec4 shaderColor() { return renderer->material()->getColor(engine::properties::Color); }
};

TEST_F(SelectionMarkerTest, TheRingOwnsACopyOfItsMaterialAtTheDefaultColour) {
  make();
  EXPECT_TRUE(renderer->hasPrivateMaterial());
  EXPECT_EQ(renderer->material()->name, "ring (tmp copy)");
  EXPECT_EQ(shared->getColor(engine::properties::Color), glm::vec4(1)) << "the shared material is untouched";
  EXPECT_EQ(shaderColor(), glm::vec4(1));
}

// Alpha is 1 at both ends, so the distance is sqrt(3), which rate 3 covers in about 0.577 s. The
// loop can finish up to one 0.01 s step late, hence the tolerance of 0.011; the limit on t ends it
// if the colour never arrives.
TEST_F(SelectionMarkerTest, WhiteToBlackAtRateThreeTakesAboutAFifthTimesThreeSecondsAndEndsExactlyOnBlack) {
  make();
  ring->FadeColorTo({0, 0, 0, 1}, 3);
  float t = 0;
  while (ring->currColor() != ring->wantedColor() && t < 2) {
    ring->StepColor(0.01f);
    t += 0.01f;
  }
  EXPECT_NEAR(t, std::sqrt(3.0f) / 3, 0.011f);
  EXPECT_EQ(ring->currColor(), glm::vec4(0, 0, 0, 1));
  EXPECT_EQ(shaderColor(), glm::vec4(0, 0, 0, 1));
}

TEST_F(SelectionMarkerTest, AMonsterRingDropsToTransparentIgnoresNewColoursAndIsDestroyed) {
  make();
  // A handle can still be asked after the object is gone, whereas the raw ring pointer must not be
  // used then.
  engine::Handle<engine::GameObject> ringObject(&ring->gameObject());
  c->notify_will_die(false);
  EXPECT_TRUE(ring->willDestroySelf());
  EXPECT_EQ(ring->currColor(), glm::vec4(0));
  ring->FadeColorTo({1, 0, 0, 1}, 3);
  EXPECT_EQ(ring->wantedColor(), glm::vec4(1)) << "ignored on the way out";
  w.run(6);  // 0.1 s
  EXPECT_TRUE(ringObject.get());
  w.run(10);
  EXPECT_FALSE(ringObject.get()) << "destroyed 0.2 s after the announcement";
}

TEST_F(SelectionMarkerTest, TheKnightsRingStays) {
  make(CombatantKind::Player);
  engine::Handle<engine::GameObject> ringObject(&ring->gameObject());
  c->notify_will_die(true);
  w.run(20);
  EXPECT_TRUE(ringObject.get());
  EXPECT_FALSE(ring->willDestroySelf());
}

TEST_F(SelectionMarkerTest, ASceneRestartPutsTheDefaultColourBack) {
  make(CombatantKind::Player, false);  // a ring that outlives the restart (the test character dies in it)
  ring->FadeColorTo({0, 0, 1, 1}, 3);
  w.run(10);
  Core::Restart_CurrentScenes();
  EXPECT_EQ(ring->currColor(), glm::vec4(1));
  EXPECT_EQ(ring->wantedColor(), glm::vec4(1));
}

// With the height dropped, the camera lies along -z from the character, so forward must be (0, 0,
// -1) without tilt.
TEST(SelectionMarkerSpin, TurnsTheRingToFaceTheCameraAroundTheUpAxisOnly) {
  HudWorld w;
  engine::GameObject* character = w.world.createObject("character");
  character->transform().setPosition({5, 0, 5});
  engine::GameObject* ringGo = w.world.createObject("ring", character);
  auto* spin = ringGo->addComponent<CharacterSelectionMarker_spin>();
  w.camera->transform().setPosition({5, 10, 0});
  w.run(2);
  EXPECT_EQ(ringGo->transform().parent(), nullptr) << "detached to the root";
  spin->Update_beforePlayerCameraRenders();
  spin->Spin_relCamera(w.camera);
  EXPECT_NEAR(ringGo->transform().forward().z, -1, 1e-4f);
  EXPECT_NEAR(ringGo->transform().forward().y, 0, 1e-4f);
  // The detached ring is no longer carried by the character's transform, so the update has to
  // bring it along.
  character->transform().setPosition({7, 0, 5});
  spin->Update_beforePlayerCameraRenders();
  EXPECT_EQ(ringGo->transform().position(), glm::vec3(7, 0, 5)) << "follows its character";
}

}  // namespace
}  // namespace hw::test
