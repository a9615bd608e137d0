// The knight with its real ability brain and instantiator in a combat world with physics, the
// knight's abilities registered, a catalogue made from rows the test gives (the packaged templates,
// effects and sound sets), monsters as test characters on the "Monster" layer, villagers as test
// characters carrying the villager mark, and a villager group stand-in offered as the world's
// villager group. Fixed 1/60 s frames.
#pragma once

#include <bit>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/render/register_render_types.h"
#include "game/combat/abilities/AbilityInstantiator.h"
#include "game/foundation/QuickLayerMask.h"
#include "game/player/I_VillagerGroup.h"
#include "game/player/PlayerAbilBrain.h"
#include "game/player/PlayerCharacter.h"
#include "game/player/abilities/GoodManners.h"
#include "game/player/abilities/RhythmOfFury.h"
#include "game/player/abilities/register_player_abilities.h"
#include "game/player/register_player.h"
#include "game/presentation/anim/PlayerAnimEvents_Receiver.h"
#include "game/presentation/CoreParticleOps.h"
#include "game/presentation/register_presentation.h"
#include "game/progression/register_progression.h"
#include "game/presentation/anim/register_presentation_anim.h"
#include "game/scenes/SceneDifficulty.h"
#include "game/scenes/SceneNeighbours.h"
#include "tests/game/combat/CombatWorld.h"
#include "tests/game/player/TestVillagerGroup.h"

namespace hw::test {

// Builds a playable knight by hand and lets tests use his abilities one press at a time. The small
// subclasses add setters for inherited members, so that AbilityField can wire knight, brain and
// targets while their objects are still inactive and switch them on afterwards. Its constructor
// registers the types, turns the rows into the catalogue and assembles the scene; a test then
// places targets, sets bought stages or difficulty, calls fire() and steps frames. Ability,
// difficulty, particle and scene-name state is class-wide, so the constructor resets it and the
// destructor clears it, and two fields must not be alive together.
class AbilKnight : public PlayerCharacter {
 public:
  AbilKnight() { set_statCurves(identityCurves(250)); }
  void setIncap(Character_Incapacitations* i) { _incapacitations = i; }
  void setBody(CharacterBodypart part, engine::GameObject* go) { _body[static_cast<size_t>(part)] = go; }
  void setReceiver(engine::Component* r) { _animEvents_receiver = r; }
};

class AbilBrain : public PlayerAbilBrain {
 public:
  void wire(Character* owner, Character_Incapacitations* incap, AbilityInstantiator* inst) {
    _OWNER = owner;
    _incap = incap;
    _abilityInstantiator = inst;
  }
};

/// A monster or villager of these tests: a test character with its incapacitation locks.
class AbilTarget : public TestCharacter {
 public:
  void setIncap(Character_Incapacitations* i) { _incapacitations = i; }
};

/// A villager: a test character with the villager mark.
class TestVillager : public AbilTarget, public I_VillagerCharacter {
 public:
  // Set in the constructor, so the kind is in place before placed() wires and activates the
  // object.
  TestVillager() { _combatantKind = CombatantKind::Villager; }
};

// Must run before the world reads the catalogue and before a component is added. It runs again for
// each field built, so what it calls has to stand repeated registration.
inline void registerAbilityFieldTypes() {
  registerTestTypes();
  registerPresentationTypes();
  registerPresentationAnimTypes();
  engine::registerRenderTypes();
  registerPlayerTypes();
  registerPlayerAbilitiesTypes();
  registerProgressionTypes();  // the loot items the catalogue maps the ability tokens to
  auto& r = engine::TypeRegistry::instance();
  r.add<AbilKnight, PlayerCharacter>("AbilKnight");
  r.add<AbilBrain, PlayerAbilBrain>("AbilBrain");
  // Under the villager class name, so Good Manners hears its init-completed notice.
  r.add<AbilTarget, TestCharacter>("AbilTarget");
  r.add<TestVillager, AbilTarget>("Villager");
  r.add<TestVillagerGroup, engine::Component>("TestVillagerGroup");
}

/// One catalogue row: class, in-game name (also the template's name), parameter defaults and
/// further fields as JSON text (", ..." after the defaults).
struct CatalogueRow {
  std::string cls, name;
  // Written out as two parallel lists, so the order here pairs each name with its value.
  std::vector<std::pair<std::string, float>> defaults;
  // Pasted straight after the closing bracket of `_vals`, so text without its leading comma would
  // make the whole catalogue malformed JSON.
  std::string extra;
};

// Builds the key list and the value list side by side; the n-th key belongs to the n-th value, so
// both must grow in the same pass. The rows are taken by value because one more is appended here.
// Names go in unescaped and must hold no quotes or backslashes.
inline std::string catalogueJson(std::vector<CatalogueRow> rows) {
  rows.push_back({"TestStrike", "Test Strike", {}, ""});  // the hand-made hits of the tests
  std::string keys, values;
  for (const CatalogueRow& r : rows) {
    // Keys and values are still empty only on the first row, so one test places the separators of
    // both lists.
    if (!keys.empty()) {
      keys += ", ";
      values += ",\n";
    }
    keys += "\"" + r.cls + "\"";
    std::string k, v;
    for (const auto& [name, val] : r.defaults) {
      if (!k.empty()) {
        k += ", ";
        v += ", ";
      }
      k += "\"" + name + "\"";
      // to_string writes six decimals: 2.5 becomes `{"_defaultVal": 2.500000}`. A default smaller
      // than about 0.0000005 would arrive as zero.
      v += "{\"_defaultVal\": " + std::to_string(val) + "}";
    }
    values += "{\"_abilityPrefab\": \"" + r.name + "\", \"inGameName\": \"" + r.name +
              "\", \"_isUsableByPlayer\": true, \"_CharMovement_whileDelayForAnim\": \"charCanMove\", \"_keys\": [" + k +
              "], \"_vals\": [" + v + "]" + r.extra + "}";
  }
  return R"({"format": "hearthward.data", "version": 1, "type": "AbilityManager", "fields": {"typeToInfo_keys": [)" +
         keys + R"(], "typeToInfo_values": [)" + values + "]}}";
}

struct AbilityField : CombatWorld {
  // Declared in the derived struct, so it is built after the base's world, which it needs, and
  // destroyed before it.
  engine::physics::PhysicsWorld physics{world};
  AbilKnight* knight = nullptr;
  AbilBrain* brain = nullptr;
  PlayerAnimEvents_Receiver* receiver = nullptr;
  engine::GameObject* grip = nullptr;
  TestVillagerGroup* villagerGroup = nullptr;
  // Highest bought upgrade stage by in-game name, counted from 0. A missing entry means nothing
  // was bought, which differs from an entry of 0. The brain looks it up through a callback, so a
  // test can fill it after construction, but before fire().
  std::map<std::string, int32_t> bought;
  // A layer index, not a mask, because setLayer() takes an index.
  int monsterLayer = 0;

  // The comma expression registers the types first and then yields the JSON, so both are done
  // before the CombatWorld base is constructed.
  explicit AbilityField(const std::vector<CatalogueRow>& rows)
      : CombatWorld((registerAbilityFieldTypes(), catalogueJson(rows))) {
    PlayerCharacter::ResetClassWide_forTests();
    GoodManners::ResetClassWide();
    RhythmOfFury::charToAbil_recentTime().clear();
    Core::ParticleOps particles;  // effects die out as in the game
    particles.delayDisable = &CoreParticleOps::DelayDisableParticleEmission_WithDestroy;
    particles.toggle = &CoreParticleOps::ToggleEmission;
    particles.fade = &CoreParticleOps::FadeParticleSystem_WithCallback;
    Core::setParticleOps(particles);
    SceneDifficulty::ResetClassWide_forTests();
    SceneDifficulty::Load_DefaultDifficulties();
    // Has to be the same name that setDifficulty() raises, so that the raised difficulty is the
    // current scene's.
    SceneNeighbours::hooks().currentSceneName = [] { return std::string("Suspense Fields"); };
    // Turns the mask into a layer index by looking for its lowest set bit: a mask of 512 gives 9.
    // An empty mask skips the loop and leaves index 0.
    const uint32_t bit = QuickLayerMask::get().monster;
    while (bit && !(bit & (1u << monsterLayer))) ++monsterLayer;

    // Created inactive, so that the components are added and wired before activation further down.
    engine::GameObject* k = world.createObject("knight", nullptr, false);
    k->setLayer(static_cast<int>(std::countr_zero(QuickLayerMask::get().player | 1u)));
    auto* incap = k->addComponent<Character_Incapacitations>();
    receiver = k->addComponent<PlayerAnimEvents_Receiver>();
    knight = k->addComponent<AbilKnight>();
    knight->setIncap(incap);
    knight->setReceiver(receiver);
    engine::GameObject* chest = world.createObject("chest", k);
    chest->transform().setLocalPosition({0, 1.3f, 0});
    knight->setBody(CharacterBodypart::chestBone_Transf, chest);
    grip = world.createObject("right palm grip", k);
    grip->transform().setLocalPosition({0.5f, 0.95f, 0.25f});
    knight->setBody(CharacterBodypart::rightPalmGrip_Transf, grip);
    engine::GameObject* feet = world.createObject("feet", k);
    knight->setBody(CharacterBodypart::feet_Transf, feet);
    k->setActive(true);

    // A child of the knight, again inactive until wire() and the callbacks below are in place.
    engine::GameObject* b = world.createObject("knight brain", k, false);
    brain = b->addComponent<AbilBrain>();
    auto* inst = b->addComponent<AbilityInstantiator>();
    brain->wire(knight, incap, inst);
    // The first callback hands out a pointer, so its eight empty slots are static and outlive the
    // call. The second returns nullopt for an ability not bought, since 0 would mean that stage 0
    // is owned. It captures this field, which therefore must outlive the brain's use of it and
    // must not be copied or moved.
    brain->set_playerAbilitiesInfo({[] {
                                      static const std::vector<std::optional<std::string>> kEmptySlots(8);
                                      return &kEmptySlots;
                                    },
                                    [this](const std::string& n) -> std::optional<int32_t> {
                                      auto it = bought.find(n);
                                      if (it == bought.end()) return std::nullopt;
                                      return it->second;
                                    }});
    brain->set_gearNotice([](int32_t, AbilityClass) {});
    b->setActive(true);
    knight->SetAbilityBrain(brain);
    knight->set_playerAbilBrain(brain);

    villagerGroup = world.createObject("villager group")->addComponent<TestVillagerGroup>();
    // The world has already ticked twice when a test body starts.
    run(2);
  }
  // Runs before the base destructor, so the class-wide state and hooks are cleared while the world
  // still exists.
  ~AbilityField() {
    SceneNeighbours::hooks().currentSceneName = nullptr;
    SceneDifficulty::ResetClassWide_forTests();
    GoodManners::ResetClassWide();
    RhythmOfFury::charToAbil_recentTime().clear();
    Core::setParticleOps({});
    PlayerCharacter::ResetClassWide_forTests();
  }

  // Starts over from the default difficulties, so `d` is an absolute level and not an addition:
  // calling it with 2 and then 4 gives 4. Zero or less leaves the defaults.
  void setDifficulty(int d) {
    SceneDifficulty::ResetClassWide_forTests();
    SceneDifficulty::Load_DefaultDifficulties();
    for (int i = 0; i < d; ++i) SceneDifficulty::increment_classicDifficulty("Suspense Fields", false);
  }

  // Shared builder for monsters and villagers. C must offer setIncap(), setBody() and
  // dieOnZeroHealth. The object stays inactive until collider, chest and incapacitations are
  // attached.
  template <class C = AbilTarget>
  C* placed(const std::string& name, glm::vec3 pos, float health, int layer) {
    // A static handed to the next character made, so it must be set before addComponent<C>()
    // below.
    TestCharacter::startHealth_forNext = health;
    engine::GameObject* go = world.createObject(name, nullptr, false);
    go->transform().setPosition(pos);
    go->setLayer(layer);
    auto* incap = go->addComponent<Character_Incapacitations>();
    C* c = go->addComponent<C>();
    c->setIncap(incap);
    go->addComponent<engine::physics::SphereCollider>()->radius = 0.4f;
    engine::GameObject* chest = world.createObject("chest", go);
    chest->transform().setLocalPosition({0, 1.0f, 0});
    c->setBody(CharacterBodypart::chestBone_Transf, chest);
    c->dieOnZeroHealth = true;
    go->setActive(true);
    return c;
  }
  /// A monster standing at `pos` (feet), chest 1 m up.
  AbilTarget* monster(const std::string& name, glm::vec3 pos, float health = 1000) {
    return placed(name, pos, health, monsterLayer);
  }
  // Put on layer 0 instead of the monsters' layer, and entered in the villager group by hand.
  TestVillager* villager(const std::string& name, glm::vec3 pos, float health = 60) {
    TestVillager* v = placed<TestVillager>(name, pos, health, 0);
    villagerGroup->villagers.emplace_back(v);
    return v;
  }

  // Dereferences the lookup unchecked, so the name must be in the rows given to the constructor.
  // Tests cast the const away to alter a default before firing.
  const AbilityInfo& info(const std::string& inGameName) {
    return *AbilityManager::instance()->getAbilInfo_from_InGameName(inGameName);
  }
  /// The button press: the brain's use of the named ability, after the physics caught up; the
  /// spawned instance (null when refused or already gone).
  template <class A = CharacterAbility>
  A* fire(const std::string& inGameName) {
    // Monsters placed or moved since the last frame would otherwise still have their colliders at
    // the old positions when the ability searches for targets.
    physics.syncTransforms();
    // Steps frames until the global cooldown is over, at most 120 (2 s), so a call to fire() may
    // advance the clock before the press.
    for (int i = 0; i < 120 && brain->abilCooldowns().isGlobalCooldown(); ++i) run();
    CharacterAbility* recent = brain->abil_recentInstance();
    brain->useAbility(info(inGameName));
    CharacterAbility* a = brain->abil_recentInstance();
    // A refused use leaves the brain's recent instance unchanged, which is how refusal is noticed.
    // An instance that is not an A also gives null.
    return a == recent ? nullptr : dynamic_cast<A*>(a);
  }
  void runSeconds(double seconds) {
    // The loop's small tolerance absorbs rounding in the summed frame times. Without it, a clock
    // at 0.9999999999 after 60 frames would run a 61st for one second.
    const double end = world.clock().time + seconds;
    while (world.clock().time < end - 1e-9) run();
  }
  static float health(const Character& c) { return c.character_stats().getCurrent_stat(StatName::health); }
};

}  // namespace hw::test
