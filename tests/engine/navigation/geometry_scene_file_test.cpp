/*
 * Feeds scene text in JSON to the geometry loader and inspects the World it fills. A good text
 * must yield objects with their components, plus a GeometryScene holding the roots and the
 * navigation layers and settings. A bad one must return false, give a reason and leave the World
 * empty, even when the fault comes after a valid object. The file-reading variant is tried with a
 * path that does not exist, where the reason goes to the log.
 */
#include "engine/navigation/geometry_scene_file.h"

#include <gtest/gtest.h>

#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/navigation/nav_tag_volume.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"

namespace engine::navigation {
namespace {

// Counts components, not objects, so an object with several parts adds several; the tests only
// compare the result with zero.
int liveObjects(World& w) { return int(w.findAll<Component>(true).size()); }

TEST(GeometrySceneFile, CreatesObjectsWithTheirPartsAndSettings) {
  World w;
  GeometryScene scene;
  std::string error;
  ASSERT_TRUE(loadGeometryScene(w, R"({
    "format": "hearthward.geometryscene", "version": 1,
    "navigation": {"layers": ["Terrain"], "defaultTag": 3, "agentRadius": 0.6},
    "objects": [
      {"name": "Box", "layer": "Monster", "position": [1, 2, 3], "rotation": [0, 90, 0],
       "collider": {"type": "box", "size": [2, 2, 2], "isTrigger": true},
       "rigidBody": {"isKinematic": false, "mass": 3},
       "children": [{"name": "Ball", "collider": {"type": "sphere", "radius": 0.25}}]},
      {"name": "Zone", "navTagVolume": {"size": [4, 2, 4], "tag": 2}},
      {"name": "Ground", "collider": {"type": "heightGrid", "columns": 3, "rows": 2, "heights": [0, 1, 2, 0, 1, 2]}}
    ]})",
                                &scene, &error))
      << error;
  // Box, Zone and Ground are the roots. Ball is a child of Box and is not among them, though
  // `find` below still reaches it by name.
  ASSERT_EQ(scene.roots.size(), 3u);
  GameObject* box = scene.find("Box");
  ASSERT_TRUE(box);
  EXPECT_EQ(box->layer(), Layers::project().nameToLayer("Monster"));
  EXPECT_NEAR(box->transform().position().z, 3, 1e-5f);
  EXPECT_TRUE(box->getComponent<physics::BoxCollider>()->isTrigger);
  EXPECT_FALSE(box->getComponent<physics::RigidBody>()->isKinematic);
  EXPECT_EQ(box->getComponent<physics::RigidBody>()->mass, 3);
  EXPECT_EQ(scene.find("Ball")->getComponent<physics::SphereCollider>()->radius, 0.25f);
  EXPECT_EQ(scene.find("Zone")->getComponent<NavTagVolume>()->tag, 2);
  // 3 columns by 2 rows of heights are the corners of 2 x 1 cells; two triangles each make 4.
  EXPECT_EQ(scene.find("Ground")->getComponent<physics::MeshCollider>()->mesh->triangleCount(), 4);
  EXPECT_EQ(scene.navLayers, Layers::project().mask({"Terrain"}));
  EXPECT_EQ(scene.navSettings.defaultTag, 3);
  EXPECT_EQ(scene.navSettings.agentRadius, 0.6f);
}

TEST(GeometrySceneFile, ABadFileCreatesNothingAndSaysWhy) {
  struct Case {
    const char* text;
    // A fragment to be found anywhere in the reported message, so the rest of the wording may
    // change freely.
    const char* error;
  } cases[] = {
      {"{ not json", "not a JSON object"},
      {R"({"format": "hearthward.layers", "version": 1, "objects": []})", "format"},
      {R"({"format": "hearthward.geometryscene", "version": 9, "objects": []})", "version"},
      {R"({"format": "hearthward.geometryscene", "version": 1})", "\"objects\""},
      {R"({"format": "hearthward.geometryscene", "version": 1, "objects": [{"name": "A"},
          {"name": "B", "collider": {"type": "cone"}}]})", "unknown collider type \"cone\""},
      {R"({"format": "hearthward.geometryscene", "version": 1, "objects": [{"layer": "Lava"}]})", "unknown layer"},
      {R"({"format": "hearthward.geometryscene", "version": 1, "objects": [{"position": [1, 2]}]})", "3 numbers"},
      {R"({"format": "hearthward.geometryscene", "version": 1, "objects": [{"navTagVolume": {"tag": 31}}]})", "0 to 30"},
      {R"({"format": "hearthward.geometryscene", "version": 1, "objects": [
          {"collider": {"type": "mesh", "vertices": [[0, 0, 0]], "indices": [0, 1, 2]}}]})", "no valid triangles"},
  };
  for (const Case& c : cases) {
    // A fresh World for each case, so the count of zero below cannot be upset by an earlier one.
    World w;
    std::string error;
    EXPECT_FALSE(loadGeometryScene(w, c.text, nullptr, &error)) << c.text;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " gave: " << error;
    // The cone case matters most here: object A is valid and stands before the faulty B, yet it
    // must not remain either.
    EXPECT_EQ(liveObjects(w), 0) << "nothing created for " << c.text;
  }
}

TEST(GeometrySceneFile, AMissingFileIsOneLogLine) {
  World w;
  // Has to exist before the load, so that the line logged during the call is captured.
  LogCapture capture;
  EXPECT_FALSE(loadGeometrySceneFile(w, "/nonexistent/scene.json", nullptr));
  EXPECT_EQ(capture.lines().size(), 1u);
  EXPECT_TRUE(capture.contains("cannot be read"));
}

}  // namespace
}  // namespace engine::navigation
