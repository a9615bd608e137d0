// A monster world with physics and the packaged ability catalogue, for the monster kinds and their
// abilities: a knight (on "Player") and makers for villagers (on "Villager") and monsters of the
// seven kinds (on "Monster"), each with a collider, a chest point and a helm point. A monster's
// brain is a parameter double (extras added to every ability's named parameters) unless a kind's
// brain is asked for. Abilities are spawned from the catalogue's rows through the instantiator.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/layers.h"
#include "engine/navigation/register_navigation_types.h"
#include "engine/render/register_render_types.h"
#include "game/combat/hud/register_combat_hud.h"
#include "game/foundation/debug/register_foundation_debug.h"
#include "game/presentation/register_presentation.h"
#include "game/presentation/CoreParticleOps.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "game/combat/abilities/AbilityInstantiator.h"
#include "game/combat/abilities/AbilityManager.h"
#include "game/monsters/abilities/BeetleAbilities.h"
#include "game/monsters/abilities/register_monster_abilities.h"
#include "game/monsters/kinds/MonsterKindBrains.h"
#include "game/monsters/kinds/MonsterKinds.h"
#include "tests/game/monsters/MonsterWorld.h"

namespace hw::test {

/// A kind's character with the test's setters.
template <class C>
class KindDouble : public C {
 public:
  KindDouble() {
    this->set_statCurves(identityCurves(startHealth));
    this->set_Level_1based(1);
  }
  static inline float startHealth = 200;
  void setBody(CharacterBodypart part, engine::GameObject* go) { this->_body[static_cast<size_t>(part)] = go; }
  void setBrain(engine::Component* b) { this->_abilityBrain = b; }
};

/// A kind's brain with its owner set by the test.
template <class B>
class BrainDouble : public B {
 public:
  void setOwner(Character* c) {
    this->_OWNER = c;
    this->_monsterChar = dynamic_cast<MonsterCharacter*>(c);
  }
};

/// Extras for every ability's named parameters (the monster's brain in ability tests).
class ParamBrain : public engine::Component, public I_AbilityBrain {
 public:
  AbilityParamTable extras;
  void internal_fill_ExtraParams_forAbility(AbilityParamTable& table, AbilityClass) override {
    for (auto& [k, v] : extras) table[k] += v;
  }
};

inline int layerOf(const char* name) { return engine::Layers::project().nameToLayer(name); }

/// Sets a body point of any character (the knight double has no setter of its own).
struct BodySetter : Character {
  static void set(Character& c, CharacterBodypart part, engine::GameObject* go) {
    (c.*(&BodySetter::_body))[static_cast<size_t>(part)] = go;
  }
};

struct KindsWorld : MonsterWorld {
  engine::physics::PhysicsWorld physics{world};

  KindsWorld() {
    AbilityManager::useCatalogue(nullptr);  // the packaged catalogue
    engine::registerRenderTypes();
    engine::navigation::registerNavigationTypes();
    registerFoundationDebugTypes();
    registerCombatHudTypes();  // the selection ring of the kinds' templates
    registerPresentationTypes();  // their Dissolver
    registerMonsterAbilityTypes();
    Core::ParticleOps particles;
    particles.delayDisable = &CoreParticleOps::DelayDisableParticleEmission_WithDestroy;
    particles.toggle = &CoreParticleOps::ToggleEmission;
    particles.fade = &CoreParticleOps::FadeParticleSystem_WithCallback;
    Core::setParticleOps(particles);
    PeskyNip::ResetClassWide_forTests();
    knight->transform().setPosition({0, 0, 0});
    dress(*knight, "Player");
  }
  ~KindsWorld() {
    PeskyNip::ResetClassWide_forTests();
    Core::setParticleOps({});
  }

  /// Layer, a kinematic capsule collider, chest (1.2 m) and helm (1.9 m) points.
  void dress(Character& c, const char* layer) {
    c.gameObject().setLayer(layerOf(layer));
    auto* col = c.gameObject().addComponent<engine::physics::CapsuleCollider>();
    col->radius = 0.4f;
    col->height = 2.0f;
    col->center = {0, 1, 0};
    c.gameObject().addComponent<engine::physics::RigidBody>()->isKinematic = true;
    engine::GameObject* chest = world.createObject("chest", &c.gameObject());
    chest->transform().setLocalPosition({0, 1.2f, 0});
    engine::GameObject* helm = world.createObject("helm", &c.gameObject());
    helm->transform().setLocalPosition({0, 1.9f, 0});
    BodySetter::set(c, CharacterBodypart::chestBone_Transf, chest);
    BodySetter::set(c, CharacterBodypart::helm_Transf, helm);
  }

  TestCharacter* villager(glm::vec3 pos, float health = 100) {
    TestCharacter* v = character("villager", health);
    v->transform().setPosition(pos);
    dress(*v, "Villager");
    return v;
  }

  template <class C>
  KindDouble<C>* monster(glm::vec3 pos, int level = 1) {
    engine::GameObject* go = world.createObject("monster");
    go->transform().setPosition(pos);
    auto* m = go->addComponent<KindDouble<C>>();
    m->set_Level_1based(level);
    dress(*m, "Monster");
    m->setBody(CharacterBodypart::rightPalmGrip_Transf, go->findChild("chest"));
    m->setBody(CharacterBodypart::leftPalmGrip_Transf, go->findChild("chest"));
    auto* brain = go->addComponent<ParamBrain>();
    m->setBrain(brain);
    go->addComponent<AbilityInstantiator>();
    return m;
  }

  static ParamBrain* params(Character* c) { return dynamic_cast<ParamBrain*>(c->abilityBrain()); }

  /// The ability of that class spawned from its catalogue row by `owner` at its chest, aimed at
  /// `target`.
  CharacterAbility* spawn(Character* owner, const std::string& className, Character* target) {
    const AbilityInfo* info = AbilityManager::instance()->getAbilInfo_from_className(className);
    EXPECT_NE(info, nullptr) << className;
    if (!info) return nullptr;
    physics.syncTransforms();
    engine::Transform* chest = owner->chestBone_Transf();
    Abil_std_InstantiationArgs args(owner, info, chest ? &chest->gameObject() : &owner->gameObject(), target);
    auto* inst = owner->gameObject().getComponent<AbilityInstantiator>();
    return inst->InstantiateAbil(args);
  }
  template <class A>
  A* spawnAs(Character* owner, const std::string& className, Character* target) {
    return dynamic_cast<A*>(spawn(owner, className, target));
  }

  float health(Character* c) { return c->character_stats().currStat_toUsableValue(StatName::health); }
  void runSeconds(float s) { run(static_cast<int>(s * 60.0f + 0.5f)); }
  /// A catalogue default.
  static float defaultOf(const std::string& className, const std::string& param) {
    const AbilityInfo* info = AbilityManager::instance()->getAbilInfo_from_className(className);
    const Empowerment_defaulValue* d = info ? info->getParam_defaultValue(param) : nullptr;
    return d ? d->_defaultVal : -1.0f;
  }
};

}  // namespace hw::test
