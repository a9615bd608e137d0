// A field with one monster of each kind, made from its content template, against a knight that
// stands still. Each monster stands at the distance its rules keep while charging, and uses every
// ability of its rules (level 2, so every rule is there) the way its brain hands them over: spawned
// at the brain's pivot for that ability, aimed at the knight, with its use animation launched.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/content/object_tree.h"
#include "game/monsters/abilities/BeetleAbilities.h"
#include "game/monsters/abilities/ThornKernelToss.h"
#include "tests/game/monsters/KindsWorld.h"

namespace hw::test {
namespace {

struct KindCase {
  const char* templateName;
  MonsterKind kind;
};
constexpr KindCase kKinds[] = {
    {"Skeleton", MonsterKind::Skeleton},   {"Spear Orc", MonsterKind::SpearOrc}, {"Archer Orc", MonsterKind::Archer},
    {"Enchanter", MonsterKind::Enchanter}, {"Tree Stump", MonsterKind::Stump},   {"Beetle", MonsterKind::Beetle},
    {"Toad", MonsterKind::Toad},
};

/// What using the ability did: how the knight's health, haste and speed changed, and the
/// monster's own haste and protection.
struct Effect {
  float knightLoss = 0, knightHasteFactor = 1, knightSpeedFactor = 1, ownHasteFactor = 1;
  bool ownProtection = false, absorbOnKnight = false;
};

class OneOfEachKind : public ::testing::TestWithParam<KindCase> {};

TEST_P(OneOfEachKind, UsesEveryAbilityOfItsRulesWithItsEffect) {
  const KindCase kc = GetParam();
  KindsWorld w;
  const engine::content::Template* t = engine::content::Template::find(kc.templateName);
  ASSERT_NE(t, nullptr) << kc.templateName;
  engine::GameObject* go = t->instantiate(w.world, nullptr);
  ASSERT_NE(go, nullptr);
  auto* monster = go->getComponent<MonsterCharacter>();
  ASSERT_NE(monster, nullptr);
  monster->set_Level_1based(2);
  auto* brain = dynamic_cast<MonsterKindBrain*>(monster->abilityBrain());
  ASSERT_NE(brain, nullptr);
  ASSERT_EQ(brain->kind(), kc.kind);
  monster->Deploy(true, nullptr, nullptr, true);
  w.run(2);
  brain->OnMatrixBrain_Init();
  std::vector<const AbilityInfo*> infos;
  brain->tell_which_abilities_i_can_use(infos);
  const std::vector<KindRule>& rules = brain->rules();
  ASSERT_EQ(infos.size(), rules.size());

  for (size_t i = 0; i < rules.size(); ++i) {
    const KindRule& rule = rules[i];
    SCOPED_TRACE(std::string(kc.templateName) + " " + std::string(rule.abilityClass));
    // Stand where the rule keeps the monster while charging, facing the knight.
    const float d = std::max(rule.rules.bestDist_whileCharging, 1.5f);
    monster->transform().setPosition({0, 0, d});
    monster->transform().setRotation(engine::lookRotation({0, 0, -1}));
    w.knight->transform().setPosition({0, 0, 0});
    w.run(2);
    CharacterStats& ks = w.knight->character_stats();
    const float health0 = w.health(w.knight), haste0 = ks.getCurrent_stat(StatName::haste);
    const float speed0 = ks.getCurrent_stat(StatName::movement_speed);
    const float ownHaste0 = monster->character_stats().getCurrent_stat(StatName::haste);

    const KindPivotAndSound ps = brain->pivotAndSound(*infos[i]);
    brain->Launch_UseAbility_Anim(infos[i]->abilType());
    Abil_std_InstantiationArgs args(monster, infos[i], ps.pivot ? ps.pivot : go, w.knight);
    w.physics.syncTransforms();
    CharacterAbility* a = brain->abilityInstantiator()->InstantiateAbil(args);
    ASSERT_NE(a, nullptr);
    Effect e;
    for (int f = 0; f < 150; ++f) {  // 2.5 s: every ability has acted by then
      w.run(1);
      e.knightHasteFactor = std::min(e.knightHasteFactor, ks.getCurrent_stat(StatName::haste) / haste0);
      e.knightSpeedFactor = std::min(e.knightSpeedFactor, ks.getCurrent_stat(StatName::movement_speed) / speed0);
      e.ownHasteFactor = std::max(e.ownHasteFactor, monster->character_stats().getCurrent_stat(StatName::haste) / ownHaste0);
      e.ownProtection = e.ownProtection || !monster->Get_statChange_Enhancements_forStat(StatChange_EnhancementType::Taken,
                                                                                           AbilityGist::Physical, StatName::health)
                                                .empty();
      e.absorbOnKnight = e.absorbOnKnight || ks.get_statAbsorb_forDisplay_in_UI(StatName::health, true, true) != 0;
    }
    e.knightLoss = health0 - w.health(w.knight);
    const std::string cls(rule.abilityClass);
    if (cls == "Autosuggestion") {
      EXPECT_GT(e.ownHasteFactor, 1.05f);
    } else if (cls == "HardenedCarapace") {
      EXPECT_TRUE(e.ownProtection);
    } else if (cls == "DozingPollen") {
      EXPECT_LT(e.knightSpeedFactor, 0.95f);
    } else if (cls == "SoulSteal") {
      EXPECT_TRUE(e.absorbOnKnight);
    } else if (cls == "DetainingPoke") {
      EXPECT_LT(e.knightHasteFactor, 0.95f);
    } else if (cls == "ThornKernelToss") {
      // Kernels are traps: the knight stepping out of and back onto their ground sets them off.
      w.knight->transform().setPosition({0, 0, -8});
      w.run(20);
      for (ThornKernelToss_Kernel* k : w.world.findAll<ThornKernelToss_Kernel>()) {
        w.knight->transform().setPosition(k->landDestination());
        w.run(10);
        w.knight->transform().setPosition({0, 0, -8});
        w.run(10);
      }
      EXPECT_GT(health0 - w.health(w.knight), 0.0f);
    } else {
      EXPECT_GT(e.knightLoss, 0.0f);
    }
    w.runSeconds(6.0f);  // effects wear off and the knight recovers its stats
    w.changeHealth(w.knight, 1000);
    w.run(3);
  }
  EXPECT_FALSE(monster->is_will_die());
}

INSTANTIATE_TEST_SUITE_P(Kinds, OneOfEachKind, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<KindCase>& i) {
                           std::string n = i.param.templateName;
                           n.erase(std::remove(n.begin(), n.end(), ' '), n.end());
                           return n;
                         });

}  // namespace
}  // namespace hw::test
