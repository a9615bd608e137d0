// The knight on the obstacle course with its ability brain, an instantiator and a catalogue of
// three test abilities, and (for the button tests) the four action buttons with their manager.
//   "Test Strike"  (TestStrike):   cooldown 2 s, noMove for 0.8 s
//   "Test Channel" (TestChannel):  channelled, cooldown 1 s, noMove_noRotate for 0.5 s
//   "Denial Stomp" (DenialStomp):  cooldown 0, the knight may move; a stand-in for the real ability
//                                  under its class name, so that its upgrade stages apply
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "KnightField.h"
#include "game/combat/abilities/AbilityInstantiator.h"
#include "game/player/AbilActionButton.h"
#include "game/player/PlayerAbilActionButton.h"
#include "game/player/PlayerAbilActionButton_Manager.h"
#include "game/player/PlayerAbilBrain.h"
#include "game/scenes/SceneDifficulty.h"
#include "game/scenes/SceneNeighbours.h"

namespace hw::test {

/// A channelled test ability whose progress the test sets.
class TestChannel : public TestStrike {
 public:
  float progress = 0;
  int stopCalls = 0;
  float Get_AbilityChanneled_Progress01() override { return progress; }
  void OnAbilityChanneled_ShouldStop(Character*) override { ++stopCalls; }
};

/// Stands in for the real Denial Stomp (same class name) until the player abilities exist.
class DenialStomp : public TestStrike {};

class TestPlayerBrain : public PlayerAbilBrain {
 public:
  void wire(Character* owner, Character_Incapacitations* incap, AbilityInstantiator* inst) {
    _OWNER = owner;
    _incap = incap;
    _abilityInstantiator = inst;
  }
};

inline std::string brainCatalogueJson() {
  return R"({"format": "hearthward.data", "version": 1, "type": "AbilityManager", "fields": {
    "typeToInfo_keys": ["TestStrike", "TestChannel", "DenialStomp"],
    "typeToInfo_values": [
      {"_abilityPrefab": "Test Strike", "inGameName": "Test Strike", "_isUsableByPlayer": true, "cooldown": 2,
       "thumbnail": "abilities/PlayerTestAbility",
       "_CharMovement_whileDelayForAnim": "noMove", "_charMoveRestrict_duration": 0.8},
      {"_abilityPrefab": "Test Channel", "inGameName": "Test Channel", "_isUsableByPlayer": true, "cooldown": 1,
       "_isChanneled": true, "_CharMovement_whileDelayForAnim": "noMove_noRotate", "_charMoveRestrict_duration": 0.5},
      {"_abilityPrefab": "Denial Stomp", "inGameName": "Denial Stomp", "_isUsableByPlayer": true, "cooldown": 0,
       "_CharMovement_whileDelayForAnim": "charCanMove",
       "_keys": ["_radius", "_dmg", "_interval", "_limit", "_lifetime"],
       "_vals": [{"_defaultVal": 3}, {"_defaultVal": 10}, {"_defaultVal": 0}, {"_defaultVal": 1}, {"_defaultVal": 0}]}
    ]}})";
}

struct BrainField : KnightField {
  TestPlayerBrain* brain = nullptr;
  engine::GameObject* grip = nullptr;
  std::vector<std::optional<std::string>> equipped{"Test Strike", "Test Channel", "Denial Stomp", std::nullopt,
                                                   "Test Strike", "Missing Row",  std::nullopt,   std::nullopt};
  std::map<std::string, int32_t> bought;
  std::vector<std::pair<int32_t, AbilityClass>> gearNotices;

  static void registerTypes() {
    auto& r = engine::TypeRegistry::instance();
    registerTestTypes();
    registerPlayerTypes();
    r.add<TestChannel, TestStrike>("TestChannel");
    r.add<DenialStomp, TestStrike>("DenialStomp");
    r.add<TestPlayerBrain, PlayerAbilBrain>("TestPlayerBrain");
    for (const char* name : {"Test Channel", "Denial Stomp"}) {
      const std::string cls = std::string(name) == "Test Channel" ? "TestChannel" : "DenialStomp";
      engine::content::ContentReport report;
      auto t = engine::content::Template::fromText(
          name,
          std::string(R"({"format": "hearthward.template", "version": 1, "root": {"name": ")") + name +
              R"(", "components": [{"type": ")" + cls + R"("}]}})",
          report);
      for (const auto& issue : report.issues) ADD_FAILURE() << issue.line();
      engine::content::Template::remember(std::move(t));
    }
  }

  BrainField() : KnightField((registerTypes(), brainCatalogueJson())) {
    // The scene the knight plays in, at difficulty 0 (the upgrade tests raise it).
    SceneDifficulty::ResetClassWide_forTests();
    SceneDifficulty::Load_DefaultDifficulties();
    SceneNeighbours::hooks().currentSceneName = [] { return std::string("Suspense Fields"); };
    engine::GameObject* b = world.createObject("knight brain", nullptr, false);
    brain = b->addComponent<TestPlayerBrain>();
    auto* inst = b->addComponent<AbilityInstantiator>();
    brain->wire(knight, knight->incap(), inst);
    brain->_playerLocomotion = loco;
    brain->set_playerAbilitiesInfo({[this] { return &equipped; },
                                    [this](const std::string& n) -> std::optional<int32_t> {
                                      auto it = bought.find(n);
                                      if (it == bought.end()) return std::nullopt;
                                      return it->second;
                                    }});
    brain->set_gearNotice([this](int32_t what, AbilityClass c) { gearNotices.emplace_back(what, c); });
    b->setActive(true);
    knight->SetAbilityBrain(brain);
    knight->set_playerAbilBrain(brain);
    grip = world.createObject("right palm grip", &knight->gameObject());
    grip->transform().setLocalPosition({0.4f, 1.1f, 0.2f});
    knight->setBody(CharacterBodypart::rightPalmGrip_Transf, grip);
  }

  ~BrainField() {
    SceneNeighbours::hooks().currentSceneName = nullptr;
    SceneDifficulty::ResetClassWide_forTests();
  }

  const AbilityInfo& info(const char* inGameName) {
    return *AbilityManager::instance()->getAbilInfo_from_InGameName(inGameName);
  }
  AbilityClass cls(const char* name) { return engine::TypeRegistry::instance().findByName(name); }
};

}  // namespace hw::test
