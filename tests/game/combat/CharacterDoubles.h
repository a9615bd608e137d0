// A test character, a test ability and a test brain for the character and ability-framework tests,
// with a catalogue made from text. None of them is content: they exist only in the test binaries.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CombatDoubles.h"
#include "engine/content/data_assets.h"
#include "engine/content/object_tree.h"
#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "game/combat/Character.h"
#include "game/combat/abilities/AbilityInstantiator.h"
#include "game/combat/abilities/AbilityManager.h"
#include "game/combat/abilities/CharacterAbility.h"
#include "game/combat/abilities/I_AbilityBrain.h"
#include "game/combat/register_combat.h"
#include "game/presentation/Dissolver.h"

namespace hw::test {

/// A character that records its events (frame numbers of the world's clock).
class TestCharacter : public Character {
 public:
  TestCharacter() {
    set_statCurves(identityCurves(startHealth_forNext));
    set_Level_1based(1);
    _combatantKind = CombatantKind::Monster;
  }
  static inline float startHealth_forNext = 100;

  int awakes = 0, starts = 0, updates = 0;
  std::vector<int64_t> zeroHealthFrames, hitFrames, healFrames;
  std::vector<float> hits, heals;
  /// When set, zero health starts the death: announce, hide the body, destroy once hidden.
  bool dieOnZeroHealth = false;
  bool dying = false;
  int64_t destroyRequestedFrame = -1;

  void setDissolver(Dissolver* d) { _dissolveScript = d; }
  void setBrain(engine::Component* b) { _abilityBrain = b; }
  void setBody(CharacterBodypart part, engine::GameObject* go) { _body[static_cast<size_t>(part)] = go; }
  void addRenderer(engine::Renderer* r) { _renderers.emplace_back(r); }
  int64_t frame() const { return world().clock().frameCount; }

 protected:
  void CharacterAwake() override { ++awakes; }
  void CharacterStart() override { ++starts; }
  void CharacterUpdate() override {
    ++updates;
    if (dying && destroyRequestedFrame < 0) {
      Dissolver* d = dissolveScript();
      if (!d || !d->isHideFading()) {
        destroyRequestedFrame = frame();
        Destroy_our_GameObj();
      }
    }
  }
  void OnZeroHealth() override {
    zeroHealthFrames.push_back(frame());
    if (dieOnZeroHealth && !dying) {
      dying = true;
      notify_will_die(false);
      if (Dissolver* d = dissolveScript()) d->Hide(0.6f, false);
    }
  }
  void OnHit(float d, glm::vec3) override {
    hits.push_back(d);
    hitFrames.push_back(frame());
  }
  void OnHealed(float h, glm::vec3) override {
    heals.push_back(h);
    healFrames.push_back(frame());
  }
};

/// A brain stand-in: adds its extras to the parameter table and spawns abilities.
class TestBrain : public engine::Component, public I_AbilityBrain {
 public:
  AbilityParamTable extras;
  int fills = 0;
  void internal_fill_ExtraParams_forAbility(AbilityParamTable& table, AbilityClass) override {
    ++fills;
    for (auto& [k, v] : extras) table[k] += v;
  }
};

/// A test ability: reads "_dmg", "_interval", "_limit" and "_lifetime" when ready and glues itself
/// onto its target at birth; each tick gives `_dmg` through the usual adjustment.
class TestStrike : public CharacterAbility {
 public:
  float dmg = -30;
  bool adjust = true;
  bool trashcanEachTarget = false;
  /// Keeps the times and frames of ticks and late steps (benchmarks switch it off).
  bool record = true;
  /// Run inside each tick (after counting it).
  std::function<void(TestStrike&)> duringTick;
  int ticks = 0, starts = 0, updates = 0, lateUpdates = 0, destroys = 0, restarts = 0;
  std::vector<double> tickTimes, lateTimes;
  std::vector<int64_t> tickFrames;
  size_t lastOthers = 0;
  /// The other glued abilities the last tick was given (kept while `record` is on).
  std::vector<const CharacterAbility*> lastOthersList;
  float instantiatedTime_atCreation = 0, instantiatedTime_atReady = 0;

  void Awake_callback() override {
    CharacterAbility::Awake_callback();
    instantiatedTime_atCreation = cdata()._abilInstantiatedTime;
  }
  void OnAbility_Ready() override {
    instantiatedTime_atReady = cdata()._abilInstantiatedTime;
    if (!hasParameter_value(*this, "_dmg")) return;
    dmg = getParameter_value(*this, "_dmg");
    const float interval = getParameter_value(*this, "_interval");
    const int limit = static_cast<int>(getParameter_value(*this, "_limit"));
    const float lifetime = getParameter_value(*this, "_lifetime");
    if (lifetime > 0) AutoKillAfter(lifetime);
    if (Character* t = cdata()._targetAtBirthTime.get()) t->GlueAbility(*this, interval, limit);
  }
  void OnAbilityStart() override { ++starts; }
  void AbilityUpdate() override { ++updates; }
  void AbilityLateUpdate() override {
    ++lateUpdates;
    if (record) lateTimes.push_back(world().clock().time);
  }
  void OnAbilityDestroy() override { ++destroys; }
  void OnSceneRestart() override {
    ++restarts;
    KillAbility(0, true);
  }
  std::optional<HealthChange_AbilOutput> GiveStatChanges(const std::vector<CharacterAbility*>& others) override {
    ++ticks;
    if (record) {
      tickTimes.push_back(world().clock().time);
      tickFrames.push_back(world().clock().frameCount);
    }
    lastOthers = others.size();
    if (record) lastOthersList.assign(others.begin(), others.end());
    if (duringTick) duringTick(*this);
    if (trashcanEachTarget)
      if (Character* t = cdata().currTargChar.get()) trashcan().insert(t->id());
    float h = dmg;
    if (adjust) sct().health_StatChange_usualAdjust(h);
    return HealthChange_AbilOutput(h, true);
  }
};

/// A second ability class without catalogue defaults of its own beyond "_x".
class TestWard : public TestStrike {};

inline void registerTestTypes() {
  registerCombatTypes();
  auto& r = engine::TypeRegistry::instance();
  r.add<TestCharacter, Character>("TestCharacter");
  r.add<TestBrain, engine::Component>("TestBrain");
  r.add<TestStrike, CharacterAbility>("TestStrike");
  r.add<TestWard, TestStrike>("TestWard");
}

/// The default test catalogue: "Test Strike" (template "Test Strike", player ability) and
/// "Test Ward" (a testing ability).
inline std::string testCatalogueJson(const std::string& strikeDefaults =
                                         R"("_keys": ["_dmg", "_interval", "_limit", "_lifetime"],
                                            "_vals": [{"_defaultVal": -30}, {"_defaultVal": 0},
                                                      {"_defaultVal": 1}, {"_defaultVal": 0}])") {
  return R"({"format": "hearthward.data", "version": 1, "type": "AbilityManager", "fields": {
    "typeToInfo_keys": ["TestStrike", "TestWard"],
    "typeToInfo_values": [
      {"_abilityPrefab": "Test Strike", "inGameName": "Test Strike", "gist": "Magical",
       "_interruptTimePenalty": 0.75, "_isUsableByPlayer": true, )" +
         strikeDefaults + R"(},
      {"inGameName": "Test Ward", "_isUsableByPlayer": true, "_isFor_TestingGame": true,
       "_keys": ["_x"], "_vals": [{"_defaultVal": 1}]}
    ]}})";
}

/// Installs a catalogue made from text for the life of the object, and the test template.
class TestCatalogue {
 public:
  explicit TestCatalogue(const std::string& json = testCatalogueJson()) {
    registerTestTypes();
    engine::content::ContentReport report;
    std::unique_ptr<engine::DataAsset> asset = engine::DataAssets::fromText("AbilityManager", json, report);
    for (const auto& issue : report.issues) ADD_FAILURE() << issue.line();
    catalogue_.reset(dynamic_cast<AbilityManager*>(asset.release()));
    AbilityManager::useCatalogue(catalogue_.get());
    engine::content::ContentReport tr;
    auto t = engine::content::Template::fromText(
        "Test Strike",
        R"({"format": "hearthward.template", "version": 1, "root": {"name": "Test Strike", "components": [{"type": "TestStrike"}]}})",
        tr);
    for (const auto& issue : tr.issues) ADD_FAILURE() << issue.line();
    engine::content::Template::remember(std::move(t));
  }
  ~TestCatalogue() { AbilityManager::useCatalogue(nullptr); }
  AbilityManager& operator*() { return *catalogue_; }
  AbilityManager* operator->() { return catalogue_.get(); }

 private:
  std::unique_ptr<AbilityManager> catalogue_;
};

inline const AbilityInfo& strikeInfo(AbilityManager& m) {
  return *m.getAbilityInfo(engine::TypeRegistry::instance().find<TestStrike>());
}

}  // namespace hw::test
