// Frustum culling: what a camera pass leaves out, the bounds the scene renderer keeps, and a
// terrain drawn in pieces.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <tuple>
#include <vector>

#include "engine/core/camera.h"
#include "engine/core/frame_driver.h"
#include "engine/core/world.h"
#include "engine/render/frustum.h"
#include "engine/render/mesh_io.h"
#include "engine/render/renderer.h"
#include "engine/render/scene_renderer.h"

namespace engine {
namespace {

struct Culling : ::testing::Test {
  World world;
  NullRenderDevice device;
  SceneRenderer renderer{world, device};
  Camera* camera = nullptr;
  std::shared_ptr<Mesh> box = std::make_shared<Mesh>(primitives::box());
  std::shared_ptr<Material> opaque = std::make_shared<Material>("Hearthward/Lit");

  void SetUp() override {
    world.screenWidth = 1280;
    world.screenHeight = 720;
    GameObject* cam = world.createObject("cam");
    camera = cam->addComponent<Camera>();
    cam->transform().setPosition({0, 0, 0});  // looking along +z, 60 degrees high
    camera->farClip = 100;
  }
  MeshRenderer* boxAt(glm::vec3 p, glm::vec3 scale = glm::vec3(1)) {
    GameObject* go = world.createObject("box");
    go->transform().setPosition(p);
    go->transform().setLocalScale(scale);
    auto* r = go->addComponent<MeshRenderer>();
    r->mesh = box;
    r->setSharedMaterial(opaque);
    return r;
  }
  bool drawn(const MeshRenderer* r) {
    CameraPass p;
    renderer.buildPass(*camera, p);
    return std::any_of(p.opaque.begin(), p.opaque.end(),
                       [r](const DrawItem& d) { return (d.order >> 16) == r->id().index; });
  }
};

TEST_F(Culling, OnlyBoxesThatMeetTheViewAreDrawn) {
  struct Case {
    const char* what;
    glm::vec3 at;
    glm::vec3 scale;
    bool drawn;
  };
  const Case cases[] = {
      {"ahead", {0, 0, 10}, glm::vec3(1), true},
      {"behind the camera", {0, 0, -10}, glm::vec3(1), false},
      {"far to the left", {-40, 0, 10}, glm::vec3(1), false},
      {"high above", {0, 40, 10}, glm::vec3(1), false},
      {"past the far plane", {0, 0, 130}, glm::vec3(1), false},
      {"straddling the left edge", {-10.5f, 0, 10}, glm::vec3(10, 1, 1), true},
      {"straddling the near plane", {0, 0, 0}, glm::vec3(1), true},
      {"straddling the far plane", {0, 0, 100}, glm::vec3(1, 1, 10), true},
      {"a long wall across the view, its centre off to the side", {60, 0, 20}, glm::vec3(140, 1, 1), true},
  };
  for (const Case& c : cases) {
    MeshRenderer* r = boxAt(c.at, c.scale);
    EXPECT_EQ(drawn(r), c.drawn) << c.what;
    r->setEnabled(false);
  }
}

TEST_F(Culling, AMovedObjectIsCulledAgainAndAStillOneKeepsItsBounds) {
  MeshRenderer* r = boxAt({0, 0, 10});
  MeshRenderer* still = boxAt({1, 0, 12});
  ASSERT_TRUE(drawn(r));
  const int64_t made = renderer.boundsUpdates();
  EXPECT_TRUE(drawn(r));
  EXPECT_EQ(renderer.boundsUpdates(), made) << "nothing moved: no bounds are made again";

  r->transform().setPosition({0, 0, -10});
  EXPECT_FALSE(drawn(r));
  EXPECT_EQ(renderer.boundsUpdates(), made + 1) << "only the moved renderer's bounds";
  EXPECT_TRUE(drawn(still));

  // Moved by its parent: the child's matrix changes, so do its bounds.
  GameObject* parent = world.createObject("parent");
  r->gameObject().setParent(parent, false);
  parent->transform().setPosition({0, 0, 20});
  EXPECT_TRUE(drawn(r));
}

TEST_F(Culling, ARendererMayBeSeenWhileTheLatestRenderDrewItOrHadItNearItsView) {
  FixedStepDriver driver{world};
  const animation::CameraDraws* draws = world.service<animation::CameraDraws>();
  ASSERT_NE(draws, nullptr) << "the scene renderer tells the world of its renders";
  // The left edge of the view 10 m ahead lies at x = -10 tan(30 deg) 1280/720 = -10.26.
  struct Case {
    const char* what;
    glm::vec3 at;
    bool drawn;
    bool mayBeSeen;
  };
  const Case cases[] = {
      {"in view", {0, 0, 10}, true, true},
      {"just beyond the left edge (0.7 m from the view)", {-11.76f, 0, 10}, false, true},
      {"well beyond it (4 m)", {-16.76f, 0, 10}, false, false},
      {"behind the camera", {0, 0, -20}, false, false},
  };
  std::vector<MeshRenderer*> boxes;
  for (const Case& k : cases) boxes.push_back(boxAt(k.at));
  for (MeshRenderer* r : boxes) EXPECT_TRUE(r->mayBeSeenNow()) << "no render has looked at it yet";
  driver.runFrame();
  EXPECT_EQ(draws->lastFrame, world.clock().frameCount);
  for (size_t i = 0; i < boxes.size(); ++i) {
    SCOPED_TRACE(cases[i].what);
    EXPECT_EQ(drawn(boxes[i]), cases[i].drawn);
    EXPECT_EQ(boxes[i]->mayBeSeenNow(), cases[i].mayBeSeen);
  }
  // Moved out of sight: unseen once a render has looked again; enabled again: seen until one has.
  MeshRenderer* r = boxes[0];
  r->transform().setPosition({0, 0, -20});
  EXPECT_TRUE(r->mayBeSeenNow()) << "the latest render drew it";
  driver.runFrame();
  EXPECT_FALSE(r->mayBeSeenNow());
  r->setEnabled(false);
  r->setEnabled(true);
  EXPECT_TRUE(r->mayBeSeenNow());
  driver.runFrame();
  EXPECT_FALSE(r->mayBeSeenNow());
  // A world that draws nothing: never; a world that says nothing of its cameras: always.
  animation::CameraDraws nothing{-1, true};
  world.attachService<animation::CameraDraws>(&nothing);
  EXPECT_FALSE(boxes[0]->mayBeSeenNow());
  EXPECT_FALSE(boxes[1]->mayBeSeenNow());
  world.detachService<animation::CameraDraws>(&nothing);
  EXPECT_TRUE(boxes[3]->mayBeSeenNow());
}

TEST_F(Culling, AnEditedMeshIsCulledByItsNewBounds) {
  auto mesh = std::make_shared<Mesh>(primitives::box());
  MeshRenderer* r = boxAt({-30, 0, 10});
  r->mesh = mesh;
  EXPECT_FALSE(drawn(r));
  for (Vertex& v : mesh->vertices) v.position.x += 30;  // now around x = 0
  mesh->markChanged();
  EXPECT_TRUE(drawn(r));
  // Moved after the edit: the edited mesh's bounds go with it; moved and edited back at once.
  r->transform().setPosition({10, 0, 10});  // the mesh now lies around x = 40
  EXPECT_FALSE(drawn(r));
  r->transform().setPosition({-30, 0, 12});
  for (Vertex& v : mesh->vertices) v.position.x += 30;  // around x = 30 again, and edited
  mesh->markChanged();
  EXPECT_FALSE(drawn(r));
  for (Vertex& v : mesh->vertices) v.position.x -= 30;  // edited alone: around x = 0
  mesh->markChanged();
  EXPECT_TRUE(drawn(r));
  r->mesh = std::make_shared<Mesh>(primitives::box());  // another mesh, back at x = -30
  EXPECT_FALSE(drawn(r));
}

TEST(Frustum, KeepsABoxWithANaNCoordinate) {
  const Frustum f(glm::mat4(1));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_TRUE(f.intersects({{nan, 0, 0}, {nan, 1, 1}}));
  EXPECT_TRUE(f.intersects({{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}}));
  EXPECT_FALSE(f.intersects({{2, 2, 2}, {3, 3, 3}}));
}

// A triangle as its three vertices' positions, normals and colours, for comparing sets.
using Corner = std::array<float, 10>;
using Triangle = std::array<Corner, 3>;
void appendTriangles(const Mesh& m, std::vector<Triangle>& out) {
  for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
    Triangle t;
    for (size_t k = 0; k < 3; ++k) {
      const Vertex& v = m.vertices[m.indices[i + k]];
      t[k] = {v.position.x, v.position.y, v.position.z, v.normal.x, v.normal.y, v.normal.z,
              v.color.r,    v.color.g,    v.color.b,    v.color.a};
    }
    out.push_back(t);
  }
}
std::vector<Triangle> sorted(std::vector<Triangle> v) {
  std::sort(v.begin(), v.end());
  return v;
}
std::vector<Triangle> trianglesOf(const Mesh& m) {
  std::vector<Triangle> out;
  appendTriangles(m, out);
  return sorted(out);
}

Terrain hilly() {
  Terrain t;
  t.size = {140, 340};
  t.origin = {-70, 0, -170};
  t.resolution = 141;
  t.heights.resize(141 * 141);
  for (int z = 0; z < 141; ++z)
    for (int x = 0; x < 141; ++x) t.heights[static_cast<size_t>(z) * 141 + x] = static_cast<float>((x * 7 + z * 3) % 11) * 0.5f;
  return t;
}

TEST(TerrainPieces, HoldTheWholeMeshTrianglesUnchanged) {
  auto whole = std::make_shared<Mesh>(hilly().buildMesh());
  const MeshParts parts = splitIntoCells(whole, 20);
  EXPECT_EQ(parts.parts.size(), 7u * 17u);
  std::vector<Triangle> joined;
  for (const MeshPart& p : parts.parts) {
    appendTriangles(*p.mesh, joined);
    const Bounds3 b = p.mesh->bounds();
    EXPECT_EQ(b.min, p.bounds.min);
    EXPECT_EQ(b.max, p.bounds.max);
    // A square's triangles reach at most one grid step (1 m along x, 340 / 140 m along z) past it.
    EXPECT_LE(b.size().x, 21.0f + 1e-3f);
    EXPECT_LE(b.size().z, 20.0f + 340.0f / 140.0f + 1e-3f);
  }
  EXPECT_EQ(sorted(joined), trianglesOf(*whole));
}

TEST(TerrainPieces, ABadCellSizeGivesTheWholeMeshAsOnePiece) {
  auto whole = std::make_shared<Mesh>(primitives::plane());
  for (float size : {0.0f, -1.0f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
    const MeshParts parts = splitIntoCells(whole, size);
    ASSERT_EQ(parts.parts.size(), 1u) << size;
    EXPECT_EQ(parts.parts[0].mesh, whole);
  }
}

TEST_F(Culling, ATerrainInPiecesDrawsEveryTriangleWhenSeenWholeAndOnlyItsNearPiecesUpClose) {
  auto whole = std::make_shared<Mesh>(hilly().buildMesh());
  GameObject* go = world.createObject("ground");
  auto* r = go->addComponent<MeshRenderer>();
  r->mesh = whole;
  r->setSharedMaterial(opaque);
  r->setParts(std::make_shared<const MeshParts>(splitIntoCells(whole, 20)));

  // From high above, looking down: the whole field is in view.
  camera->farClip = 1000;
  camera->transform().setPosition({0, 500, 0});
  camera->transform().lookAt({0, 0, 0}, {0, 0, 1});
  CameraPass p;
  renderer.buildPass(*camera, p);
  size_t triangles = 0;
  std::vector<Triangle> seen;
  for (const DrawItem& d : p.opaque) {
    triangles += d.mesh->triangleCount();
    appendTriangles(*d.mesh, seen);
  }
  EXPECT_EQ(triangles, 140u * 140u * 2u);
  EXPECT_EQ(sorted(seen), trianglesOf(*whole));
  EXPECT_EQ(renderer.culledLastPass(), 0);

  // Close to the ground at one end, looking along it: most pieces are left out.
  camera->farClip = 60;
  camera->transform().setPosition({0, 5, -170});
  camera->transform().lookAt({0, 0, -140});
  renderer.buildPass(*camera, p);
  EXPECT_GT(p.opaque.size(), 0u);
  EXPECT_LT(p.opaque.size(), 7u * 17u / 3u);
  EXPECT_EQ(static_cast<size_t>(renderer.culledLastPass()) + p.opaque.size(), 7u * 17u);

  // A mesh set by code takes the pieces out: the whole mesh is drawn.
  r->mesh = std::make_shared<Mesh>(hilly().buildMesh());
  EXPECT_EQ(r->parts(), nullptr);
}

}  // namespace
}  // namespace engine
