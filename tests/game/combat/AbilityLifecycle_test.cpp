// One ability use end to end: a brain stand-in spawns a catalogue row's template onto a target,
// the ability glues itself and ticks through the usual adjustment into the commit, the fatal tick
// gives the hit, zero health follows one step later, the death hand-shake dissolves the body and
// destroys it, and the ability ends by its lifetime. Floating numbers go to the installed riser.
#include <gtest/gtest.h>

#include <cmath>

#include "CombatWorld.h"
#include "engine/render/renderer.h"
#include "game/combat/abilities/AbilityRuntime.h"

namespace hw::test {
namespace {

std::vector<FloatingHealthNumber>& risen() {
  static std::vector<FloatingHealthNumber> v;
  return v;
}
void captureNumber(const FloatingHealthNumber& n) { risen().push_back(n); }

constexpr const char* kStrikeDefaults = R"("_keys": ["_dmg", "_interval", "_limit", "_lifetime"],
  "_vals": [{"_defaultVal": -60}, {"_defaultVal": 0}, {"_defaultVal": 1}, {"_defaultVal": 0.2}])";

TEST(AbilityLifecycle, BrainSpawnsTheAbilityWhichTicksTheTargetToDeathAndTheBodyDissolves) {
  CombatWorld w(testCatalogueJson(kStrikeDefaults));
  risen().clear();
  CharacterStats::setFloatingNumberRiser(&captureNumber);

  TestCharacter* monster = w.character("monster", 100);
  monster->dieOnZeroHealth = true;
  engine::GameObject* head = w.world.createObject("head", &monster->gameObject());
  head->transform().setLocalPosition({0, 2, 0});
  monster->setBody(CharacterBodypart::helm_Transf, head);
  engine::GameObject* body = w.world.createObject("body", &monster->gameObject());
  auto* bodyRenderer = body->addComponent<engine::MeshRenderer>();
  auto bodyMaterial = std::make_shared<engine::Material>("Hearthward/Dissolve");
  bodyRenderer->setSharedMaterial(bodyMaterial);
  auto* dissolver = body->addComponent<Dissolver>();
  dissolver->_renderers_withDissolve = {bodyRenderer};
  dissolver->ReCopy_Materials_inRenderers();
  monster->setDissolver(dissolver);
  engine::Handle<TestCharacter> monsterHandle(monster);

  TestCharacter* knight = w.character("knight");
  auto* brain = knight->gameObject().addComponent<TestBrain>();
  knight->setBrain(brain);
  auto* instantiator = knight->gameObject().addComponent<AbilityInstantiator>();
  w.run(2);

  const AbilityInfo& info = strikeInfo(*w.catalogue);
  auto spawn = [&] {
    Abil_std_InstantiationArgs args(knight, &info, &knight->gameObject(), monster);
    return dynamic_cast<TestStrike*>(instantiator->InstantiateAbil(args));
  };
  TestStrike* first = spawn();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(std::isnan(first->instantiatedTime_atCreation));  // its created step ran inside the spawn
  EXPECT_FLOAT_EQ(first->instantiatedTime_atReady, first->bournTime());
  EXPECT_FLOAT_EQ(first->dmg, -60);
  EXPECT_FLOAT_EQ(first->cdata()._interruptTimePenalty, 0.75f);
  EXPECT_EQ(first->cdata()._OWNER_brain.get(), brain);
  engine::Handle<TestStrike> firstHandle(first);

  w.run(1);
  ASSERT_EQ(monster->hits.size(), 1u);
  EXPECT_FLOAT_EQ(monster->hits[0], -60);
  EXPECT_FLOAT_EQ(monster->character_stats().getCurrent_stat(StatName::health), 40);
  ASSERT_EQ(risen().size(), 1u);
  EXPECT_EQ(risen()[0].number, 60);
  EXPECT_TRUE(risen()[0].isDamage);
  EXPECT_GT(risen()[0].position.y, 1.0f);  // rises from the head

  TestStrike* second = spawn();
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  w.run(1);
  ASSERT_EQ(monster->hits.size(), 2u);
  EXPECT_FLOAT_EQ(monster->hits[1], -40);  // clamped at 0
  EXPECT_TRUE(monster->zeroHealthFrames.empty());
  w.run(1);
  ASSERT_EQ(monster->zeroHealthFrames.size(), 1u);
  EXPECT_EQ(monster->zeroHealthFrames[0], monster->hitFrames[1] + 1);
  EXPECT_TRUE(monster->is_will_die());
  EXPECT_TRUE(dissolver->isHideFading());

  w.run(20);  // past the abilities' 0.2 s lifetime and their two frames
  EXPECT_FALSE(firstHandle);
  EXPECT_EQ(AbilityRuntime::of(w.world).activeCount(), 0);
  ASSERT_TRUE(monsterHandle);
  EXPECT_GT(dissolver->cachedDissolvedAmount(), 0.0f);
  EXPECT_LT(dissolver->cachedDissolvedAmount(), 1.0f);
  for (int i = 0; i < 25 && monsterHandle; ++i) {
    EXPECT_EQ(monster->zeroHealthFrames.size(), 1u) << "zero health is told once";
    w.run(1);
  }
  EXPECT_FALSE(monsterHandle);  // dissolved, then destroyed by the hand-shake
  EXPECT_FLOAT_EQ(bodyMaterial->getFloat(Dissolver::kDissolveAmount), 0.0f);  // the shared asset untouched
  CharacterStats::setFloatingNumberRiser(nullptr);
}

}  // namespace
}  // namespace hw::test
