#include "apps/hearthward/monster_sample.h"

#include <cmath>
#include <string>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "apps/hearthward/sample_fight.h"
#include "engine/content/object_tree.h"
#include "engine/core/camera.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/navigation/nav_mover.h"
#include "game/combat/abilities/AbilityInstantiator.h"
#include "game/combat/abilities/AbilityManager.h"
#include "game/foundation/Core.h"
#include "game/foundation/Monobehoover.h"
#include "game/monsters/FightZone.h"
#include "game/progression/LootSpawn_Manager.h"
#include "game/monsters/MonsterCharacter.h"
#include "game/monsters/register_monsters.h"
#include "game/monsters/spawning/I_MonsterSpawnBehavior.h"
#include "game/player/PlayerAbilBrain.h"
#include "game/player/PlayerCharacter.h"
#include "game/player/PlayerKnightLocomotion.h"

namespace hw::demo {

namespace {

using namespace engine;

constexpr const char* kMonsterTemplate = "Test Monster";
constexpr float kApproachRepathSec = 0.5f;
constexpr float kWalkUntil = 2.2f;     // the knight stops walking this close (metres)
constexpr float kStrikeWithin = 2.6f;  // and strikes from this close
constexpr float kStrikeEverySec = 1.2f;
/// The player camera looks down at the middle of the duel from the side of the field's start (the
/// lit side of the fighters), 50 degrees up, far enough back for both, however far apart, to fit
/// in its view.
const glm::vec3 kCameraSide = glm::normalize(glm::vec3(7.0f, 0.0f, -10.0f));
constexpr float kCameraElevationDeg = 50.0f;
constexpr float kCameraLeastBack = 10.0f;  // metres from the middle of the duel
constexpr float kCameraBackPerApart = 0.75f;  // and this much more per metre between the two

/// Places the monster at the hollow's middle on the graph and completes at once.
class MonsterSampleSpawn : public Component, public I_MonsterSpawnBehavior {
 public:
  Handle<navigation::NavMover> mover;
  void notePlace_beforeDeploy(glm::vec3) override {}
  void Init(Object*, Object*) override {}
  void BeginSpawning(const Callback0& onComplete) override {
    if (navigation::NavMover* m = mover.get()) m->teleport(kSpawnHollow);
    completed_ = true;
    onComplete();
  }
  bool spawnCompleted() const override { return completed_; }

 private:
  bool completed_ = false;
};

/// The knight's side of the duel (see the header).
class MonsterSampleDuel : public Monobehoover {
 public:
  Handle<PlayerCharacter> knight;
  Handle<SimpleMonster_for_MatrixAbilBrain> monster;
  Handle<AbilityInstantiator> instantiator;
  Handle<Camera> camera;

 protected:
  void Update_callback() override {
    PlayerCharacter* k = knight.get();
    SimpleMonster_for_MatrixAbilBrain* m = monster.get();
    if (k && m) frameTheDuel(k->transform().position(), m->transform().position());
    if (!k || !m || m->is_will_die() || k->is_will_die() || Core::isPaused()) return;
    const double now = world().clock().time;
    const glm::vec3 kp = k->transform().position(), mp = m->transform().position();
    const float d = glm::length(glm::vec2(kp.x - mp.x, kp.z - mp.z));
    if (now - _lastPath >= kApproachRepathSec && (d > kWalkUntil || !_standing)) {
      _lastPath = now;
      // Far: a path to the monster; near: a path to where the knight stands, so it stops there.
      _standing = d <= kWalkUntil;
      if (PlayerKnightLocomotion* loco = k->playerLocomotion()) loco->SetNavDestin_viaTouch(_standing ? kp : mp);
    }
    if (d <= kStrikeWithin && now - _lastStrike >= kStrikeEverySec) {
      _lastStrike = now;
      if (AbilityInstantiator* inst = instantiator.get()) strikeWithSampleBlow(*inst, *k, *m);
    }
  }

 private:
  /// The camera looks at the middle of the two (see kCameraSide).
  void frameTheDuel(glm::vec3 kp, glm::vec3 mp) {
    Camera* cam = camera.get();
    if (!cam || mp.y < -1000.0f) return;  // a monster not yet placed stands far below the field
    const glm::vec3 middle = (kp + mp) * 0.5f + glm::vec3(0, 0.8f, 0);
    const float apart = glm::length(glm::vec2(mp.x - kp.x, mp.z - kp.z));
    const float el = glm::radians(kCameraElevationDeg);
    const glm::vec3 from = kCameraSide * std::cos(el) + glm::vec3(0, std::sin(el), 0);
    cam->transform().setPosition(middle + from * (kCameraLeastBack + kCameraBackPerApart * apart));
    cam->transform().lookAt(middle);
  }
  double _lastPath = -1e9, _lastStrike = -1e9;
  bool _standing = false;
};

}  // namespace

void registerMonsterSampleTypes() {
  registerMonstersTypes();
  registerSampleFightTypes();
  auto& r = TypeRegistry::instance();
  if (r.find<MonsterSampleDuel>()) return;
  r.add<MonsterSampleSpawn, Component>("MonsterSampleSpawn");
  r.add<MonsterSampleDuel, Monobehoover>("MonsterSampleDuel");
}

MonsterSample::MonsterSample(World& world) {
  registerMonsterSampleTypes();
  // The sample's catalogue: its blow and the packaged row of the monster's swipe.
  catalogue_ = makeSampleFightCatalogue("monster sample", {"MonsterTestStrike"});
  if (!catalogue_) return;
  AbilityManager::useCatalogue(catalogue_.get());

  const SampleField field = findSampleField(world);
  if (field.cameraGo) field.cameraGo->setParent(nullptr, true);  // off the scene's camera rig: the duel places it

  // The scene's fight: its registry, and a kill-reward table unless the scene has one (the test
  // field's pays the test monster; this one 3 / 5 / 8 gold by crowd).
  GameObject* fightGo = world.createObject("Fight Zone");
  if (!FightZone::instance()) fightGo->addComponent<FightZone>();
  if (!LootSpawn_Manager::instance()) {
    auto* loot = fightGo->addComponent<LootSpawn_Manager>();
    lvl_to_slainReward reward(1);
    reward._charLvl_toCrowdness[0]._crowdSize_toGold = {3, 5, 8};
    loot->setRewards("Test Monster", reward);
  }
  auto* spawner = world.createObject("Stand-in Spawner")->addComponent<SampleHollowSpawner>();
  spawner->centre = kSpawnHollow;

  PlayerCharacter* knight = placeSampleKnight(world, field, "monster sample");
  if (!knight) return;
  knight_ = Handle<Component>(knight);
  auto* brain = dynamic_cast<PlayerAbilBrain*>(knight->playerAbilBrain());

  const content::Template* monsterTemplate = content::Template::find(kMonsterTemplate);
  GameObject* monsterGo =
      monsterTemplate ? monsterTemplate->instantiate(world, kSpawnHollow, glm::quat(1, 0, 0, 0), nullptr, true) : nullptr;
  auto* monster = monsterGo ? monsterGo->getComponent<SimpleMonster_for_MatrixAbilBrain>() : nullptr;
  if (!monster) {
    log::error("monster sample: the template \"" + std::string(kMonsterTemplate) + "\" gave no monster");
    return;
  }
  auto* spawn = monsterGo->addComponent<MonsterSampleSpawn>();
  spawn->mover = monsterGo->getComponent<navigation::NavMover>();
  monster->set_spawnBehavior(spawn);
  monster->set_Level_1based(1);
  monster->Deploy(false, spawner, nullptr, true);
  monster_ = Handle<Component>(monster);

  GameObject* duelGo = world.createObject("Duel", nullptr, false);
  auto* duel = duelGo->addComponent<MonsterSampleDuel>();
  duel->knight = knight;
  duel->monster = monster;
  duel->instantiator = brain ? brain->abilityInstantiator() : nullptr;
  duel->camera = field.camera;
  duelGo->setActive(true);
}

MonsterSample::~MonsterSample() {
  if (AbilityManager::instance() == catalogue_.get()) AbilityManager::useCatalogue(nullptr);
}

PlayerCharacter* MonsterSample::knight() const { return dynamic_cast<PlayerCharacter*>(knight_.get()); }

SimpleMonster_for_MatrixAbilBrain* MonsterSample::monster() const {
  return dynamic_cast<SimpleMonster_for_MatrixAbilBrain*>(monster_.get());
}

}  // namespace hw::demo
