// One monster of each kind, made from its content template, on the obstacle course against a
// scripted knight, fighting through its own matrix brain: deployed engaged (level 2, so every
// rule is there) in the spawn area, each walks out, becomes reachable, decides, approaches,
// charges and uses its abilities. The knight walks a square patrol near the wall's gap (so kernels
// lying in its way are stepped on) with health enough for the whole fight.
//
// Watched for every rule of every kind: the charger charged it, the brain spawned it, and its
// effect reached the right character while one of its instances lived: health lost by the knight
// in a frame in which that ability ticked on the knight; the spear orc's poke slowing the knight's
// haste, the beetle's pollen its movement, the enchanter's soul steal putting a healing absorb on
// it; the orc's autosuggestion raising its own haste, the beetle's carapace its protection, the
// toad's growl hurting the knight or strengthening the toad.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/audio/register_audio.h"
#include "engine/content/object_tree.h"
#include "engine/core/layers.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/navigation/register_navigation_types.h"
#include "engine/physics/register_physics_types.h"
#include "engine/render/register_render_types.h"
#include "game/combat/hud/register_combat_hud.h"
#include "game/foundation/debug/register_foundation_debug.h"
#include "game/monsters/abilities/BeetleAbilities.h"
#include "game/monsters/abilities/ThornKernelToss.h"
#include "game/monsters/abilities/register_monster_abilities.h"
#include "game/monsters/kinds/MonsterKindBrains.h"
#include "game/presentation/CoreParticleOps.h"
#include "game/presentation/register_presentation.h"
#include "tests/game/monsters/MonsterField.h"

namespace hw::test {
namespace {

/// The types the kinds' templates name, registered before anything reads content.
struct KindsFieldTypes {
  KindsFieldTypes() {
    engine::registerRenderTypes();
    engine::physics::registerPhysicsTypes();
    engine::audio::registerAudioTypes();
    engine::navigation::registerNavigationTypes();
    registerPresentationTypes();
    registerFoundationDebugTypes();
    registerMonsterAbilityTypes();  // with the kinds and the monsters
    registerCombatHudTypes();
  }
};

struct KindsField : KindsFieldTypes, MonsterField {
  KindsField() {
    AbilityManager::useCatalogue(nullptr);  // the packaged catalogue
    Core::ParticleOps particles;
    particles.delayDisable = &CoreParticleOps::DelayDisableParticleEmission_WithDestroy;
    particles.toggle = &CoreParticleOps::ToggleEmission;
    particles.fade = &CoreParticleOps::FadeParticleSystem_WithCallback;
    Core::setParticleOps(particles);
    PeskyNip::ResetClassWide_forTests();
    // The knight's body for the monsters' strikes, arrows, kernels and clouds: on the "Player"
    // layer, a kinematic capsule, a chest and a helm.
    engine::GameObject& k = knight->gameObject();
    k.setLayer(engine::Layers::project().nameToLayer("Player"));
    auto* col = k.addComponent<engine::physics::CapsuleCollider>();
    col->radius = 0.4f;
    col->height = 1.8f;
    col->center = {0, 0.9f, 0};
    k.addComponent<engine::physics::RigidBody>()->isKinematic = true;
    engine::GameObject* chest = world.createObject("chest", &k);
    chest->transform().setLocalPosition({0, 1.2f, 0});
    engine::GameObject* helm = world.createObject("helm", &k);
    helm->transform().setLocalPosition({0, 1.8f, 0});
    knight->setBody(CharacterBodypart::chestBone_Transf, chest);
    knight->setBody(CharacterBodypart::helm_Transf, helm);
  }
  ~KindsField() {
    PeskyNip::ResetClassWide_forTests();
    Core::setParticleOps({});
  }

  /// The template's instance held inactive at `pos`, placed by the stand-in's spawn behaviour and
  /// deployed engaged over the stand-in spawner.
  SimpleMonster_for_MatrixAbilBrain* deployKind(const char* templateName, glm::vec3 pos, int level) {
    const engine::content::Template* t = engine::content::Template::find(templateName);
    EXPECT_NE(t, nullptr) << templateName;
    if (!t) return nullptr;
    engine::GameObject* go = t->instantiate(world, pos, glm::quat(1, 0, 0, 0), nullptr, true);
    if (!go) return nullptr;
    auto* m = go->getComponent<SimpleMonster_for_MatrixAbilBrain>();
    EXPECT_NE(m, nullptr) << templateName;
    if (!m) return nullptr;
    auto* spawn = go->addComponent<StandInSpawnBehavior>();
    spawn->spawnPoint = pos;
    spawn->mover = go->getComponent<engine::navigation::NavMover>();
    m->set_spawnBehavior(spawn);
    m->set_Level_1based(level);
    m->Deploy(true, spawner, nullptr, true);
    return m;
  }
};

/// What was seen of one rule.
struct Seen {
  bool charged = false, used = false, effect = false;
};

struct Watched {
  const char* templateName;
  engine::Handle<SimpleMonster_for_MatrixAbilBrain> monster;
  MonsterKindBrain* brain = nullptr;
  AbilityCharger* charger = nullptr;
  std::map<std::string, Seen> seen;  // by the rule's ability class
  engine::ObjectId lastUsed{};
  float ownHaste = 1;  // before the fight
};

/// The rule class an ability instance counts for (a kernel counts for its throw).
std::string ruleClassOf(CharacterAbility& a) {
  if (dynamic_cast<ThornKernelToss_Kernel*>(&a)) return "ThornKernelToss";
  const engine::TypeInfo* t = a._type();
  return t ? t->name : std::string();
}

TEST(KindsFieldRun, EveryKindChargesAndUsesEveryRuleOnAScriptedKnightThroughItsMatrixBrain) {
  KindsField f;
  f.knight->set_statCurves(identityCurves(1000000));
  f.knight->set_Level_1based(1);  // the stats start again from the new curves
  const char* kTemplates[] = {"Skeleton", "Spear Orc", "Archer Orc", "Enchanter", "Tree Stump", "Beetle", "Toad"};
  std::vector<Watched> watched;
  for (int i = 0; i < 7; ++i) {
    // Spread over the spawn area (8 x 8 m), 2 m apart.
    const glm::vec3 pos = MonsterField::kSpawnCentre + glm::vec3(-3.0f + 2.0f * static_cast<float>(i % 4), 0,
                                                                  i < 4 ? -1.5f : 1.5f);
    SimpleMonster_for_MatrixAbilBrain* m = f.deployKind(kTemplates[i], pos, 2);
    ASSERT_NE(m, nullptr) << kTemplates[i];
    Watched w{kTemplates[i], engine::Handle<SimpleMonster_for_MatrixAbilBrain>(m), nullptr, nullptr, {}, {}};
    w.brain = dynamic_cast<MonsterKindBrain*>(m->matrix_AbilBrain());
    ASSERT_NE(w.brain, nullptr) << kTemplates[i] << ": the kind's brain is the monster's matrix brain";
    ASSERT_NE(m->chaserMonsterLoco(), nullptr) << kTemplates[i];
    w.charger = w.brain->abilCharger();
    ASSERT_NE(w.charger, nullptr) << kTemplates[i];
    watched.push_back(std::move(w));
  }
  f.run(2);
  for (Watched& w : watched) {
    ASSERT_FALSE(w.brain->rules().empty()) << w.templateName << ": rules handed over when spawning completed";
    EXPECT_EQ(w.brain->abil_toChooseRule().size(), w.brain->rules().size()) << w.templateName;
    for (const KindRule& r : w.brain->rules()) w.seen[std::string(r.abilityClass)];
    w.ownHaste = w.monster->character_stats().getCurrent_stat(StatName::haste);
  }
  auto allSeen = [&] {
    for (const Watched& w : watched)
      for (const auto& [cls, s] : w.seen)
        if (!s.charged || !s.used || !s.effect) return false;
    return true;
  };

  // The knight's patrol: the four corners of a square on its side of the wall, 3 s apart.
  const glm::vec3 patrol[] = {{-2, 0, -4}, {4, 0, -4}, {4, 0, -9}, {-2, 0, -9}};
  CharacterStats& ks = f.knight->character_stats();
  const float knightHaste = ks.getCurrent_stat(StatName::haste);
  const float knightSpeed = ks.getCurrent_stat(StatName::movement_speed);
  std::map<const void*, int32_t> ticksSeen;  // by ability instance
  int corner = 0;
  double nextCorner = 0;
  const double end = f.world.clock().time + 240.0;
  while (f.world.clock().time < end && !allSeen()) {
    if (f.world.clock().time >= nextCorner) {
      f.loco->SetNavDestin_viaTouch(patrol[corner++ % 4]);
      nextCorner = f.world.clock().time + 3.0;
    }
    const float before = ks.getCurrent_stat(StatName::health);
    f.run();
    const float lost = before - ks.getCurrent_stat(StatName::health);
    const bool pokeSlowed = ks.getCurrent_stat(StatName::haste) < knightHaste * 0.95f;
    const bool pollenSlowed = ks.getCurrent_stat(StatName::movement_speed) < knightSpeed * 0.95f;
    const bool absorbs = ks.get_statAbsorb_forDisplay_in_UI(StatName::health, true, true) != 0;
    for (Watched& w : watched) {
      MonsterCharacter* m = w.monster.get();
      ASSERT_NE(m, nullptr) << w.templateName << " is alive";
      if (w.charger->isCharging() && w.charger->abil_info()) {
        auto it = w.seen.find(w.charger->abil_info()->abilType()->name);
        if (it != w.seen.end()) it->second.charged = true;
      }
      if (CharacterAbility* recent = w.brain->abil_recentInstance(); recent && recent->id() != w.lastUsed) {
        w.lastUsed = recent->id();
        auto it = w.seen.find(ruleClassOf(*recent));
        EXPECT_NE(it, w.seen.end()) << w.templateName << " used " << ruleClassOf(*recent) << ", not in its rules";
        if (it != w.seen.end()) it->second.used = true;
        EXPECT_EQ(recent->cdata()._OWNER_character.get(), m);
      }
    }
    // Effects of the abilities living now, each credited to its owner's rule.
    for (CharacterAbility* a : f.world.findAll<CharacterAbility>()) {
      Character* owner = a->cdata()._OWNER_character.get();
      Watched* w = nullptr;
      for (Watched& c : watched)
        if (c.monster.get() == owner) w = &c;
      if (!w) continue;
      const std::string cls = ruleClassOf(*a);
      auto it = w->seen.find(cls);
      if (it == w->seen.end()) continue;
      const GluedAbils_utility::GiveStatChanges_info* sch = f.knight->gluedAbilities().schedule(*a);
      const int32_t ticks = sch ? sch->numTicks() : 0;
      const bool tickedNow = ticks > ticksSeen[a];
      ticksSeen[a] = ticks;
      bool effect = tickedNow && lost > 0;
      if (cls == "DetainingPoke") effect = pokeSlowed;
      if (cls == "DozingPollen") effect = pollenSlowed;
      if (cls == "SoulSteal") effect = absorbs;
      if (cls == "Autosuggestion")
        effect = owner->character_stats().getCurrent_stat(StatName::haste) > w->ownHaste * 1.05f;
      if (cls == "HardenedCarapace")
        effect = !owner->Get_statChange_Enhancements_forStat(StatChange_EnhancementType::Taken, AbilityGist::Physical,
                                                             StatName::health)
                      .empty();
      if (cls == "DeterringGrowl")
        effect = (tickedNow && lost > 0) ||
                 !owner->Get_statChange_Enhancements_forStat(StatChange_EnhancementType::Dealt, AbilityGist::Physical,
                                                             StatName::health)
                      .empty();
      it->second.effect = it->second.effect || effect;
    }
  }
  for (const Watched& w : watched)
    for (const auto& [cls, s] : w.seen) {
      EXPECT_TRUE(s.charged) << w.templateName << " never charged " << cls;
      EXPECT_TRUE(s.used) << w.templateName << " never used " << cls;
      EXPECT_TRUE(s.effect) << w.templateName << ": " << cls << " never had its effect";
    }
  EXPECT_FALSE(f.knight->is_will_die());
}

}  // namespace
}  // namespace hw::test
