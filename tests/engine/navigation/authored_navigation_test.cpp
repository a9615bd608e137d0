// Physics and navigation authored in content: fields of colliders, bodies, tag volumes and movers
// in a template, and a scene that declares its own navigation graph.
#include <gtest/gtest.h>

#include <string>

#include "engine/content/content_report.h"
#include "engine/content/object_tree.h"
#include "engine/core/frame_driver.h"
#include "engine/core/game_object.h"
#include "engine/navigation/nav_graph_builder.h"
#include "engine/navigation/nav_mover.h"
#include "engine/navigation/nav_tag_volume.h"
#include "engine/navigation/register_navigation_types.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "nav_fixture.h"

namespace engine::navigation {
namespace {

using testing::Course;
using testing::kPlayerWalkable;

// The values go through both stages, parsing the text and instantiating the template, and are read
// back from the live components, so a field lost at either stage shows up here. Three colliders
// share the one object; each is fetched by its concrete type.
TEST(AuthoredNavigation, ATemplateWithAColliderABodyATagVolumeAndAMoverLoadsEveryField) {
  registerNavigationTypes();
  content::ContentReport report;
  auto t = content::Template::fromText("Authored Walker", R"({
    "format": "hearthward.template", "version": 1,
    "root": {"name": "Walker", "components": [
      {"type": "BoxCollider", "size": [1, 2, 3], "center": [0, 1, 0], "isTrigger": true},
      {"type": "RigidBody", "isKinematic": false, "mass": 4, "useGravity": false},
      {"type": "NavTagVolume", "size": [5, 6, 7], "tag": 3},
      {"type": "NavMover", "maxSpeed": 6.5, "acceleration": 2, "rotationSpeed": 90, "endReachedDistance": 0.5,
       "pickNextWaypointDistance": 0.7, "slowDownAtEnd": false, "canMove": false, "autoRepath": true,
       "repathInterval": 1.5, "graphMask": 1, "tagMask": 6},
      {"type": "SphereCollider", "radius": 0.25},
      {"type": "CapsuleCollider", "radius": 0.3, "height": 1.8, "direction": 2}
    ]}})",
                                       report);
  // Stops the test here because `t` is dereferenced below; the message looks at the first issue
  // only when there is one.
  ASSERT_TRUE(t) << (report.issues.empty() ? "" : report.issues[0].message);
  EXPECT_TRUE(report.ok());
  World world;
  GameObject* g = t->instantiate(world);
  ASSERT_NE(g, nullptr);
  auto* box = g->getComponent<physics::BoxCollider>();
  EXPECT_EQ(box->size, glm::vec3(1, 2, 3));
  EXPECT_EQ(box->center, glm::vec3(0, 1, 0));
  EXPECT_TRUE(box->isTrigger);
  auto* body = g->getComponent<physics::RigidBody>();
  EXPECT_FALSE(body->isKinematic);
  EXPECT_EQ(body->mass, 4);
  EXPECT_FALSE(body->useGravity);
  auto* volume = g->getComponent<NavTagVolume>();
  EXPECT_EQ(volume->size, glm::vec3(5, 6, 7));
  EXPECT_EQ(volume->tag, 3);
  auto* mover = g->getComponent<NavMover>();
  EXPECT_EQ(mover->maxSpeed, 6.5f);
  EXPECT_EQ(mover->acceleration, 2);
  EXPECT_EQ(mover->rotationSpeed, 90);
  EXPECT_EQ(mover->endReachedDistance, 0.5f);
  // Compared exactly, so the loaded number must round to the same float as the literal. The f
  // suffix matters: 0.7 has no exact binary form, and the double 0.7 differs from the float.
  EXPECT_EQ(mover->pickNextWaypointDistance, 0.7f);
  EXPECT_FALSE(mover->slowDownAtEnd);
  EXPECT_FALSE(mover->canMove);
  EXPECT_TRUE(mover->autoRepath);
  EXPECT_EQ(mover->repathInterval, 1.5f);
  EXPECT_EQ(mover->graphMask, 1);
  EXPECT_EQ(mover->tagMask, 6);
  EXPECT_EQ(g->getComponent<physics::SphereCollider>()->radius, 0.25f);
  auto* capsule = g->getComponent<physics::CapsuleCollider>();
  EXPECT_EQ(capsule->radius, 0.3f);
  EXPECT_EQ(capsule->height, 1.8f);
  EXPECT_EQ(capsule->direction, 2);
}

TEST(AuthoredNavigation, TheCourseDeclaresItsGraphAndItsTerrainIsSolidAndRayCastable) {
  Course c;
  auto* builder = c.find("Navigation")->getComponent<NavGraphBuilder>();
  ASSERT_NE(builder, nullptr);
  EXPECT_EQ(builder->graphIndex(), 0);
  EXPECT_EQ(c.graph->name, "obstacle course");
  EXPECT_EQ(c.graph->settings().defaultTag, 1);
  auto* ground = c.find("Terrain")->getComponent<physics::MeshCollider>();
  ASSERT_TRUE(ground->mesh);
  // A grid of 60 x 60 cells with two triangles to a cell, 7200 in all.
  EXPECT_EQ(ground->mesh->triangleCount(), 60 * 60 * 2);
  // The ray starts at height 10 and may travel 20, so it would reach down to -10; the hill's top
  // at 3 is met after about 7.
  auto hit = c.physics.raycast({15, 10, 15}, {0, -1, 0}, 20);
  ASSERT_TRUE(hit) << "the terrain from its asset file is ray-castable";
  EXPECT_NEAR(hit->point.y, 3.0f, 0.05f) << "onto the hill's top";
}

TEST(AuthoredNavigation, AMoverWalksTheCourseThroughTheGapOnTheGraphTheSceneBuilt) {
  Course c;
  GameObject* g = c.world.createObject("Walker");
  auto* m = g->addComponent<NavMover>();
  m->teleport({10, 0, -10});
  // Start, mask and goal are all in place before searchPath asks for the route.
  m->tagMask = kPlayerWalkable;
  m->destination = {-10, 0, 10};
  m->searchPath();
  FixedStepDriver driver(c.world);
  // At most 2400 frames, which is 40 s at 60 frames a second: a mover that gets stuck ends the
  // loop and fails the next check instead of hanging the test.
  for (int frame = 0; frame < 60 * 40 && !m->reachedEndOfPath(); ++frame) driver.runFrame();
  EXPECT_TRUE(m->reachedEndOfPath());
  // Reaching the end of a path does not by itself say where that path led, so the distance to the
  // goal is checked too.
  EXPECT_LT(glm::distance(m->position(), glm::vec3(-10, 0, 10)), 0.5f);
}

TEST(AuthoredNavigation, ARebuildReplacesTheGraphInItsOwnSlot) {
  Course c;
  auto* builder = c.find("Navigation")->getComponent<NavGraphBuilder>();
  // Copied before the rebuild, since `c.graph` was taken from the graph about to be replaced; the
  // new one is fetched again through slot 0.
  int before = c.graph->nodeCount();
  // The geometry has to change before the rebuild: with the same walls the node count could come
  // out equal and would not show that a new graph took the slot.
  c.find("WallEast")->setActive(false);  // the eastern half opens up
  EXPECT_EQ(builder->rebuild(), 0);
  EXPECT_EQ(c.nav.graphCount(), 1);
  EXPECT_NE(c.nav.graph(0)->nodeCount(), before);
}

TEST(AuthoredNavigation, UnloadingTheSceneRemovesItsGraphAndTheNextSceneTakesTheSlot) {
  Course c;
  ASSERT_TRUE(c.nav.hasActiveGraph());
  c.world.unloadScene(c.scene);
  // The graph's absence is checked one step after the unload, and the new scene's graph likewise
  // one step after its load.
  c.world.step(1.0 / 60);
  EXPECT_FALSE(c.nav.hasActiveGraph()) << "the unloaded course's graph would still answer paths";
  EXPECT_FALSE(c.nav.nearest({10, 0, -10}).found());
  engine::Scene* again = c.scenes.loadScene("Obstacle Course");
  ASSERT_NE(again, nullptr);
  c.world.step(1.0 / 60);
  EXPECT_EQ(c.nav.graphCount(), 1);
  // The count alone does not say which slot is in use, so slot 0 is looked at as well.
  ASSERT_NE(c.nav.graph(0), nullptr);
  EXPECT_TRUE(c.nav.nearest({10, 0, -10}).found());
}

TEST(AuthoredNavigation, ARemovedGraphsSlotIsTakenByTheNextGraphAndOthersKeepTheirs) {
  Course c;
  // Builds another graph from the course's own colliders, with default settings instead of the
  // scene's. Triggers are left out because they do not block movement.
  auto copy = [&c] {
    std::string error;
    NavBuildInput input;
    for (physics::Collider* col : c.world.findAll<physics::Collider>())
      if (!col->isTrigger) col->appendWorldTriangles(input.triangles);
    return NavGraph::build(input, NavBuildSettings{}, &error);
  };
  // The slots in turn: the course holds 0, so the first copy gets 1; with 0 removed, the second
  // copy gets 0 and not 2; removing 1 then leaves one graph.
  EXPECT_EQ(c.nav.addGraph(copy()), 1);
  c.nav.removeGraph(0);
  // Removal leaves a hole and does not shift the later graphs down, so an index handed out earlier
  // still names the same graph.
  EXPECT_EQ(c.nav.graph(0), nullptr);
  EXPECT_NE(c.nav.graph(1), nullptr);
  EXPECT_TRUE(c.nav.nearest({10, 0, -10}).found());  // served by graph 1
  EXPECT_EQ(c.nav.addGraph(copy()), 0);
  c.nav.removeGraph(1);
  c.nav.removeGraph(1);  // twice: nothing more happens
  EXPECT_EQ(c.nav.graphCount(), 1);
}

}  // namespace
}  // namespace engine::navigation
