// A monster made after another of its kind was destroyed takes the room the dead one gave back (its
// lists, events, animator behaviours and material copies live in the object memory or in kept
// storage): it must start as its template says, with nothing of the dead one's state, and the
// dead one's subscribers must not hear of the new one's death.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/content/object_tree.h"
#include "engine/render/renderer.h"
#include "game/combat/abilities/AbilityBrain.h"
#include "game/combat/abilities/AbilityManager.h"
#include "game/presentation/Dissolver.h"
#include "tests/game/monsters/KindsWorld.h"

namespace hw::test {
namespace {

/// Counts the deaths it was told of.
class DeathWatcher : public engine::Component {
 public:
  int told = 0;
  void onDeath(Character*, bool) { ++told; }
};

struct Spawned {
  MonsterCharacter* monster = nullptr;
  engine::animation::Animator* animator = nullptr;
  std::vector<engine::Renderer*> dissolving;
};

Spawned spawnDeployed(KindsWorld& w, const char* templateName) {
  Spawned s;
  const engine::content::Template* t = engine::content::Template::find(templateName);
  if (!t) return s;
  engine::GameObject* go = t->instantiate(w.world, nullptr);
  if (!go) return s;
  s.monster = go->getComponent<MonsterCharacter>();
  if (!s.monster) return s;
  s.monster->Deploy(true, nullptr, nullptr, true);
  w.run(2);
  s.animator = s.monster->animatorComponent();
  if (Dissolver* d = s.monster->dissolveScript())
    for (const auto& h : d->_renderers_withDissolve)
      if (engine::Renderer* r = h.get()) s.dissolving.push_back(r);
  return s;
}

class SpawnAfterDeath : public ::testing::TestWithParam<const char*> {};

TEST_P(SpawnAfterDeath, TheNewMonsterStartsAsItsTemplateSaysAndTheDeadOnesSubscribersAreNotItsOwn) {
  KindsWorld w;
  Spawned first = spawnDeployed(w, GetParam());
  ASSERT_NE(first.monster, nullptr) << GetParam();
  ASSERT_NE(first.animator, nullptr);
  ASSERT_FALSE(first.dissolving.empty()) << "the kind's body dissolves";
  // A bool parameter of the kind's controller, turned away from its default on the first one.
  const engine::animation::ParameterDef* flag = nullptr;
  for (const engine::animation::ParameterDef& p : first.animator->controller()->parameters)
    if (p.type == engine::animation::ParameterType::Bool && !flag) flag = &p;
  ASSERT_NE(flag, nullptr) << "the kind's controller has a bool parameter";
  const bool flagAtStart = flag->defaultValue != 0;

  // The first one's state: a death watcher, a flag of its animator, its body dissolved.
  auto* watcher = w.world.createObject("watcher")->addComponent<DeathWatcher>();
  first.monster->subscribe_onIsWillDie(Character::WillDieCallback::DelegateType(watcher, &DeathWatcher::onDeath));
  first.animator->setBool(flag->name, !flagAtStart);
  first.monster->dissolveScript()->Hide(0, false);
  auto* firstBrain = dynamic_cast<AbilityBrain*>(first.monster->abilityBrain());
  ASSERT_NE(firstBrain, nullptr);
  const AbilityManager* catalogue = AbilityManager::instance();
  ASSERT_TRUE(catalogue && !catalogue->entries().empty());
  firstBrain->abilCooldowns().Notify_willInvokeAbility(catalogue->entries().front());
  ASSERT_EQ(firstBrain->abilCooldowns().cooldownEntryCount(), 1);
  w.run(1);
  for (engine::Renderer* r : first.dissolving)
    ASSERT_FLOAT_EQ(r->sharedMaterial()->getFloat(Dissolver::kDissolveAmount), 1.0f);
  w.world.destroy(&first.monster->gameObject());
  w.run(1);

  Spawned second = spawnDeployed(w, GetParam());
  ASSERT_NE(second.monster, nullptr);
  ASSERT_NE(second.animator, nullptr);
  EXPECT_EQ(second.animator->getBool(flag->name), flagAtStart)
      << flag->name << ": the animator starts from its controller";
  for (engine::Renderer* r : second.dissolving) {
    const std::shared_ptr<engine::Material>& m = r->sharedMaterial();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->name, Dissolver::kCopyName) << "a private copy";
    EXPECT_FLOAT_EQ(m->getFloat(Dissolver::kDissolveAmount), 0.0f) << "not the dead one's dissolved copy";
  }
  auto* brain = dynamic_cast<AbilityBrain*>(second.monster->abilityBrain());
  ASSERT_NE(brain, nullptr);
  EXPECT_EQ(brain->abilCooldowns().cooldownEntryCount(), 0) << "no cooldown of the dead one's use";
  EXPECT_TRUE(brain->abilCooldowns().history_of_UsedAbils().empty());
  EXPECT_EQ(second.monster->gluedAbilities().gluedCount(), 0);

  second.monster->notify_will_die(false);
  EXPECT_EQ(watcher->told, 0) << "the first monster's subscriber heard of the second one's death";
}

INSTANTIATE_TEST_SUITE_P(Kinds, SpawnAfterDeath,
                         ::testing::Values("Skeleton", "Spear Orc", "Archer Orc", "Enchanter", "Tree Stump", "Beetle",
                                           "Toad"));

}  // namespace
}  // namespace hw::test
