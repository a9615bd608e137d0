// Values that game rules read from content are held to their stated range at load. Each row puts
// one value at or beyond a bound into a scene and loads it: the scene loads, the value read is
// the documented fallback (the nearest bound), and an error line names the file, the object, the
// component and the field; a value at its bound loads as it is, without a line. Regressions: a
// neighbour depth of 2147483647 hung the scene start, a minimum of 2147483647 monsters ended in
// std::bad_alloc, a million villagers made the first frame last minutes, a knight started dead.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "apps/common/register_game_types.h"
#include "engine/content/object_tree.h"
#include "engine/content/scene_manager.h"
#include "engine/core/frame_driver.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/navigation/nav_mover.h"
#include "engine/physics/collider.h"
#include "game/combat/CharStatsCurves.h"
#include "game/monsters/spawning/MiscSpawner.h"
#include "game/monsters/spawning/MonsterSpawn_Manager.h"
#include "game/monsters/spawning/MonsterSpawner.h"
#include "game/player/villagers/VillagerSpawner.h"
#include "game/progression/LootSpawn_Manager.h"
#include "tests/support/scratch_content.h"

namespace {

namespace fs = std::filesystem;
using engine::World;

// Every test process reads its content from a scratch folder of its own.
fs::path contentDir() { return hw::test::scratchContentDir("hw-bounded-content"); }

// The table's rows all write to the same relative path, so they rely on the new text replacing
// what the row before left there.
void put(const std::string& relative, const std::string& text) {
  hw::test::putContentFile(contentDir(), relative, text);
}

// Gives null when the world holds no `T`. Most checks in the table dereference the result at once,
// so a row's object must contain the component that its check asks for.
template <class T>
T* first(World& w) {
  auto all = w.findAll<T>(true);
  return all.empty() ? nullptr : all.front();
}

// A row only borrows its texts: the pointers must stay valid until the last test has run, which is
// why the JSON is kept in constants of static lifetime.
struct Bound {
  const char* name;
  // It becomes element 0 of the scene's object list, so the expected lines speak of `objects[0]`.
  const char* object;                 ///< the scene's one object: {"name": "Thing", ...}
  std::function<bool(World&)> holds;  ///< true when the loaded value is the fallback
  // Matched as a part of the log, so a fragment such as "._minNum: out of range" is enough.
  const char* line;                   ///< expected in the error line; null: a value at its bound, no line
};

// One spawn row with the given fields.
std::string row(const std::string& fields) {
  // The text stops inside the innermost object, and the tail closes the seven open brackets in
  // turn: row, row list, difficulty, difficulty list, component, component list, object.
  return R"({"name": "Area", "components": [{"type": "MonsterSpawner", "_difficul_to_monsters": [{"_spawnInfos": [{)" +
         fields + "}]}]}]}";
}
// Null when the spawner, its first difficulty or that difficulty's first row is absent. The
// pointer leads into the component's own vectors, so it is good only while the world lives and the
// lists are unchanged.
const hw::CharSpawnInfo* firstRow(World& w) {
  auto* s = first<hw::MonsterSpawner>(w);
  if (!s || s->_difficul_to_monsters.empty() || s->_difficul_to_monsters[0]._spawnInfos.empty()) return nullptr;
  return &s->_difficul_to_monsters[0]._spawnInfos[0];
}
// A comma is written before `fields`, so they must not be empty. For example, "NavMover" with
// "maxSpeed": -3 gives a "Thing" whose component list is [{"type": "NavMover", "maxSpeed": -3}].
// The name "Thing" is what the expected error lines quote.
std::string one(const char* type, const std::string& fields) {
  return std::string(R"({"name": "Thing", "components": [{"type": ")") + type + "\", " + fields + "}]}";
}
// The key list and the value list each get one entry, so "Toad" at index 0 belongs to the reward
// at index 0. `amounts` fills the innermost object, and the tail closes it and the levels around
// it.
std::string gold(const std::string& amounts) {
  return R"({"name": "Rewards", "components": [{"type": "LootSpawn_Manager", "_charName_toReward_KEYS": ["Toad"],
    "_charName_toReward_VALS": [{"_charLvl_toCrowdness": [{"_crowdSize_toGold": {)" +
         amounts + "}}]}]}]}";
}
// Follows the first entry at each level that `gold` writes, and gives null where a list is empty.
// Like `firstRow`, it returns a pointer into the component's own data.
const hw::CrowdSize_toGold* firstGold(World& w) {
  auto* m = first<hw::LootSpawn_Manager>(w);
  if (!m || m->_charName_toReward_VALS.empty() || m->_charName_toReward_VALS[0]._charLvl_toCrowdness.empty())
    return nullptr;
  return &m->_charName_toReward_VALS[0]._charLvl_toCrowdness[0]._crowdSize_toGold;
}

// These strings must be defined above `kBounds`: globals of one source file are initialised in the
// order they are written, and the table takes their `c_str()` while it is being built. 2147483647
// is the largest signed 32-bit value, so it still fits an int and has to be caught by the range
// check.
const std::string kDepth = one("MonsterSpawn_Manager", R"("_neighborDepth": 2147483647)");
const std::string kDepthNegative = one("MonsterSpawn_Manager", R"("_neighborDepth": -1)");
// Exactly the bound, which must load unchanged and without an error line; a check that also
// refused the bound itself would fail here.
const std::string kDepthAtCap = one("MonsterSpawn_Manager", R"("_neighborDepth": 32)");
const std::string kMinMax = row(R"("_minNum": 2147483647)");
const std::string kMinMillion = row(R"("_minNum": 1000000)");
const std::string kMinNegative = row(R"("_minNum": -3)");
const std::string kMinAtCap = row(R"("_minNum": 100)");
const std::string kWeightNegative = row(R"("_probabilWeight": -1)");
// Zero lies below the smallest weight allowed, 0.001, so it is raised to that just as a negative
// weight is.
const std::string kWeightZero = row(R"("_probabilWeight": 0)");
// 1e30 is still a finite float (the largest is about 3.4e38), so this tests the range and not the
// check for finite numbers.
const std::string kWeightHuge = row(R"("_probabilWeight": 1e30)");
const std::string kCostNegative = row(R"("_cost0_to_100": -5)");
const std::string kCostMillion = row(R"("_cost0_to_100": 1000000)");
const std::string kMaxNumNegative = row(R"("_maxNum": -1)");
const std::string kLevelZero = row(R"("_lvl": 0)");
// The share is a fraction in 0..1: 1e30 comes down to 1, -0.5 goes up to 0, and the 1 of
// `kShareOne` stays without a line.
const std::string kShareHuge = one("MonsterSpawner", R"("_maxPcnt_deferredMonsters": 1e30)");
const std::string kShareNegative = one("MonsterSpawner", R"("_maxPcnt_deferredMonsters": -0.5)");
const std::string kShareOne = one("MonsterSpawner", R"("_maxPcnt_deferredMonsters": 1)");
// One pair breaks both ends of the range at once, so the two components must be held separately.
const std::string kPauses = one("MonsterDispenser", R"("_delayBetween_eachDeferredSpawning": [-1, 1e30])");
const std::string kVillagersMillion = one("VillagerSpawner", R"("numVillagersToSpawn": 1000000)");
const std::string kVillagersZero = one("VillagerSpawner", R"("numVillagersToSpawn": 0)");
const std::string kVillagersAtCap = one("VillagerSpawner", R"("numVillagersToSpawn": 100)");
// Two fields with different limits are broken in one object. The scale mixes a value above its
// range, one inside it and one below.
const std::string kZoneHuge = one("SpawnerLink", R"("_zone_scale": [1e30, 1, -2], "_zone_offsetPos": [0, -1e30, 0])");
const std::string kMiscDelay = one("MiscSpawner", R"("spawn_delay": -1)");
// "few" is too low, "many" is too high, and "average" is in range and must come through untouched.
const std::string kGoldCost = gold(R"("few": -1000000, "average": 3, "many": 1000000)");
const std::string kBox = one("BoxCollider", R"("size": [1e30, 1, 1], "center": [0, 1e30, 0])");
const std::string kSphere = one("SphereCollider", R"("radius": -1)");
const std::string kCapsule = one("CapsuleCollider", R"("height": 1e30, "radius": 0.5)");
const std::string kMover = one("NavMover", R"("maxSpeed": -3, "acceleration": 1e30, "rotationSpeed": -1)");
// A string literal lives as long as the program, so this one needs no `std::string` behind it. It
// has no components: the values out of range are in the object's own transform.
const char* const kFarAway = R"({"name": "Start Zone", "position": [1e30, 0, -140], "scale": [1, 1e30, 1]})";

// Where several rows break the same field, the first tends to spell out the path and the range,
// and the later ones match a shorter fragment. Rows with a null line hold a value exactly at its
// bound.
const Bound kBounds[] = {
    {"neighbour_depth_of_two_billion", kDepth.c_str(),
     [](World& w) { return first<hw::MonsterSpawn_Manager>(w)->_neighborDepth == hw::kMaxNeighborDepth; },
     "scenes/Bounds.json: objects[0].components[MonsterSpawn_Manager]._neighborDepth: out of range, expected a number "
     "in 0..32; the nearest allowed value is used (object \"Thing\")"},
    {"neighbour_depth_below_zero", kDepthNegative.c_str(),
     [](World& w) { return first<hw::MonsterSpawn_Manager>(w)->_neighborDepth == 0; }, "._neighborDepth: out of range"},
    {"neighbour_depth_at_its_cap", kDepthAtCap.c_str(),
     [](World& w) { return first<hw::MonsterSpawn_Manager>(w)->_neighborDepth == 32; }, nullptr},
    {"minimum_of_two_billion_monsters", kMinMax.c_str(), [](World& w) { return firstRow(w)->_minNum == 100; },
     "objects[0].components[MonsterSpawner]._difficul_to_monsters[0]._spawnInfos[0]._minNum: out of range, expected a "
     "number in 0..100; the nearest allowed value is used (object \"Area\")"},
    {"minimum_of_a_million_monsters", kMinMillion.c_str(), [](World& w) { return firstRow(w)->_minNum == 100; },
     "._minNum: out of range, expected a number in 0..100"},
    {"negative_minimum", kMinNegative.c_str(), [](World& w) { return firstRow(w)->_minNum == 0; },
     "._minNum: out of range"},
    {"minimum_at_its_cap", kMinAtCap.c_str(), [](World& w) { return firstRow(w)->_minNum == 100; }, nullptr},
    {"negative_weight", kWeightNegative.c_str(), [](World& w) { return firstRow(w)->_probabilWeight == 0.001f; },
     "._probabilWeight: out of range, expected a number in 0.001..1e+06"},
    {"zero_weight", kWeightZero.c_str(), [](World& w) { return firstRow(w)->_probabilWeight == 0.001f; },
     "._probabilWeight: out of range"},
    {"weight_of_1e30", kWeightHuge.c_str(), [](World& w) { return firstRow(w)->_probabilWeight == 1e6f; },
     "._probabilWeight: out of range"},
    {"negative_cost", kCostNegative.c_str(), [](World& w) { return firstRow(w)->_cost0_to_100 == 0; },
     "._cost0_to_100: out of range, expected a number in 0..100"},
    {"cost_beyond_the_budget", kCostMillion.c_str(), [](World& w) { return firstRow(w)->_cost0_to_100 == 100; },
     "._cost0_to_100: out of range"},
    {"negative_maximum", kMaxNumNegative.c_str(), [](World& w) { return firstRow(w)->_maxNum == 0; },
     "._maxNum: out of range, expected a number in 0..9999"},
    {"level_zero", kLevelZero.c_str(), [](World& w) { return firstRow(w)->_lvl == 1; },
     "._lvl: out of range, expected a number in 1..100"},
    {"held_back_share_of_1e30", kShareHuge.c_str(),
     [](World& w) { return first<hw::MonsterSpawner>(w)->_maxPcnt_deferredMonsters == 1.0f; },
     "components[MonsterSpawner]._maxPcnt_deferredMonsters: out of range, expected a number in 0..1"},
    {"negative_held_back_share", kShareNegative.c_str(),
     [](World& w) { return first<hw::MonsterSpawner>(w)->_maxPcnt_deferredMonsters == 0.0f; },
     "._maxPcnt_deferredMonsters: out of range"},
    {"held_back_share_of_one", kShareOne.c_str(),
     [](World& w) { return first<hw::MonsterSpawner>(w)->_maxPcnt_deferredMonsters == 1.0f; }, nullptr},
    {"held_back_pauses_below_zero_and_of_1e30", kPauses.c_str(),
     [](World& w) {
       // Each component goes to its own nearest bound: -1 becomes 0 and 1e30 becomes the longest
       // pause. Comparing floats exactly works because the bound itself is stored, not a computed
       // value.
       return first<hw::MonsterDispenser>(w)->_delayBetween_eachDeferredSpawning == glm::vec2(0.0f, hw::kMaxSpawnPause);
     },
     "._delayBetween_eachDeferredSpawning: out of range, expected every component in 0..3600"},
    {"a_million_villagers", kVillagersMillion.c_str(),
     [](World& w) { return first<hw::VillagerSpawner>(w)->numVillagersToSpawn == hw::kMaxVillagersToSpawn; },
     "components[VillagerSpawner].numVillagersToSpawn: out of range, expected a number in 1..100"},
    {"no_villagers", kVillagersZero.c_str(),
     [](World& w) { return first<hw::VillagerSpawner>(w)->numVillagersToSpawn == 1; },
     ".numVillagersToSpawn: out of range"},
    {"villagers_at_their_cap", kVillagersAtCap.c_str(),
     [](World& w) { return first<hw::VillagerSpawner>(w)->numVillagersToSpawn == 100; }, nullptr},
    {"zone_of_1e30", kZoneHuge.c_str(),
     [](World& w) {
       // [1e30, 1, -2] becomes (1000, 1, 0): the 1 in the middle shows that one bad component does
       // not reset its neighbours. The offset may be negative, so -1e30 stops at -10000 and not at
       // 0.
       auto* l = first<hw::SpawnerLink>(w);
       return l->_zone_scale == glm::vec3(1000, 1, 0) && l->_zone_offsetPos == glm::vec3(0, -10000, 0);
     },
     "._zone_scale: out of range, expected every component in 0..1000"},
    {"spawn_delay_below_zero", kMiscDelay.c_str(), [](World& w) { return first<hw::MiscSpawner>(w)->spawn_delay == 0; },
     ".spawn_delay: out of range, expected a number in 0..3600"},
    {"kills_that_cost_a_million_gold", kGoldCost.c_str(),
     [](World& w) {
       // -1000000 becomes 0, 3 stays 3, and 1000000 becomes the cap. The expected line names
       // "few"; the value of "many" is checked here alone.
       const hw::CrowdSize_toGold* g = firstGold(w);
       return g->few == 0 && g->average == 3 && g->many == hw::kMaxKillGold;
     },
     "._crowdSize_toGold.few: out of range, expected a number in 0..10000"},
    {"box_collider_of_1e30", kBox.c_str(),
     [](World& w) {
       // Size and centre have different limits: the size stops at 10000 and the centre at 100000.
       auto* b = first<engine::physics::BoxCollider>(w);
       return b->size == glm::vec3(1e4f, 1, 1) && b->center == glm::vec3(0, 1e5f, 0);
     },
     "components[BoxCollider].size: out of range, expected every component in 0..10000"},
    {"sphere_collider_of_negative_radius", kSphere.c_str(),
     [](World& w) { return first<engine::physics::SphereCollider>(w)->radius == 0; },
     "components[SphereCollider].radius: out of range"},
    {"capsule_collider_of_1e30", kCapsule.c_str(),
     [](World& w) { return first<engine::physics::CapsuleCollider>(w)->height == 1e4f; },
     "components[CapsuleCollider].height: out of range"},
    {"mover_of_negative_speed", kMover.c_str(),
     [](World& w) {
       // Three fields are out of range, two below and one above. The row's line covers `maxSpeed`;
       // the other two are checked by value.
       auto* m = first<engine::navigation::NavMover>(w);
       return m->maxSpeed == 0 && m->acceleration == engine::navigation::kMaxMoverAcceleration && m->rotationSpeed == 0;
     },
     "components[NavMover].maxSpeed: out of range, expected a number in 0..100"},
    {"start_point_1e30_away", kFarAway,
     [](World& w) {
       // There is no component to search for, so the object is reached through the scene's roots.
       // x = 1e30 becomes 100000 while z = -140 stays, and the y scale becomes 10000.
       auto roots = w.activeScene()->rootObjects();
       engine::GameObject* go = roots.empty() ? nullptr : roots.front();
       return go && go->name() == "Start Zone" && go->transform().localPosition() == glm::vec3(1e5f, 0, -140) &&
              go->transform().localScale() == glm::vec3(1, 1e4f, 1);
     },
     "scenes/Bounds.json: objects[0].position: out of range, expected every component in -100000..100000; the nearest "
     "allowed value is used (object \"Start Zone\")"},
};

// The parameter is a table row, so each row runs and is reported as a test of its own.
class BoundedValues : public ::testing::TestWithParam<Bound> {
 protected:
  // Runs once, before the first row. The folder's path is dropped because the call is made for its
  // effect, ahead of any loading, and the game types must be registered before a scene can name
  // them in "type".
  static void SetUpTestSuite() {
    contentDir();
    hw::registerGameTypes();
  }
};

// Writes the row's object into a scene, loads it, compares the value and the log, then steps the
// world. The frames matter as much as the value: an excessive count does its harm when the objects
// start, not while the file is read.
TEST_P(BoundedValues, AreHeldToTheirRangeWithOneLineAndTheSceneLoadsAndRuns) {
  const Bound& c = GetParam();
  // The format and version are valid, so what is being tested is the one object.
  put("scenes/Bounds.json", std::string(R"({"format": "hearthward.scene", "version": 1, "objects": [)") + c.object + "]}");
  World world;
  engine::FixedStepDriver driver(world);
  // Must exist before the load, or the error line would be written with nobody listening.
  engine::LogCapture log;
  {
    // The scene manager ends with this block, while the loaded objects stay in `world` for the
    // checks below.
    engine::content::SceneManager scenes(world);
    // An ASSERT, because going on without a scene would make the row's check dereference null.
    ASSERT_NE(scenes.loadScene("Bounds"), nullptr) << "a value out of range does not refuse the scene";
  }
  EXPECT_TRUE(c.holds(world)) << "the nearest bound is used";
  // Gathered so that a failure prints the whole log, which shows a line that differs only in its
  // wording.
  std::string all;
  for (const auto& l : log.lines()) all += l.text + "\n";
  if (c.line) {
    EXPECT_TRUE(log.contains(c.line)) << all;
  } else {
    // Looks for the range message alone, so other log lines are allowed here.
    EXPECT_FALSE(log.contains("out of range")) << all;
  }
  // The first frame gives the loaded components their chance to start and the second runs them
  // once more. Reaching a count of 2 shows that neither frame hung or threw.
  driver.runFrames(2);
  EXPECT_EQ(world.clock().frameCount, 2);
}

// The row's name becomes part of the test's name, so it must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Table, BoundedValues, ::testing::ValuesIn(kBounds),
                         [](const auto& info) { return std::string(info.param.name); });

// Stat curves are read by their own reader: a starting health below 1 would start the character
// dead, a speed of 0 or below would leave it standing.
struct StartCase {
  // The name as written in the file; it must stand for the same stat as `name`, which is used to
  // read the value back.
  const char* stat;
  // JSON text of a whole list, pasted into the file as it stands. Its first entry is the one under
  // test.
  const char* start;
  hw::StatName name;
  float expected;
  // Null for a start value at its bound, as in `Bound`.
  const char* line;
};

// Reads the curves directly, with no world or scene. All cases share one test, so the checks are
// EXPECTs that print the stat and its list, and one failure does not hide the rest.
TEST(BoundedStartingStats, AreHeldToTheirRangeWithOneLine) {
  contentDir();
  // The lower bound depends on the stat: 0 is raised to 1 for health and to 0.01 for movement
  // speed, while armor may be 0, so its -5 becomes 0. In [0, 250] the entry for level 0 is the bad
  // one.
  const StartCase cases[] = {
      {"health", "[0, 250]", hw::StatName::health, 1, "(health) startByLevel[0]: 0.000000 is out of range, expected 1..1000000"},
      {"health", "[-50]", hw::StatName::health, 1, "startByLevel[0]: -50.000000 is out of range"},
      {"health", "[1]", hw::StatName::health, 1, nullptr},
      {"armor", "[-5]", hw::StatName::armor, 0, "(armor) startByLevel[0]: -5.000000 is out of range, expected 0..100000"},
      {"movement_speed", "[0]", hw::StatName::movement_speed, 0.01f, "expected 0.01..100"},
      {"haste", "[1e30]", hw::StatName::haste, 100, "(haste) startByLevel[0]"},
  };
  for (const StartCase& c : cases) {
    // The same file is rewritten for each case, so the results are right only if `loadByName`
    // reads it afresh. The usable curve is a plain one from (0, 0) to (1, 1), which leaves the
    // start value as the thing under test.
    put("stats/Bounded.json", std::string(R"({"format": "hearthward.charStatsCurves", "version": 1, "name": "b",
      "statCurves": [{"stat": ")") + c.stat + R"(", "startByLevel": )" + c.start +
                                    R"(, "usableByLevel": [[[0, 0], [1, 1]]]}]})");
    // A new capture for each case: the valid [1] comes after two cases that do log "out of range",
    // and their lines must not count against it.
    engine::LogCapture log;
    const hw::CharStatsCurves curves = hw::CharStatsCurves::loadByName("Bounded");
    EXPECT_FLOAT_EQ(curves.get_startingStat(c.name, 0), c.expected) << c.stat << " " << c.start;
    if (c.line) {
      EXPECT_TRUE(log.contains(c.line)) << c.stat << " " << c.start;
    } else {
      EXPECT_FALSE(log.contains("out of range")) << c.stat << " " << c.start;
    }
  }
}

}  // namespace
