#include "apps/hearthward/kinds_sample.h"

#include <optional>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "apps/hearthward/sample_fight.h"
#include "engine/content/data_assets.h"
#include "engine/content/object_tree.h"
#include "engine/core/camera.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "game/combat/Character_Incapacitations.h"
#include "game/combat/hud/FloatingNameplates_Manager.h"
#include "game/combat/abilities/AbilityCharger.h"
#include "game/combat/abilities/AbilityInstantiator.h"
#include "game/combat/abilities/AbilityManager.h"
#include "game/foundation/Core.h"
#include "game/foundation/Monobehoover.h"
#include "game/monsters/FightZone.h"
#include "game/monsters/MonsterCharacter.h"
#include "game/monsters/kinds/MonsterKindBrains.h"
#include "game/player/PlayerAbilBrain.h"
#include "game/player/PlayerCamera_Follow.h"
#include "game/presentation/CameraProbesSampler.h"
#include "game/player/PlayerCharacter.h"
#include "game/player/PlayerKnightLocomotion.h"

namespace hw::demo {

namespace {

using namespace engine;

/// Each monster in turn charges the abilities of its rules one after another through its own
/// charger (so its nameplate shows the ability's icon with the progress ring) and plays the use
/// animation when the charge is nearly full; a short pause follows each charge. Nothing is spawned.
class KindsSampleDirector : public Monobehoover {
 public:
  std::vector<Handle<GameObject>> monsters;

 protected:
  void Update_callback() override {
    const double now = world().clock().time;
    if (_next.size() != monsters.size()) {
      _next.assign(monsters.size(), 0.0);
      _rule.assign(monsters.size(), 0);
      for (size_t i = 0; i < _next.size(); ++i) _next[i] = now + kFirstCharge + kStagger * static_cast<double>(i);
    }
    for (size_t i = 0; i < monsters.size(); ++i) {
      GameObject* go = monsters[i].get();
      auto* m = go ? go->getComponent<MonsterCharacter>() : nullptr;
      auto* brain = m ? dynamic_cast<MonsterKindBrain*>(m->abilityBrain()) : nullptr;
      AbilityCharger* charger = brain ? brain->abilCharger() : nullptr;
      if (!charger || charger->isCharging() || now < _next[i]) continue;
      if (brain->rules().empty()) brain->OnMatrixBrain_Init();
      const auto& table = brain->abil_toChooseRule();
      if (table.empty()) continue;
      const auto& entry = table[static_cast<size_t>(_rule[i]++) % table.size()];
      if (!entry.info) continue;
      charger->BeginCharging(*entry.info, true, {}, {}, {},
                             [brain](AbilityClass c) { brain->Launch_UseAbility_Anim(c); },
                             entry.rules.do_useAnim_when_ChargedPcnt);
      _next[i] = now + kPauseAfterCharge;  // counted from the start: the charge itself takes 0.6-1.5 s
    }
  }

 private:
  static constexpr double kFirstCharge = 0.5, kStagger = 0.35, kPauseAfterCharge = 2.2;
  std::vector<double> _next;
  std::vector<int> _rule;
};

void buildNameplateArea(World& w) {
  GameObject* canvasGo = w.createObject("Nameplates Canvas");
  canvasGo->addComponent<ui::RectTransform>();
  canvasGo->addComponent<ui::Canvas>()->sortingOrder = 4;
  ui::UiSystem::ensure(w).refreshCanvases();
  auto* area = w.createObject("Nameplate Area", canvasGo)->addComponent<ui::RectTransform>();
  area->setAnchors({0, 0}, {1, 1});
  area->setOffsetMin({0, 0});
  area->setOffsetMax({0, 0});
  GameObject* managerGo = w.createObject("Floating Nameplates", nullptr, false);
  auto* manager = managerGo->addComponent<FloatingNameplates_Manager>();
  const content::Template* t = content::Template::find("Monster Nameplate");
  GameObject* plate = t ? t->instantiate(w) : nullptr;
  if (plate) plate->setActive(false);
  manager->_monsterNameplatePrefab = plate;
  manager->_area = area;
  managerGo->setActive(true);
}

}  // namespace

void registerKindsSampleTypes() {
  auto& r = TypeRegistry::instance();
  r.add<KindsSampleDirector, Monobehoover>("KindsSampleDirector");
}

KindsSample::KindsSample(World& world) {
  registerKindsSampleTypes();
  if (const content::Template* dome = content::Template::find("Sky Dome")) dome->instantiate(world);
  buildNameplateArea(world);
  FloatingNameplates_Manager* manager = FloatingNameplates_Manager::instance();
  for (int i = 0; i < 7; ++i) {
    const content::Template* t = content::Template::find(kKindTemplates[i]);
    GameObject* go = t ? t->instantiate(world) : nullptr;
    if (!go) {
      log::error(std::string("kinds sample: the template \"") + kKindTemplates[i] + "\" could not be built");
      monsters_.emplace_back();
      continue;
    }
    // A row across the view, facing the camera, staggered; the gap in the middle leaves the scene's
    // knight standing between the melee kinds and the others, for scale; the others start right of
    // the field's camp fire (at x 2.6), so no one stands in it.
    const float x = i < 3 ? -7.0f + 2.2f * static_cast<float>(i) : 4.0f + 1.95f * static_cast<float>(i - 3);
    go->transform().setPosition({x, 0.0f, (i % 2) ? 0.6f : -0.6f});
    go->transform().setRotation(lookRotation(glm::vec3(0, 0, -1)));
    auto* m = go->getComponent<MonsterChar_with_ui_ChargeSlot>();
    if (m) {
      m->set_Level_1based(1 + i % 5);
      if (CharacterNameplate* plate = manager ? manager->CreateNameplate_forChar(*m) : nullptr) m->assignNameplate(plate);
    }
    monsters_.emplace_back(go);
  }
  GameObject* directorGo = world.createObject("Kinds Sample", nullptr, false);
  directorGo->addComponent<KindsSampleDirector>()->monsters = monsters_;
  directorGo->setActive(true);
}

}  // namespace hw::demo

// The kinds' fight sample ---------------------------------------------------------------------------------

namespace hw::demo {

namespace {

using namespace engine;

constexpr float kFightRepathSec = 0.5f;
constexpr float kFightWalkUntil = 2.2f;     // the knight stops walking this close (metres)
constexpr float kFightStrikeWithin = 2.6f;  // and strikes from this close
constexpr float kFightStrikeEverySec = 1.2f;
/// The two monsters' places in the field's spawn hollow.
const glm::vec3 kFightPlaces[2] = {{-17.5f, 0.0f, 13.0f}, {-14.5f, 0.0f, 15.0f}};

/// The knight's side of the fight (see the header).
class KindsFightDuel : public Monobehoover {
 public:
  Handle<PlayerCharacter> knight;
  std::vector<Handle<SimpleMonster_for_MatrixAbilBrain>> monsters;
  Handle<AbilityInstantiator> instantiator;
  double stunAtSec = -1;

 protected:
  void Update_callback() override {
    if (stunAtSec >= 0 && !_stunned && world().clock().time >= stunAtSec) {
      _stunned = true;
      for (const auto& h : monsters)
        if (SimpleMonster_for_MatrixAbilBrain* m = h.get(); m && m->incap()) m->incap()->_incapacit_stunned.Lock(this);
    }
    PlayerCharacter* k = knight.get();
    if (!k || k->is_will_die() || Core::isPaused()) return;
    const glm::vec3 kp = k->transform().position();
    SimpleMonster_for_MatrixAbilBrain* target = nullptr;
    float d = 0;
    for (const auto& h : monsters) {
      SimpleMonster_for_MatrixAbilBrain* m = h.get();
      if (!m || m->is_will_die()) continue;
      const glm::vec3 mp = m->transform().position();
      const float dm = glm::length(glm::vec2(kp.x - mp.x, kp.z - mp.z));
      if (!target || dm < d) {
        target = m;
        d = dm;
      }
    }
    if (!target) return;
    const double now = world().clock().time;
    if (now - _lastPath >= kFightRepathSec && (d > kFightWalkUntil || !_standing)) {
      _lastPath = now;
      // Far: a path to the monster; near: a path to where the knight stands, so it stops there.
      _standing = d <= kFightWalkUntil;
      if (PlayerKnightLocomotion* loco = k->playerLocomotion())
        loco->SetNavDestin_viaTouch(_standing ? kp : target->transform().position());
    }
    if (d <= kFightStrikeWithin && now - _lastStrike >= kFightStrikeEverySec) {
      _lastStrike = now;
      if (AbilityInstantiator* inst = instantiator.get()) strikeWithSampleBlow(*inst, *k, *target);
    }
  }

 private:
  double _lastPath = -1e9, _lastStrike = -1e9;
  bool _standing = false;
  bool _stunned = false;
};

}  // namespace

void registerKindsFightSampleTypes() {
  registerSampleFightTypes();
  auto& r = TypeRegistry::instance();
  if (r.find<KindsFightDuel>()) return;
  r.add<KindsFightDuel, Monobehoover>("KindsFightDuel");
}

KindsFightSample::KindsFightSample(World& world, const std::string& kind, double stunAtSec) {
  registerKindsFightSampleTypes();
  // The sample's catalogue: its blow and the packaged rows of the kinds' abilities.
  catalogue_ = kind.empty()
                   ? makeSampleFightCatalogue("kinds fight sample", {"Gash", "RecklessCut", "AimedShot", "RecklessBarrage"})
                   : makeSampleFightCatalogue("kinds fight sample",
                                              {"Gash", "RecklessCut", "AimedShot", "RecklessBarrage", "DetainingPoke",
                                               "LuckyJab", "DeterringGrowl", "Haunt", "SoulSteal", "SpectralBond",
                                               "Autosuggestion", "BranchScratch", "ThornKernelToss", "PeskyNip",
                                               "DozingPollen", "HardenedCarapace", "LashOut"});
  if (!catalogue_) return;
  AbilityManager::useCatalogue(catalogue_.get());

  // The scene's camera rig keeps following the knight, so the fight stays in view wherever it goes.
  const SampleField field = findSampleField(world);
  PlayerCamera_Follow* follow = nullptr;
  if (field.cameraGo) {
    GameObject* rig = field.cameraGo;
    while (rig->parent()) rig = rig->parent();
    follow = rig->getComponent<PlayerCamera_Follow>();
    if (!follow) follow = rig->addComponent<PlayerCamera_Follow>();
  }

  GameObject* fightGo = world.createObject("Fight Zone");
  if (!FightZone::instance()) fightGo->addComponent<FightZone>();
  auto* spawner = world.createObject("Stand-in Spawner")->addComponent<SampleHollowSpawner>();
  spawner->centre = kFieldSpawnHollow;

  PlayerCharacter* knight = placeSampleKnight(world, field, "kinds fight sample");
  if (!knight) return;
  knight_ = Handle<Component>(knight);
  // Framed as the play scenes frame the knight: the rig 18.9 m up and 21.8 m behind it, pitched
  // 38 degrees down, the camera on the rig with the play camera's 36 degree view (the field's
  // probe sampler, which would move the camera's arm and set its view, is taken off).
  if (follow && field.camera) {
    GameObject& rig = follow->gameObject();
    for (auto* sampler : rig.getComponentsInChildren<CameraProbesSampler>(true)) world.destroy(sampler);
    rig.transform().setPosition(knight->gameObject().transform().position() + glm::vec3(0, 18.9f, -21.8f));
    rig.transform().setRotation(glm::quat(glm::radians(glm::vec3(38, 0, 0))));
    for (GameObject* g = field.cameraGo; g && g != &rig; g = g->parent()) {
      g->transform().setLocalPosition(glm::vec3(0));
      g->transform().setLocalRotation(glm::quat(1, 0, 0, 0));
    }
    field.camera->fieldOfView = 36;
  }
  if (follow) follow->follow(&knight->gameObject());
  auto* brain = dynamic_cast<PlayerAbilBrain*>(knight->playerAbilBrain());

  GameObject* duelGo = world.createObject("Kinds Fight", nullptr, false);
  auto* duel = duelGo->addComponent<KindsFightDuel>();
  duel->knight = knight;
  duel->stunAtSec = stunAtSec;
  duel->instantiator = brain ? brain->abilityInstantiator() : nullptr;
  for (int i = 0; i < 2; ++i) {
    const char* name = kind.empty() ? kKindsFightTemplates[i] : kind.c_str();
    const content::Template* t = content::Template::find(name);
    GameObject* go = t ? t->instantiate(world, kFightPlaces[i], glm::quat(1, 0, 0, 0), nullptr, true) : nullptr;
    auto* m = go ? go->getComponent<SimpleMonster_for_MatrixAbilBrain>() : nullptr;
    if (!m) {
      log::error(std::string("kinds fight sample: the template \"") + name + "\" gave no monster");
      monsters_.emplace_back();
      continue;
    }
    m->set_Level_1based(2);  // every rule of both kinds
    m->Deploy(true, spawner, nullptr, true);
    monsters_.emplace_back(m);
    duel->monsters.emplace_back(m);
  }
  duelGo->setActive(true);
}

KindsFightSample::~KindsFightSample() {
  if (AbilityManager::instance() == catalogue_.get()) AbilityManager::useCatalogue(nullptr);
}

PlayerCharacter* KindsFightSample::knight() const { return dynamic_cast<PlayerCharacter*>(knight_.get()); }

SimpleMonster_for_MatrixAbilBrain* KindsFightSample::monster(int ix) const {
  if (ix < 0 || static_cast<size_t>(ix) >= monsters_.size()) return nullptr;
  return dynamic_cast<SimpleMonster_for_MatrixAbilBrain*>(monsters_[static_cast<size_t>(ix)].get());
}

}  // namespace hw::demo
