// The play scenes' ground as every character walks it and the gameplay camera sees it: along the
// whole road nothing solid stands between the camera (at the knight rig's offset) and the knight;
// the road and every spawn area's zone are on the knight's ground and reached from the start; the
// areas end at their bounds; ground tagged for monsters only is walked by monsters and never by
// the knight.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "apps/common/register_game_types.h"
#include "engine/core/content_paths.h"
#include "engine/content/scene_manager.h"
#include "engine/core/game_object.h"
#include "engine/core/layers.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/navigation/nav_system.h"
#include "engine/navigation/nav_tag_volume.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "game/combat/NavTagMasks.h"
#include "game/foundation/geometry/GeometryContent.h"
#include "game/monsters/spawning/MonsterSpawner.h"
#include "game/monsters/spawning/SpawnerLink.h"
#include "game/scenes/flow/SceneKnight_Rig.h"

namespace {

using engine::GameObject;

struct SceneCase {
  const char* scene;
  const char* road;  ///< the road's spline file in content/geometry
  /// Points beyond the bounds (x, z) and the box a walk toward them must end inside.
  std::vector<glm::vec2> beyond;
  glm::vec2 boundsMin, boundsMax;
};

const SceneCase kScenes[] = {
    {"Mushroom Grove", "mushroom_grove_road", {{-80, 0}, {80, 0}, {0, -164}, {5, 164}, {-80, 140}, {80, -150}},
     {-46.5f, -152.5f}, {46.5f, 136.5f}},
    {"Immured Vault", "immured_vault_road", {{-75, 0}, {75, -100}, {0, -184}, {0, 184}, {-70, 150}, {70, 60}},
     {-26.5f, -171.5f}, {26.5f, 173.5f}},
};

void PrintTo(const SceneCase& c, std::ostream* os) { *os << c.scene; }

std::string caseName(const ::testing::TestParamInfo<SceneCase>& info) {
  std::string n;
  for (const char* c = info.param.scene; *c; ++c)
    if (*c != ' ') n += *c;
  return n;
}

class PlayScene : public ::testing::TestWithParam<SceneCase> {
 protected:
  void SetUp() override {
    hw::registerGameTypes();
    scene = scenes.loadScene(GetParam().scene);
    ASSERT_NE(scene, nullptr);
    world.step(1.0 / 60);  // the declared graph is built in the late phase
    ASSERT_TRUE(nav.hasActiveGraph());
    auto record = hw::geometry_content::loadSplineFile(
        engine::contentPath(std::string("geometry/") + GetParam().road + ".spline.json"));
    ASSERT_TRUE(record.value) << GetParam().road;
    for (const auto& c : record.value->curves)
      for (int k = 0; k < 64; ++k) {
        const float t = k / 64.0f, u = 1 - t;
        road.push_back(c.controlPoints[0] * (u * u * u) + c.controlPoints[1] * (3 * u * u * t) +
                       c.controlPoints[2] * (3 * u * t * t) + c.controlPoints[3] * (t * t * t));
      }
    ASSERT_GT(road.size(), 100u);
  }

  struct Walk {
    bool found = false;
    glm::vec3 end{0};
  };
  Walk walk(glm::vec3 from, glm::vec3 to, int32_t tags = hw::NavTagMasks::playerWalkable) {
    engine::navigation::PathRequest request;
    request.start = from;
    request.end = to;
    request.tagMask = tags;
    request.nearestTagMask = tags;
    auto path = nav.computePath(request);
    Walk w;
    if (!path->succeeded() || path->corners.empty()) return w;
    w.found = true;
    w.end = path->corners.back();
    return w;
  }
  glm::vec3 startPoint() {
    hw::SceneKnight_Rig* rig = nullptr;
    for (hw::SceneKnight_Rig* r : world.findAll<hw::SceneKnight_Rig>(true)) rig = r;
    return rig && rig->_startPoint.get() ? rig->_startPoint.get()->transform().position() : glm::vec3(0);
  }

  engine::World world;
  engine::physics::PhysicsWorld physics{world};
  engine::navigation::NavSystem nav{world};
  engine::content::SceneManager scenes{world};
  engine::Scene* scene = nullptr;
  std::vector<glm::vec3> road;
};

float flat(glm::vec3 a, glm::vec3 b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }

// Every half metre or so of the road: the segment from the camera to the knight's chest meets no
// collider of the scenery (walls, towers, gate leaves, stems, trunks, logs, rocks).
TEST_P(PlayScene, TheCameraSeesTheKnightAlongTheWholeRoad) {
  hw::SceneKnight_Rig* rig = nullptr;
  for (hw::SceneKnight_Rig* r : world.findAll<hw::SceneKnight_Rig>(true)) rig = r;
  ASSERT_NE(rig, nullptr);
  physics.syncTransforms();
  const uint32_t solid = engine::Layers::project().mask({"NavMesh-generating Geometry"});
  int hidden = 0;
  for (const glm::vec3& p : road) {
    const glm::vec3 chest = p + glm::vec3(0, 1.2f, 0), eye = p + rig->_cameraOffset;
    const auto hit = physics.raycast(eye, chest - eye, glm::distance(eye, chest), solid,
                                     engine::physics::Triggers::Ignore);
    if (hit && ++hidden <= 5)
      ADD_FAILURE() << "at (" << p.x << ", " << p.z << ") " << hit->collider->gameObject().name()
                    << " stands between the camera and the knight";
  }
  EXPECT_EQ(hidden, 0);
}

// The road (every 5 m) and each spawn area's zone are reached from the start on the knight's
// ground, each within a metre or two.
TEST_P(PlayScene, TheRoadAndEverySpawnZoneAreTheKnightsGround) {
  const glm::vec3 from = startPoint();
  for (size_t i = 0; i < road.size(); i += 20) {
    const Walk w = walk(from, road[i]);
    ASSERT_TRUE(w.found) << "the road at (" << road[i].x << ", " << road[i].z << ")";
    EXPECT_LT(flat(w.end, road[i]), 1.0f) << "the road at (" << road[i].x << ", " << road[i].z << ") is not reached";
  }
  int zones = 0;
  for (hw::SpawnerLink* link : world.findAll<hw::SpawnerLink>(true)) {
    if (!link->isForInstantSpawn()) continue;
    ++zones;
    const glm::vec3 at = link->transform().position();
    const Walk w = walk(from, at);
    ASSERT_TRUE(w.found) << link->gameObject().name();
    EXPECT_LT(flat(w.end, at), 2.0f) << "the zone at (" << at.x << ", " << at.z << ") is not reached";
  }
  EXPECT_GE(zones, 8 + 3) << "eight or more spawn zones and the villagers' three";
}

// A walk from the start toward a point far beyond each side ends inside the bounds.
TEST_P(PlayScene, TheAreaEndsAtItsBounds) {
  const SceneCase& c = GetParam();
  const glm::vec3 from = startPoint();
  for (const glm::vec2 b : c.beyond) {
    const Walk w = walk(from, glm::vec3(b.x, 0, b.y));
    if (!w.found) continue;
    EXPECT_TRUE(w.end.x > c.boundsMin.x && w.end.x < c.boundsMax.x && w.end.z > c.boundsMin.y &&
                w.end.z < c.boundsMax.y)
        << "a walk toward (" << b.x << ", " << b.y << ") ends at (" << w.end.x << ", " << w.end.z << ")";
  }
}

// Ground tagged 0 (monsters only): a monster's walk reaches its middle; the knight's nearest ground
// lies outside it, and its walk toward the middle stops at the edge.
TEST_P(PlayScene, MonsterOnlyGroundIsWalkedByMonstersNotByTheKnight) {
  int volumes = 0;
  const glm::vec3 from = startPoint();
  for (engine::navigation::NavTagVolume* v : world.findAll<engine::navigation::NavTagVolume>(true)) {
    if (v->tag != 0) continue;
    ++volumes;
    const glm::vec3 mid = v->transform().position();
    const float inner = 0.5f * std::min(v->size.x, v->size.z) - 0.6f;
    const auto monster = nav.nearest(mid, engine::navigation::kAnyGraph, hw::NavTagMasks::monsterWalkable);
    ASSERT_TRUE(monster.found()) << v->gameObject().name();
    EXPECT_LT(flat(monster.point, mid), 0.5f) << v->gameObject().name() << " at (" << mid.x << ", " << mid.z << ")";
    const auto knight = nav.nearest(mid, engine::navigation::kAnyGraph, hw::NavTagMasks::playerWalkable);
    ASSERT_TRUE(knight.found());
    EXPECT_GT(flat(knight.point, mid), inner) << v->gameObject().name() << " at (" << mid.x << ", " << mid.z << ")";
    const Walk w = walk(from, mid);
    if (w.found) {
      EXPECT_GT(flat(w.end, mid), inner) << "the knight walks into " << v->gameObject().name();
    }
  }
  EXPECT_GE(volumes, 2) << "no monster-only ground";
}

INSTANTIATE_TEST_SUITE_P(Scenes, PlayScene, ::testing::ValuesIn(kScenes), caseName);

}  // namespace
