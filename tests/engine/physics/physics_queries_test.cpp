/*
 * Checks the scene queries (raycast, raycastAll, overlapSphere, overlapBox, sphereCastAll) against
 * positions and distances worked out by hand. Most tests build their own obstacle course, ask one
 * question of its physics world and compare the collider's object name, so no state passes from
 * one test to the next. The shape test instead makes an empty world for each shape, and the last
 * two tests change an object between queries to see when the change counts. The expected numbers
 * depend on the course's layout: moving a wall, the trigger box or the hill there means working
 * them out again here.
 */
#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <span>

#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/camera.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "test_scene.h"

namespace engine::physics {
namespace {

using testing::layerBit;
using testing::ObstacleCourse;

// A null collider becomes "(none)", so a missing one shows up as a readable mismatch instead of a
// null dereference.
std::string nameOf(const Collider* c) { return std::string(c ? c->gameObject().name() : "(none)"); }

// Sorted, so a test doesn't depend on the order in which an overlap reports its colliders.
// Duplicates are kept: a collider reported twice fails the comparison.
std::vector<std::string> names(const std::vector<Collider*>& cs) {
  std::vector<std::string> out;
  for (Collider* c : cs) out.push_back(nameOf(c));
  std::sort(out.begin(), out.end());
  return out;
}

TEST(PhysicsQueries, RayDownOntoTheHillHitsTheTerrainAtItsHeight) {
  ObstacleCourse s;
  // From y = 50 down to a hilltop at y = 3 gives the distance of 47 expected below.
  auto hit = s.physics.raycast({15, 50, 15}, {0, -1, 0}, 100);
  ASSERT_TRUE(hit);
  EXPECT_EQ(nameOf(hit->collider), "Terrain");
  EXPECT_EQ(hit->object(), s.find("Terrain"));
  EXPECT_NEAR(hit->point.y, 3.0f, 0.05f) << "the top of the hill";
  EXPECT_NEAR(hit->distance, 47.0f, 0.05f);
  // A unit normal with y above 0.98 leans less than about 11.5 degrees from straight up.
  EXPECT_GT(hit->normal.y, 0.98f);

  // Four metres east of the first ray, where the ground already falls away.
  auto slope = s.physics.raycast({19, 50, 15}, {0, -1, 0}, 100);
  ASSERT_TRUE(slope);
  EXPECT_GT(slope->normal.x, 0.1f) << "on the east slope the normal leans east";
}

TEST(PhysicsQueries, RaysAreFilteredByLayerMaskAndTriggerRule) {
  ObstacleCourse s;
  // From south of the trigger box through it toward the east wall.
  struct Case {
    uint32_t mask;
    Triggers triggers;
    // Null means the ray must miss; the distance is then not looked at.
    const char* expected;
    // Measured from z = -20: 8 puts the trigger box's near face at z = -12, and 19.5 puts the
    // wall's at z = -0.5.
    float distance;
  } cases[] = {
      {kAllLayers, Triggers::Include, "TriggerBox", 8},
      {kAllLayers, Triggers::Ignore, "WallEast", 19.5f},
      {layerBit("Trigger Zones"), Triggers::Include, "TriggerBox", 8},
      {layerBit("Trigger Zones"), Triggers::Ignore, nullptr, 0},
      {layerBit("Terrain"), Triggers::Include, nullptr, 0},
      {layerBit("NavMesh-generating Geometry"), Triggers::Include, "WallEast", 19.5f},
  };
  for (const Case& c : cases) {
    auto hit = s.physics.raycast({10, 1, -20}, {0, 0, 1}, 50, c.mask, c.triggers);
    if (!c.expected) {
      EXPECT_FALSE(hit) << "mask " << c.mask << " hit " << (hit ? nameOf(hit->collider) : "");
      continue;
    }
    ASSERT_TRUE(hit) << "mask " << c.mask;
    EXPECT_EQ(nameOf(hit->collider), c.expected) << "mask " << c.mask;
    EXPECT_NEAR(hit->distance, c.distance, 1e-3f);
    // Both boxes are met on the side facing the ray's start, so the normal points back along -z.
    EXPECT_NEAR(hit->normal.z, -1.0f, 1e-3f);
  }
}

TEST(PhysicsQueries, RaycastAllListsEveryColliderOnceNearestFirst) {
  ObstacleCourse s;
  auto hits = s.physics.raycastAll({10, 1, -20}, {0, 0, 1}, 50);
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(nameOf(hits[0].collider), "TriggerBox");
  EXPECT_EQ(nameOf(hits[1].collider), "WallEast");
  // Five metres from z = -20 ends at z = -15, short of the trigger box's face at z = -12.
  EXPECT_TRUE(s.physics.raycastAll({10, 1, -20}, {0, 0, 1}, 5).empty()) << "nothing within 5 m";

  // Down through the terrain mesh: one hit for the whole mesh, however many triangles it crosses.
  auto down = s.physics.raycastAll({15.5f, 10, 15.5f}, {0, -1, 0}, 20, layerBit("Terrain"));
  EXPECT_EQ(down.size(), 1u);
}

TEST(PhysicsQueries, RaycastAllIntoABufferGivesTheListsHitsNearestFirstAndCountsPastAShortBuffer) {
  ObstacleCourse s;
  struct Case {
    glm::vec3 origin, direction;
    float reach;
    uint32_t mask;
  } cases[] = {
      {{10, 1, -20}, {0, 0, 1}, 50, kAllLayers},           // the trigger box, then the east wall
      {{10, 1, -20}, {0, 0, 1}, 5, kAllLayers},            // nothing within 5 m
      {{15.5f, 10, 15.5f}, {0, -1, 0}, 20, layerBit("Terrain")},
      {{10, 1, -20}, {0, 0, 0}, 50, kAllLayers},           // no direction: refused
  };
  // One buffer for every ray, as a caller keeps it: a ray with fewer hits than the one before
  // reports its own count, and what it wrote is its own hits.
  std::array<RaycastHit, 4> kept;
  for (const Case& c : cases) {
    const std::vector<RaycastHit> list = s.physics.raycastAll(c.origin, c.direction, c.reach, c.mask);
    // The return value is the number of hits found, not the number written. The loop below reads
    // that many entries of the buffer, so a new case must not have more hits than the buffer has
    // room for.
    const int n = s.physics.raycastAll(c.origin, c.direction, c.reach, std::span<RaycastHit>(kept), c.mask);
    ASSERT_EQ(n, static_cast<int>(list.size())) << c.reach;
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(kept[i].collider, list[i].collider) << i;
      EXPECT_FLOAT_EQ(kept[i].distance, list[i].distance) << i;
      // Points and normals are compared exactly: both forms of the query must arrive at the same
      // values, not merely close ones.
      EXPECT_EQ(kept[i].point, list[i].point) << i;
      EXPECT_EQ(kept[i].normal, list[i].normal) << i;
    }
  }
  RaycastHit one[1];
  EXPECT_EQ(s.physics.raycastAll({10, 1, -20}, {0, 0, 1}, 50, std::span<RaycastHit>(one)), 2)
      << "the count goes past a short buffer";
  EXPECT_EQ(nameOf(one[0].collider), "TriggerBox") << "and the nearest hit is the one written";
}

TEST(PhysicsQueries, SphereOverlapFindsShapesByMaskAndTriggerRule) {
  ObstacleCourse s;
  EXPECT_EQ(names(s.physics.overlapSphere({10, 1, -10}, 0.5f)), std::vector<std::string>{"TriggerBox"});
  EXPECT_TRUE(s.physics.overlapSphere({10, 1, -10}, 0.5f, kAllLayers, Triggers::Ignore).empty());
  // At the gap's edge, touching the ground and the west wall's end.
  EXPECT_EQ(names(s.physics.overlapSphere({-2.2f, 0.3f, 0}, 0.5f)), (std::vector<std::string>{"Terrain", "WallWest"}));
  EXPECT_EQ(names(s.physics.overlapSphere({-2.2f, 0.3f, 0}, 0.5f, layerBit("Terrain"))),
            std::vector<std::string>{"Terrain"});
  EXPECT_TRUE(s.physics.overlapSphere({0, 5, 0}, 1.0f).empty()) << "in the air above the gap";

  // Left uninitialised on purpose: just the returned count is checked.
  Collider* buffer[1];
  EXPECT_EQ(s.physics.overlapSphere({-2.2f, 0.3f, 0}, 0.5f, buffer), 2) << "the count goes past a short buffer";
}

TEST(PhysicsQueries, OrientedBoxOverlapFollowsTheBoxRotation) {
  ObstacleCourse s;
  glm::vec3 gap(0, 1.5f, 0);
  uint32_t walls = layerBit("NavMesh-generating Geometry");
  glm::quat none(1, 0, 0, 0);
  // A quarter turn about y swings the bar's long side from x onto z, leaving 0.2 m to either side
  // of the gap's middle along x.
  glm::quat quarter = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
  // A 6 m long bar across the gap reaches both walls; turned a quarter it fits through.
  EXPECT_EQ(names(s.physics.overlapBox(gap, {3, 0.5f, 0.2f}, none, walls)),
            (std::vector<std::string>{"WallEast", "WallWest"}));
  EXPECT_TRUE(s.physics.overlapBox(gap, {3, 0.5f, 0.2f}, quarter, walls).empty());
  // The box sizes are half extents: 1.9 spans 3.8 m, which just clears both walls without turning.
  EXPECT_TRUE(s.physics.overlapBox(gap, {1.9f, 0.5f, 0.4f}, none, walls).empty());
  // Into a caller's buffer: the same answer, as many as fit, and the count of all of them.
  std::array<Collider*, 2> room{};
  // Stops the test here if the count is wrong, since the next check reads both entries.
  ASSERT_EQ(s.physics.overlapBox(gap, {3, 0.5f, 0.2f}, none, std::span<Collider*>(room), walls), 2);
  EXPECT_EQ(names(std::vector<Collider*>(room.begin(), room.end())), (std::vector<std::string>{"WallEast", "WallWest"}));
  std::array<Collider*, 1> one{};
  EXPECT_EQ(s.physics.overlapBox(gap, {3, 0.5f, 0.2f}, none, std::span<Collider*>(one), walls), 2);
  // Which of the two walls lands in the short buffer is left open.
  EXPECT_NE(one[0], nullptr);
  EXPECT_EQ(s.physics.overlapBox(gap, {3, 0.5f, 0.2f}, quarter, std::span<Collider*>(room), walls), 0);
  EXPECT_EQ(s.physics.overlapBox(gap, {0, 0.5f, 0.2f}, none, std::span<Collider*>(room), walls), 0) << "a flat box";
}

TEST(PhysicsQueries, SphereCastAllIncludesShapesOverlappingAtTheStart) {
  ObstacleCourse s;
  // The sphere starts inside the trigger box, which therefore has no surface point on the way to
  // report.
  auto hits = s.physics.sphereCastAll({10, 1, -10}, 0.5f, {0, 0, 1}, 20);
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(nameOf(hits[0].collider), "TriggerBox");
  EXPECT_EQ(hits[0].distance, 0.0f);
  EXPECT_NEAR(hits[0].normal.z, -1.0f, 1e-4f) << "opposite to the sweep";
  EXPECT_EQ(nameOf(hits[1].collider), "WallEast");
  // The centre travels from z = -10 to z = -1, and the radius of 0.5 reaches the remaining half
  // metre.
  EXPECT_NEAR(hits[1].distance, 9.0f, 0.05f) << "the sphere's front touches the wall at z = -0.5";
  EXPECT_NEAR(hits[1].point.z, -0.5f, 0.05f);

  auto noTriggers = s.physics.sphereCastAll({10, 1, -10}, 0.5f, {0, 0, 1}, 20, kAllLayers, Triggers::Ignore);
  ASSERT_EQ(noTriggers.size(), 1u);
  EXPECT_EQ(nameOf(noTriggers[0].collider), "WallEast");
}

TEST(PhysicsQueries, ARayThroughTheViewportCentreHitsWhatTheCameraLooksAt) {
  ObstacleCourse s;
  GameObject* cam = s.world.createObject("Camera");
  auto* camera = cam->addComponent<Camera>();
  // The camera is 20 m above and 20 m behind its target, so it looks down at 45 degrees and the
  // ray meets the ground after about 28 m, well within its reach of 100.
  cam->transform().setPosition({0, 20, -25});
  cam->transform().lookAt({0, 0, -5});
  auto hit = s.physics.raycast(camera->viewportPointToRay({0.5f, 0.5f}), 100);
  ASSERT_TRUE(hit);
  EXPECT_EQ(nameOf(hit->collider), "Terrain");
  EXPECT_NEAR(hit->point.x, 0, 0.05f);
  EXPECT_NEAR(hit->point.z, -5, 0.05f);
}

TEST(PhysicsQueries, EachShapeMeetsARayAtItsSurfaceWithItsObjectsRotationAndScale) {
  // A ray along -x from x = 10 toward an object at the origin; the expected distance is 10 minus
  // the shape's extent along x.
  struct Case {
    const char* what;
    // Adds the collider under test to an object that already has its scale and rotation.
    std::function<void(GameObject&)> make;
    // A sphere stays a sphere under uneven scale by taking the largest axis: radius 1 with scale
    // (1, 3, 1) reaches 3 m even along x, hence the distance 7.
    glm::vec3 scale;
    float yawDegrees;
    float distance;
  } cases[] = {
      {"sphere", [](GameObject& g) { g.addComponent<SphereCollider>()->radius = 1; }, {1, 1, 1}, 0, 9},
      {"sphere, largest scale", [](GameObject& g) { g.addComponent<SphereCollider>()->radius = 1; }, {1, 3, 1}, 0, 7},
      {"upright capsule", [](GameObject& g) { g.addComponent<CapsuleCollider>()->radius = 0.5f; }, {1, 1, 1}, 0, 9.5f},
      {"capsule along x",
       [](GameObject& g) {
         auto* c = g.addComponent<CapsuleCollider>();
         c->radius = 0.5f;
         // The height includes the round ends: 4 m along x reaches 2 m from the centre, so the
         // distance is 8. Were the caps added on top, it would be 7.5.
         c->height = 4;
         c->direction = 0;
       },
       {1, 1, 1},
       0,
       8},
      {"box",
       [](GameObject& g) {
         // The size is the full extent: 2 along x is 1 m from the centre, so 9.
         g.addComponent<BoxCollider>()->size = {2, 2, 4};
       },
       {1, 1, 1},
       0,
       9},
      {"box turned a quarter",
       [](GameObject& g) {
         // Turned a quarter, the 4 m side lies along x and reaches 2 m, so 8.
         g.addComponent<BoxCollider>()->size = {2, 2, 4};
       },
       {1, 1, 1},
       90,
       8},
      {"box scaled",
       [](GameObject& g) {
         // The x size of 2 doubles to 4 and reaches 2 m, so 8.
         g.addComponent<BoxCollider>()->size = {2, 2, 4};
       },
       {2, 1, 1},
       0,
       8},
      {"box off-centre",
       [](GameObject& g) {
         auto* b = g.addComponent<BoxCollider>();
         b->size = {2, 2, 2};
         // The near face is at the centre's offset of 1 plus half the size, 1, so 8.
         b->center = {1, 0, 0};
       },
       {1, 1, 1},
       0,
       8},
      {"mesh quad facing +x",
       [](GameObject& g) {
         auto mesh = std::make_shared<TriangleMesh>();
         mesh->vertices = {{0.5f, -1, -1}, {0.5f, 1, -1}, {0.5f, 1, 1}, {0.5f, -1, 1}};
         // The corners of both triangles run counter-clockwise seen from +x, so their normals face
         // the ray. The scale of 2 moves the quad from x = 0.5 to x = 1, so the distance is 9.
         mesh->indices = {0, 1, 2, 0, 2, 3};
         g.addComponent<MeshCollider>()->mesh = mesh;
       },
       {2, 1, 1},
       0,
       9},
  };
  for (const Case& c : cases) {
    // A new world for each shape keeps the earlier ones, all at the origin, out of the ray's way.
    World world;
    PhysicsWorld physics(world);
    GameObject* g = world.createObject(c.what);
    g->transform().setLocalScale(c.scale);
    g->transform().setRotation(glm::angleAxis(glm::radians(c.yawDegrees), glm::vec3(0, 1, 0)));
    c.make(*g);
    // No step runs in this test, so the sync brings the object's shape and pose into the physics
    // world before the ray is cast.
    physics.syncTransforms();
    auto hit = physics.raycast({10, 0, 0}, {-1, 0, 0}, 20);
    ASSERT_TRUE(hit) << c.what;
    EXPECT_NEAR(hit->distance, c.distance, 0.02f) << c.what;
    // The normal is in world space: it points to +x for the turned box as well.
    EXPECT_NEAR(hit->normal.x, 1, 0.01f) << c.what;
  }
}

TEST(PhysicsQueries, BadQueryInputFindsNothing) {
  ObstacleCourse s;
  EXPECT_FALSE(s.physics.raycast({0, 5, 0}, {0, 0, 0}, 10)) << "zero direction";
  EXPECT_FALSE(s.physics.raycast({0, 5, 0}, {0, -1, 0}, -1)) << "negative distance";
  // Not a number fails every ordered comparison, so a plain range check such as "less than zero"
  // would not catch it.
  EXPECT_FALSE(s.physics.raycast({NAN, 5, 0}, {0, -1, 0}, 10));
  // A radius of 0.5 finds the trigger box at this very point, so the empty answer comes from the
  // zero radius.
  EXPECT_TRUE(s.physics.overlapSphere({10, 1, -10}, 0).empty());
  EXPECT_TRUE(s.physics.overlapBox({10, 1, -10}, {0, 1, 1}, glm::quat(1, 0, 0, 0)).empty());
}

TEST(PhysicsQueries, QueriesSeeMovedObjectsAfterASync) {
  ObstacleCourse s;
  GameObject* box = s.find("TriggerBox");
  box->transform().setPosition({30, 1, 30});
  s.physics.syncTransforms();
  // The old place must be empty too, or the box would be found in both.
  EXPECT_TRUE(s.physics.overlapSphere({10, 1, -10}, 0.5f).empty());
  EXPECT_EQ(names(s.physics.overlapSphere({30, 1, 30}, 0.5f, layerBit("Trigger Zones"))),
            std::vector<std::string>{"TriggerBox"});
  // Nothing tells the physics world about the new size; the sync has to notice it.
  s.find("TriggerBox")->getComponent<BoxCollider>()->size = {20, 2, 20};
  s.physics.syncTransforms();
  EXPECT_FALSE(s.physics.overlapSphere({22, 1, 30}, 0.5f, layerBit("Trigger Zones")).empty())
      << "the size change rebuilt the shape";
}

TEST(PhysicsQueries, ALayerChangeCountsForQueriesAtOnceAndAfterTheNextSync) {
  ObstacleCourse s;
  GameObject* box = s.find("TriggerBox");
  const uint32_t zones = layerBit("Trigger Zones"), terrain = layerBit("Terrain");
  const int terrainLayer = Layers::project().nameToLayer("Terrain");
  // The order of the passes matters: the first moves the box to the terrain layer and leaves it
  // there, so the second, moving it back, is a real change as well.
  for (bool synced : {false, true}) {
    SCOPED_TRACE(synced ? "after a sync" : "before any sync");
    box->setLayer(synced ? Layers::project().nameToLayer("Trigger Zones") : terrainLayer);
    if (synced) s.physics.syncTransforms();
    const uint32_t now = synced ? zones : terrain, before = synced ? terrain : zones;
    EXPECT_EQ(names(s.physics.overlapSphere({10, 1, -10}, 0.5f, now)), std::vector<std::string>{"TriggerBox"});
    // The old layer's mask must miss at once, so the box never answers to both layers.
    EXPECT_TRUE(s.physics.overlapSphere({10, 1, -10}, 0.5f, before).empty());
    // The 20 m reach also takes in the east wall at 19.5 m, but neither mask includes the wall's
    // layer.
    auto hit = s.physics.raycast({10, 1, -20}, {0, 0, 1}, 20, now);
    ASSERT_TRUE(hit);
    EXPECT_EQ(nameOf(hit->collider), "TriggerBox");
    EXPECT_FALSE(s.physics.raycast({10, 1, -20}, {0, 0, 1}, 20, before));
  }
}

}  // namespace
}  // namespace engine::physics
