// Dissolver: private material copies, show and hide in game time, replacing a running fade, and
// the step that stops at a material without the dissolve property.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/game_object.h"
#include "engine/render/renderer.h"
#include "game/presentation/Dissolver.h"
#include "tests/game/combat/CombatDoubles.h"
#include "tests/support/game_world.h"

namespace hw::test {
namespace {

class DissolverTest : public ::testing::Test {
 protected:
  DissolverTest() {
    shared = std::make_shared<engine::Material>("Hearthward/Dissolve");
    body = w.world.createObject("body");
    for (int i = 0; i < 2; ++i) {
      renderers[i] = w.world.createObject("part", body)->addComponent<engine::MeshRenderer>();
      renderers[i]->setSharedMaterial(shared);
    }
    other = w.world.createObject("other")->addComponent<engine::MeshRenderer>();
    other->setSharedMaterial(shared);
    dissolver = body->addComponent<Dissolver>();
    dissolver->_renderers_withDissolve = {renderers[0], renderers[1]};
    dissolver->ReCopy_Materials_inRenderers();
  }
  float amountOf(int i) { return renderers[i]->sharedMaterial()->getFloat(Dissolver::kDissolveAmount); }

  GameWorld w;
  std::shared_ptr<engine::Material> shared;
  engine::GameObject* body = nullptr;
  engine::MeshRenderer* renderers[2] = {};
  engine::MeshRenderer* other = nullptr;
  Dissolver* dissolver = nullptr;
};

TEST_F(DissolverTest, RenderersSharingAMaterialGetSeparateCopies) {
  auto m0 = renderers[0]->sharedMaterial();
  auto m1 = renderers[1]->sharedMaterial();
  EXPECT_NE(m0, shared);
  EXPECT_NE(m1, shared);
  EXPECT_NE(m0, m1);
  EXPECT_EQ(m0->name, Dissolver::kCopyName);
  dissolver->Hide(0, false);
  EXPECT_FLOAT_EQ(amountOf(0), 1.0f);
  EXPECT_FLOAT_EQ(shared->getFloat(Dissolver::kDissolveAmount), 0.0f);
  EXPECT_EQ(other->sharedMaterial(), shared);
}

// The copies and their list live in the object memory: a character made after one was destroyed
// may take the freed room. Its copies start from the shared material, not from the dead one's fade.
TEST_F(DissolverTest, ADissolverMadeAfterADestroyedOneCopiesTheSharedMaterialAfresh) {
  dissolver->Hide(0, false);
  ASSERT_FLOAT_EQ(amountOf(0), 1.0f);
  w.world.destroyImmediate(body);
  body = w.world.createObject("body of the next one");
  for (int i = 0; i < 2; ++i) {
    renderers[i] = w.world.createObject("part", body)->addComponent<engine::MeshRenderer>();
    renderers[i]->setSharedMaterial(shared);
  }
  dissolver = body->addComponent<Dissolver>();
  dissolver->_renderers_withDissolve = {renderers[0], renderers[1]};
  dissolver->ReCopy_Materials_inRenderers();
  for (int i = 0; i < 2; ++i) {
    EXPECT_NE(renderers[i]->sharedMaterial(), shared);
    EXPECT_FLOAT_EQ(amountOf(i), 0.0f) << i;
  }
  EXPECT_NE(renderers[0]->sharedMaterial(), renderers[1]->sharedMaterial());
  EXPECT_FLOAT_EQ(shared->getFloat(Dissolver::kDissolveAmount), 0.0f);
  dissolver->Hide(0, false);
  EXPECT_FLOAT_EQ(amountOf(1), 1.0f);
  EXPECT_EQ(other->sharedMaterial(), shared);
}

// A material given to a renderer after the copies were made is copied at the next fade, once; the
// copies already made stay as they are, and a renderer with nothing new keeps its very list.
TEST_F(DissolverTest, AMaterialAddedLaterIsCopiedOnceAndTheCopiesMadeAlreadyStay) {
  const auto first0 = renderers[0]->sharedMaterial();
  const auto list1 = renderers[1]->sharedMaterials();
  auto late = std::make_shared<engine::Material>("Hearthward/Dissolve");
  renderers[0]->setSharedMaterials({first0, late});
  dissolver->Hide(0, false);
  const auto after = renderers[0]->sharedMaterials();
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after[0], first0);
  EXPECT_NE(after[1], late);
  EXPECT_EQ(after[1]->name, Dissolver::kCopyName);
  EXPECT_FLOAT_EQ(after[1]->getFloat(Dissolver::kDissolveAmount), 1.0f);
  EXPECT_FLOAT_EQ(late->getFloat(Dissolver::kDissolveAmount), 0.0f);
  EXPECT_EQ(renderers[1]->sharedMaterials(), list1);
  dissolver->Show(0);
  EXPECT_EQ(renderers[0]->sharedMaterials(), after);  // nothing new: nothing copied again
  EXPECT_FLOAT_EQ(after[1]->getFloat(Dissolver::kDissolveAmount), 0.0f);
}

// A renderer that made its own instance of a copy (Renderer::material) holds a material the
// Dissolver did not make: the next fade copies that slot, which is then shared again (not private).
TEST_F(DissolverTest, ASlotARendererMadePrivateIsCopiedAtTheNextFadeAndSharedAgain) {
  const auto other1 = renderers[1]->sharedMaterial();
  engine::Material* own = renderers[0]->material();
  ASSERT_TRUE(renderers[0]->hasPrivateMaterial());
  // The renderer lets go of its private instance when the fade copies the slot: hold it to read it after.
  const std::shared_ptr<engine::Material> ownHeld = renderers[0]->sharedMaterial();
  ASSERT_EQ(ownHeld.get(), own);
  dissolver->Hide(0, false);
  const auto after = renderers[0]->sharedMaterial();
  EXPECT_NE(after, ownHeld);
  EXPECT_EQ(after->name, Dissolver::kCopyName);
  EXPECT_FALSE(renderers[0]->hasPrivateMaterial());
  EXPECT_FLOAT_EQ(amountOf(0), 1.0f);
  EXPECT_FLOAT_EQ(ownHeld->getFloat(Dissolver::kDissolveAmount), 0.0f);
  EXPECT_EQ(renderers[1]->sharedMaterial(), other1);  // nothing new there
  EXPECT_NE(renderers[0]->material(), after.get()) << "a private instance is made again on request";
}

TEST_F(DissolverTest, HideReachesOneAfterItsDurationOfGameTimeAndLeavesTheObjectActive) {
  std::vector<float> told;
  dissolver->_On_while_Hiding.add(
      engine::Delegate<void(float)>::lambda(nullptr, [&told](float a) { told.push_back(a); }));
  const double start = w.world.clock().time;
  dissolver->Hide(0.6f, false);
  EXPECT_TRUE(dissolver->isHideFading());
  EXPECT_FLOAT_EQ(amountOf(0), 0.0f);  // the first step runs at once
  while (w.world.clock().time - start < 0.58) w.run(1);
  EXPECT_LT(dissolver->cachedDissolvedAmount(), 1.0f);
  EXPECT_TRUE(dissolver->isHideFading());
  w.run(2);
  EXPECT_FLOAT_EQ(dissolver->cachedDissolvedAmount(), 1.0f);
  EXPECT_FLOAT_EQ(amountOf(1), 1.0f);
  EXPECT_FALSE(dissolver->isHideFading());
  EXPECT_TRUE(body->activeSelf());
  ASSERT_FALSE(told.empty());
  EXPECT_FLOAT_EQ(told.back(), 1.0f);
  for (size_t i = 1; i < told.size(); ++i) EXPECT_GE(told[i], told[i - 1]);
}

TEST_F(DissolverTest, ShowDuringHideRestartsFromFullyDissolved) {
  dissolver->Hide(1.0f, false);
  w.run(20);
  ASSERT_GT(dissolver->cachedDissolvedAmount(), 0.2f);
  ASSERT_LT(dissolver->cachedDissolvedAmount(), 0.5f);
  dissolver->Show(0.5f);
  EXPECT_FALSE(dissolver->isHideFading());
  EXPECT_TRUE(dissolver->isShowFading());
  EXPECT_FLOAT_EQ(dissolver->cachedDissolvedAmount(), 1.0f);
  w.run(40);
  EXPECT_FLOAT_EQ(dissolver->cachedDissolvedAmount(), 0.0f);
  EXPECT_FALSE(dissolver->isShowFading());
}

TEST_F(DissolverTest, ShowOfZeroShowsAtOnceAndHideCanDeactivate) {
  dissolver->Hide(0.1f, true);
  w.run(10);
  EXPECT_FALSE(body->activeSelf());
  dissolver->Show(0);
  EXPECT_TRUE(body->activeSelf());
  EXPECT_FLOAT_EQ(amountOf(0), 0.0f);
  EXPECT_FALSE(dissolver->isShowFading());
}

TEST_F(DissolverTest, AStepStopsAtTheFirstMaterialWithoutTheProperty) {
  auto plain = std::make_shared<engine::Material>("Hearthward/Lit");
  renderers[0]->setSharedMaterials({renderers[0]->sharedMaterial(), plain});
  dissolver->ReCopy_Materials_inRenderers();
  int told = 0;
  dissolver->_On_while_Hiding.add(engine::Delegate<void(float)>::lambda(nullptr, [&told](float) { ++told; }));
  dissolver->Hide(0, false);
  EXPECT_FLOAT_EQ(amountOf(0), 1.0f);  // before the plain material
  EXPECT_FLOAT_EQ(amountOf(1), 0.0f);  // after it: untouched
  EXPECT_EQ(told, 0);
}

TEST_F(DissolverTest, TheOwnerCharacterIsFoundOnTheObjectOrAParent) {
  EXPECT_EQ(dissolver->owner_character(), nullptr);
  engine::GameObject* charObj = w.world.createObject("character");
  auto* c = charObj->addComponent<FakeCharacter>();
  engine::GameObject* part = w.world.createObject("armour", charObj);
  auto* d = part->addComponent<Dissolver>();
  EXPECT_EQ(d->owner_character(), c);
}

}  // namespace
}  // namespace hw::test
