// A monster world with makers for spawn areas, links and a monster template that carries the
// standard spawn behaviour (an inactive object the dispensers copy).
#pragma once

#include <string>
#include <vector>

#include "engine/content/object_tree.h"
#include "engine/core/content_report.h"
#include "engine/core/random.h"
#include "game/foundation/geometry/GeometryContent.h"
#include "game/foundation/geometry/Tarnwick_CubicSpline_GOsOnPoints.h"
#include "game/monsters/spawning/MonsterSpawnBehavior.h"
#include "game/monsters/spawning/MonsterSpawn_Manager.h"
#include "game/monsters/spawning/MonsterSpawner.h"
#include "game/monsters/spawning/register_spawning.h"
#include "game/scenes/BasicTutorialManager.h"
#include "tests/game/monsters/MonsterWorld.h"

namespace hw::test {

// A monster that starts its own spawn behaviour when deployed and counts how often that reports
// completion, so tests can tell never, once and twice apart.
class SpawnTestMonster : public TestMonster {
 public:
  void setSpawnBehavior(engine::Component* c) { _spawnBehavior = c; }
  int spawnCompletions = 0;
  void OnSpawnComplete() { ++spawnCompletions; }

 protected:
  // The base class finishes its deployment first, then spawning begins. BeginSpawning may complete
  // before it returns, as in a deploy without a link. With no spawn behaviour set the cast gives
  // null and the count stays 0.
  void OnDeployFinal(bool quietly) override {
    TestMonster::OnDeployFinal(quietly);
    if (auto* b = dynamic_cast<I_MonsterSpawnBehavior*>(_spawnBehavior.get()))
      b->BeginSpawning(Callback0(this, &SpawnTestMonster::OnSpawnComplete));
  }
};

inline void registerSpawningTestTypes() {
  registerMonsterTestTypes();
  registerSpawningTypes();
  auto& r = engine::TypeRegistry::instance();
  // The registry is shared by the whole process and this runs for each world built, so the check
  // stops a second registration of the type.
  if (!r.find<SpawnTestMonster>()) r.add<SpawnTestMonster, TestMonster>("SpawnTestMonster");
}

// Resets the shared spawning state both on entry and on exit, so that neither an earlier test nor
// a later one in the same process is affected.
struct SpawningWorld : MonsterWorld {
  SpawningWorld() {
    registerSpawningTestTypes();
    MonsterSpawn_Manager::ResetInstance_forTests();
    BasicTutorialManager::isWaitingToShowTutorial(false);
    BasicTutorialManager::isShowingTutorial(false);
    // A fixed seed makes the random picks repeat from run to run.
    engine::Random::shared().seed(20261219);
    // Template names are numbered from 1 again in each world, so a template remembered by an
    // earlier test could otherwise be found under the same name.
    engine::content::Template::clearCache();
  }
  ~SpawningWorld() {
    engine::content::Template::clearCache();
    MonsterSpawn_Manager::ResetInstance_forTests();
    BasicTutorialManager::isWaitingToShowTutorial(false);
    BasicTutorialManager::isShowingTutorial(false);
  }

  /// A monster template (remembered under a fresh name) with the standard spawn behaviour using
  /// the given kinds; the monsters copied from it carry `objectName`.
  std::string monsterTemplate(SpawnType mask = SpawnType::InstantSpawnInZone | SpawnType::DigOut | SpawnType::Descend,
                              const std::string& objectName = "Test Monster") {
    const std::string name = "spawn test template " + std::to_string(++templates);
    // objectName is pasted into the JSON unescaped, so it must not contain quotes or backslashes.
    // The @ references tie the monster and its behaviour to each other, as loneMonster does by
    // hand.
    const std::string text = R"({"format": "hearthward.template", "version": 1, "root": {"name": ")" + objectName +
                             R"(", "components": [
        {"type": "SpawnTestMonster", "id": "m", "_spawnBehavior": "@b"},
        {"type": "Simple_MonsterSpawnBehavior", "id": "b", "_OWNER_character": "@m", "_spawnType_mask": )" +
                             std::to_string(static_cast<int>(mask)) + "}]}}";
    engine::content::ContentReport report;
    auto t = engine::content::Template::fromText(name, text, report);
    EXPECT_TRUE(t) << report.firstLine();
    // The template is moved away here, and the returned name is the key to it, ready to be passed
    // to row().
    engine::content::Template::remember(std::move(t));
    return name;
  }
  /// A template whose root carries no monster.
  std::string plainTemplate() {
    // Shares its counter with monsterTemplate: after one monster template the first plain one is
    // "spawn test plain 2".
    const std::string name = "spawn test plain " + std::to_string(++templates);
    engine::content::ContentReport report;
    engine::content::Template::remember(engine::content::Template::fromText(
        name, R"({"format": "hearthward.template", "version": 1, "root": {"name": "plain"}})", report));
    return name;
  }
  /// A monster made directly, inactive until deployed.
  SpawnTestMonster* loneMonster(SpawnType mask = SpawnType::InstantSpawnInZone | SpawnType::DigOut |
                                                 SpawnType::Descend | SpawnType::CrawlOut) {
    // Created inactive so that the components can be added and wired to each other before the
    // monster goes live.
    engine::GameObject* go = world.createObject("lone monster", nullptr, false);
    auto* m = go->addComponent<SpawnTestMonster>();
    auto* b = go->addComponent<Simple_MonsterSpawnBehavior>();
    b->_OWNER_character = engine::Handle<Character>(m);
    b->_spawnType_mask = mask;
    m->setSpawnBehavior(b);
    return m;
  }
  int templates = 0;

  // Builds an area with its dispenser on a child object and wires the two together.
  MonsterSpawner* area(const std::string& name, bool beginner = false, engine::GameObject* parent = nullptr) {
    engine::GameObject* go = world.createObject(name, parent);
    auto* s = go->addComponent<MonsterSpawner>();
    s->_isBeginner = beginner;
    engine::GameObject* d = world.createObject(name + " dispenser", go);
    s->_dispencer = engine::Handle<MonsterDispenser>(d->addComponent<MonsterDispenser>());
    return s;
  }
  SpawnerLink* link(engine::GameObject* parent, SpawnType kind, glm::vec3 pos = {0, 0, 0}, glm::vec3 scale = {1, 1, 1}) {
    engine::GameObject* go = world.createObject("link", parent);
    // pos is a world position even under a parent: a link at (4,0,4) below a holder at (4,0,4)
    // stays there and does not move to (8,0,8).
    go->transform().setPosition(pos);
    auto* l = go->addComponent<SpawnerLink>();
    l->_spawnType = kind;
    // Centres the zone on the link until a test sets another offset.
    l->_zone_offsetPos = {0, 0, 0};
    l->_zone_scale = scale;
    return l;
  }
  // The defaults leave the row practically unlimited: no minimum, up to 9999 monsters and a
  // neutral weight of 1.
  static CharSpawnInfo row(const std::string& tmpl, int32_t cost, int32_t minNum = 0, int32_t maxNum = 9999, float weight = 1) {
    CharSpawnInfo r;
    r._character = engine::AssetRef<engine::content::Template>(tmpl);
    r._cost0_to_100 = cost;
    r._minNum = minNum;
    r._maxNum = maxNum;
    r._probabilWeight = weight;
    return r;
  }
  /// A straight spline from `from` to `to` (one curve, length authored as the distance).
  Tarnwick_CubicSpline_GOsOnPoints* straightSpline(glm::vec3 from, glm::vec3 to, float authoredLength = -1) {
    engine::GameObject* go = world.createObject("spline");
    auto* s = go->addComponent<Tarnwick_CubicSpline_GOsOnPoints>();
    geometry_content::SplineRecord rec;
    geometry_content::CurveRecord c;
    // Inner control points at one and two thirds keep the curve straight and evenly paced. From y
    // = 6 to 0 the heights are 6, 4, 2, 0.
    c.controlPoints = {from, from + (to - from) / 3.0f, from + 2.0f * (to - from) / 3.0f, to};
    // A negative length asks for the real distance, while 0 is kept as authored, which the
    // zero-length test relies on.
    c.lengthRecursive_cached = authoredLength >= 0 ? authoredLength : glm::distance(from, to);
    rec.curves.push_back(c);
    rec.spline_totalCachedLength = c.lengthRecursive_cached;
    geometry_content::applyTo(*s, rec);
    s->restore_spline_totalCachedLength(rec.spline_totalCachedLength);
    // Entries are made per curve, so the curves must be applied first. The markers are positioned
    // last, once their entries exist.
    s->add_entries_ifNewCurves();
    s->check_entries_correct_P0_P3();
    s->position_GOs();
    return s;
  }
  /// Monsters in the world whose object carries this name (live ones).
  int monstersNamed(const std::string& name) {
    int n = 0;
    // Inactive objects are filtered out, so a monster that has not been deployed yet is not
    // counted even if its name matches.
    for (SpawnTestMonster* m : world.findAll<SpawnTestMonster>(true))
      if (m->gameObject().name() == name && m->gameObject().activeSelf()) ++n;
    return n;
  }
};

}  // namespace hw::test
