// The play area of "Suspense Fields" on its navigation graph, which every character walks on: the
// fences along the road are walls (the way across one goes around its run), the area ends at its
// bounds (nothing past the village palisade, the start meadow's back or the fields' sides is
// reached), the village gate lets nobody through, and from the place nearest the gate the knight
// can stand on the gameplay camera's line of sight to the knight passes under nothing of the gate.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "apps/common/register_game_types.h"
#include "engine/content/scene_manager.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/navigation/nav_graph_builder.h"
#include "engine/navigation/nav_system.h"
#include "engine/physics/physics_world.h"
#include "game/combat/NavTagMasks.h"
#include "game/scenes/flow/SceneKnight_Rig.h"

namespace {

using engine::GameObject;

class SuspenseFieldsPlayArea : public ::testing::Test {
 protected:
  void SetUp() override {
    hw::registerGameTypes();
    scene = scenes.loadScene("Suspense Fields");
    ASSERT_NE(scene, nullptr);
    world.step(1.0 / 60);  // the declared graph is built in the late phase
    ASSERT_TRUE(nav.hasActiveGraph());
  }

  std::vector<GameObject*> named(const std::string& name) {
    std::vector<GameObject*> out, open = scene->rootObjects();
    while (!open.empty()) {
      GameObject* go = open.back();
      open.pop_back();
      if (go->name() == name) out.push_back(go);
      for (GameObject* c : go->children()) open.push_back(c);
    }
    return out;
  }

  /// Where a walker starting at `from` ends up going for `to`, and how far it walks.
  struct Walk {
    bool found = false;
    glm::vec3 end{0};
    float length = 0;
  };
  Walk walk(glm::vec3 from, glm::vec3 to) {
    engine::navigation::PathRequest request;
    request.start = from;
    request.end = to;
    request.tagMask = hw::NavTagMasks::playerWalkable;
    request.nearestTagMask = hw::NavTagMasks::playerWalkable;
    auto path = nav.computePath(request);
    Walk w;
    if (!path->succeeded() || path->corners.empty()) return w;
    w.found = true;
    w.end = path->corners.back();
    for (size_t i = 1; i < path->corners.size(); ++i) w.length += glm::distance(path->corners[i - 1], path->corners[i]);
    return w;
  }

  engine::World world;
  engine::physics::PhysicsWorld physics{world};
  engine::navigation::NavSystem nav{world};
  engine::content::SceneManager scenes{world};
  engine::Scene* scene = nullptr;
};

float flat(glm::vec3 a, glm::vec3 b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }

// Stepping over a rail is not a way: a walker 1 m on one side of a rail's middle reaches the point
// 1 m on its other side only around the fence's run (at least around the rail's nearer end: more
// than twice the 2 m across), or not at all.
TEST_F(SuspenseFieldsPlayArea, EveryFenceRailIsAWall) {
  const std::vector<GameObject*> rails = named("Fence Rail");
  ASSERT_GT(rails.size(), 10u);
  for (GameObject* rail : rails) {
    const engine::Transform& t = rail->transform();
    const glm::vec3 middle = t.position();
    const glm::vec3 along = t.rotation() * glm::vec3(0, 0, 1);
    const glm::vec3 across = glm::normalize(glm::vec3(along.z, 0, -along.x));
    const glm::vec3 a = glm::vec3(middle.x, 0, middle.z) + across, b = glm::vec3(middle.x, 0, middle.z) - across;
    const Walk w = walk(a, b);
    if (!w.found || flat(w.end, b) > 0.5f) continue;  // not reached at all: a wall too
    EXPECT_GT(w.length, 4.0f) << "the rail at (" << middle.x << ", " << middle.z << ") is crossed in " << w.length
                              << " m";
  }
}

// From the start point no walk gets beyond the bounds: past the palisade into the village, behind
// the start meadow, or out to the fields' edges (the goal is not reached, or the walk ends inside).
TEST_F(SuspenseFieldsPlayArea, TheAreaEndsAtItsBounds) {
  const std::vector<GameObject*> start = named("Start Point");
  ASSERT_EQ(start.size(), 1u);
  const glm::vec3 from = start[0]->transform().position();
  struct Beyond {
    const char* what;
    glm::vec3 point;
    bool (*stayed)(glm::vec3 end);
  };
  const Beyond cases[] = {
      {"the village", {2, 0, 160}, [](glm::vec3 e) { return e.z < 147.5f; }},
      {"the village's west side", {-40, 0, 160}, [](glm::vec3 e) { return e.z < 147.5f; }},
      {"the village's east side", {40, 0, 160}, [](glm::vec3 e) { return e.z < 147.5f; }},
      {"behind the start", {0, 0, -168}, [](glm::vec3 e) { return e.z > -164.0f; }},
      {"the west edge", {-69, 0, 0}, [](glm::vec3 e) { return e.x > -64.0f; }},
      {"the east edge", {69, 0, 0}, [](glm::vec3 e) { return e.x < 64.0f; }},
  };
  for (const Beyond& c : cases) {
    const Walk w = walk(from, c.point);
    EXPECT_TRUE(!w.found || c.stayed(w.end)) << "a walk toward " << c.what << " ends at (" << w.end.x << ", " << w.end.z << ")";
  }
}

// At the end zone the knight stands before the gate, and the camera, at the rig's offset from it,
// sees it under no part of the gate (the lintel and the roof over the opening).
TEST_F(SuspenseFieldsPlayArea, AtTheGateTheCameraSeesTheKnight) {
  const std::vector<GameObject*> endZone = named("End Zone");
  ASSERT_EQ(endZone.size(), 1u);
  hw::SceneKnight_Rig* rig = nullptr;
  for (hw::SceneKnight_Rig* r : world.findAll<hw::SceneKnight_Rig>(true)) rig = r;
  ASSERT_NE(rig, nullptr);
  // The knight walks as far toward the gate's opening and the village behind it as it gets.
  const glm::vec3 zone = endZone[0]->transform().position();
  // (A knight 4-6 m past the opening, z 152-154, would stand behind the lintel and the roof.)
  for (const glm::vec3 target : {glm::vec3(2.3f, 0, 147), glm::vec3(2.3f, 0, 148), glm::vec3(2.3f, 0, 151),
                                 glm::vec3(2.3f, 0, 153), glm::vec3(0, 0, 156), glm::vec3(-5, 0, 148),
                                 glm::vec3(10, 0, 148)}) {
    const Walk w = walk(zone, target);
    if (!w.found) continue;
    EXPECT_LT(w.end.z, 147.5f) << "the knight gets to (" << w.end.x << ", " << w.end.z << ") through the gate";
    const glm::vec3 knight = w.end + glm::vec3(0, 1.0f, 0);  // its chest
    const glm::vec3 eye = w.end + rig->_cameraOffset;
    for (const char* part : {"Gate Lintel", "Gate Roof", "Gate Pillar"}) {
      for (GameObject* go : named(part)) {
        // The part's box (a unit cube scaled, not turned) against the segment from eye to knight.
        const glm::vec3 c = go->transform().position(), half = go->transform().localScale() * 0.5f;
        const glm::vec3 lo = c - half, hi = c + half;
        float t0 = 0, t1 = 1;
        const glm::vec3 d = knight - eye;
        bool hit = true;
        for (int k = 0; k < 3 && hit; ++k) {
          if (std::abs(d[k]) < 1e-6f) {
            hit = eye[k] >= lo[k] && eye[k] <= hi[k];
            continue;
          }
          float a = (lo[k] - eye[k]) / d[k], b = (hi[k] - eye[k]) / d[k];
          if (a > b) std::swap(a, b);
          t0 = std::max(t0, a);
          t1 = std::min(t1, b);
          hit = t0 <= t1;
        }
        EXPECT_FALSE(hit) << part << " hides the knight at (" << w.end.x << ", " << w.end.z << ")";
      }
    }
  }
}

}  // namespace
