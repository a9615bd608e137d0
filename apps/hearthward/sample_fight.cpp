/*
 * Supplies the shared parts of a sample fight: one test ability, the catalogue that describes it,
 * a square spawn border, and the lookup and setup of the field and its knight. The ability's class
 * name links three things: the registered type, the component in its template and the key of its
 * catalogue row. A caller builds the catalogue and makes it the current one with
 * AbilityManager::useCatalogue, then finds the field and passes the result on to place the knight.
 * Strikes look their row up in whichever catalogue is current at that moment.
 */
#include "apps/hearthward/sample_fight.h"

#include <optional>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/content/data_assets.h"
#include "engine/content/object_tree.h"
#include "engine/core/camera.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "game/combat/StatChangeTools.h"
#include "game/combat/abilities/AbilityCustomData.h"
#include "game/combat/abilities/AbilityInstantiator.h"
#include "game/combat/abilities/AbilityManager.h"
#include "game/combat/abilities/CharacterAbility.h"
#include "game/player/PlayerAbilBrain.h"
#include "game/player/PlayerCharacter.h"
#include "game/player/PlayerKnightLocomotion.h"

namespace hw::demo {

namespace {

using namespace engine;

constexpr const char* kBlowTemplate = "Sample Blow";

// The target gets the blow glued to it on ready, while damage and aggro are handed over later,
// when GiveStatChanges is called.
class SampleBlow : public PlayerCharacterAbility {
 protected:
  void OnAbility_Ready() override {
    _dmg = getParameter_value(*this, "_dmg");
    AutoKillAfter(0.3f);
    if (Character* t = cdata()._targetAtBirthTime.get()) t->GlueAbility(*this, 0, 1);
  }
  void OnSceneRestart() override { KillAbility(0, true); }
  std::optional<HealthChange_AbilOutput> GiveStatChanges(const std::vector<CharacterAbility*>&) override {
    if (Character* t = cdata().currTargChar.get()) AggroCurrTarg_atOwner(*t, 7);
    // The adjustment works on a copy, so _dmg keeps the value read from the catalogue row.
    float h = _dmg;
    sct().health_StatChange_usualAdjust(h);
    return HealthChange_AbilOutput(h, true);
  }

 private:
  float _dmg = 0;
};

// The _abilityPrefab text must match kBlowTemplate, and the key must match the registered class
// name. Damage is a negative health change, hence -8.
constexpr const char* kBlowCatalogue = R"({"format": "hearthward.data", "version": 1, "type": "AbilityManager",
  "fields": {
    "typeToInfo_keys": ["SampleBlow"],
    "typeToInfo_values": [
      {"_abilityPrefab": "Sample Blow", "inGameName": "Sample Blow", "gist": "Physical",
       "_isFor_TestingGame": true, "_keys": ["_dmg"], "_vals": [{"_defaultVal": -8}]}
    ]}})";

}  // namespace

// Projects p onto one side of a square of half-width 4.6 around centre, clamped to the side's
// ends. With ix 0 and p at the centre, t is 42.32 / 84.64 = 0.5, giving centre + (0, 0, -4.6). The
// result takes its height from centre, not from p.
glm::vec3 SampleHollowSpawner::nearestPoint_onBorderEdge(int ix, glm::vec3 p) const {
  const float r = 4.6f;
  const glm::vec3 c = centre;
  const glm::vec3 corners[4] = {c + glm::vec3(-r, 0, -r), c + glm::vec3(r, 0, -r), c + glm::vec3(r, 0, r),
                                c + glm::vec3(-r, 0, r)};
  // The mask wraps the index, so edge 3 runs from the last corner back to corner 0.
  const glm::vec3 a = corners[ix & 3], b = corners[(ix + 1) & 3];
  const glm::vec3 ab = b - a;
  const float t = glm::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
  return a + ab * t;
}

void registerSampleFightTypes() {
  auto& r = TypeRegistry::instance();
  // Both types are added together, so finding one is enough to make repeated calls harmless.
  if (r.find<SampleBlow>()) return;
  r.add<SampleBlow, PlayerCharacterAbility>("SampleBlow");
  r.add<SampleHollowSpawner, Component>("SampleHollowSpawner");
}

std::unique_ptr<AbilityManager> makeSampleFightCatalogue(const char* who,
                                                         std::initializer_list<const char*> packagedClasses) {
  // Types come first because the template and catalogue texts below refer to SampleBlow by name.
  registerSampleFightTypes();
  const std::string prefix = std::string(who) + ": ";
  {
    content::ContentReport report;
    auto t = content::Template::fromText(
        kBlowTemplate,
        R"({"format": "hearthward.template", "version": 1, "root": {"name": "Sample Blow",
            "components": [{"type": "SampleBlow"}]}})",
        report);
    for (const auto& issue : report.issues) log::error(prefix + issue.line());
    if (t) content::Template::remember(std::move(t));
  }
  content::ContentReport report;
  std::unique_ptr<DataAsset> asset = DataAssets::fromText(AbilityManager::kAssetName, kBlowCatalogue, report);
  for (const auto& issue : report.issues) log::error(prefix + issue.line());
  std::unique_ptr<AbilityManager> catalogue(dynamic_cast<AbilityManager*>(asset.release()));
  if (!catalogue) return nullptr;
  // Packaged rows are optional: a class without a row is skipped, and the catalogue is still
  // returned with the blow alone.
  if (auto* packaged = DataAssets::load<AbilityManager>(AbilityManager::kAssetName)) {
    bool added = false;
    for (const char* cls : packagedClasses)
      if (const AbilityInfo* row = packaged->getAbilInfo_from_className(cls)) {
        // Keys and values are parallel lists, so both must grow together to keep each row under
        // its class name.
        catalogue->typeToInfo_keys.emplace_back(cls);
        catalogue->typeToInfo_values.push_back(*row);
        added = true;
      }
    if (added) catalogue->onAfterLoad();
  }
  return catalogue;
}

void strikeWithSampleBlow(AbilityInstantiator& instantiator, PlayerCharacter& knight, Character& target) {
  const AbilityManager* catalogue = AbilityManager::instance();
  // Without a current catalogue, or without a row for the blow in it, the strike does nothing.
  const AbilityInfo* info = catalogue ? catalogue->getAbilityInfo(TypeRegistry::instance().find<SampleBlow>()) : nullptr;
  if (info) instantiator.InstantiateAbil(Abil_std_InstantiationArgs(&knight, info, &knight.gameObject(), &target));
}

SampleField findSampleField(World& world) {
  SampleField f;
  if (Scene* scene = world.activeScene())
    for (GameObject* g : scene->rootObjects()) {
      if (g->name() == "Start Point") f.start = g;
      // The first camera found is kept, whereas a later "Start Point" root would replace an
      // earlier one.
      if (!f.cameraGo) f.cameraGo = g->name() == "Player Camera" ? g : g->findChild("Player Camera");
      if (g->name() == "Knight") g->setActive(false);  // the stand-in body the knight replaces
    }
  f.camera = f.cameraGo ? f.cameraGo->getComponent<Camera>() : nullptr;
  return f;
}

PlayerCharacter* placeSampleKnight(World& world, const SampleField& field, const char* who) {
  const content::Template* knightTemplate = content::Template::find("Knight");
  // A field without a start point puts the knight at (0, 0, -10).
  const glm::vec3 at = field.start ? field.start->transform().position() : glm::vec3(0, 0, -10);
  GameObject* knightGo = knightTemplate ? knightTemplate->instantiate(world, at, glm::quat(1, 0, 0, 0)) : nullptr;
  PlayerCharacter* knight = knightGo ? knightGo->getComponent<PlayerCharacter>() : nullptr;
  if (!knight) {
    log::error(std::string(who) + ": the template \"Knight\" gave no knight");
    return nullptr;
  }
  knight->set_playerCamera(field.camera);
  if (PlayerKnightLocomotion* loco = knight->playerLocomotion()) loco->_playerOnSpawn_startLocation = field.start;
  // The brain gets callbacks that report no ability list and no value for any name.
  if (auto* brain = dynamic_cast<PlayerAbilBrain*>(knight->playerAbilBrain()))
    brain->set_playerAbilitiesInfo({[]() -> const std::vector<std::optional<std::string>>* { return nullptr; },
                                    [](const std::string&) { return std::nullopt; }});
  return knight;
}

}  // namespace hw::demo
