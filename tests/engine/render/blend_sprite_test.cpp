// Blend-shape meshes (the blend, the file format, the skinned renderer) and world sprites (size,
// quad, the pass they join), against known vertices.
#include <gtest/gtest.h>

#include "engine/core/camera.h"
#include "engine/core/frame_driver.h"
#include "engine/core/world.h"
#include "engine/render/mesh_io.h"
#include "engine/render/renderer.h"
#include "engine/render/scene_renderer.h"
#include "engine/render/sprite_renderer.h"

namespace engine {
namespace {

// A right triangle in the x-y plane facing -z, with a "wide" shape that moves vertex 1 by +2 in x
// and a "tall" shape that moves vertex 2 by +3 in y and turns its normal towards +x.
Mesh morphTriangle() {
  Mesh m;
  // Each vertex is a position followed by its normal. All the normals start at -z, so a changed
  // normal can only come from a shape.
  m.vertices = {{{0, 0, 0}, {0, 0, -1}}, {{1, 0, 0}, {0, 0, -1}}, {{0, 1, 0}, {0, 0, -1}}};
  // The order 0, 2, 1 makes the winding agree with the normals: (v2 - v0) x (v1 - v0) = (0,1,0) x
  // (1,0,0) = (0,0,-1).
  m.indices = {0, 2, 1};
  // The empty last list means the shape carries no normal offsets, so "wide" moves a vertex but
  // leaves its normal alone. Push order matters: this is shape 0 and "tall" is shape 1 in the
  // weight arrays and index lookups below.
  m.blendShapes.push_back({"wide", {{0, 0, 0}, {2, 0, 0}, {0, 0, 0}}, {}});
  m.blendShapes.push_back({"tall", {{0, 0, 0}, {0, 0, 0}, {0, 3, 0}}, {{0, 0, 0}, {0, 0, 0}, {1, 0, 1}}});
  return m;
}

void expectVec(glm::vec3 got, glm::vec3 want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1e-5f) << what;
  EXPECT_NEAR(got.y, want.y, 1e-5f) << what;
  EXPECT_NEAR(got.z, want.z, 1e-5f) << what;
}

// Weights are percentages: 100 adds a shape's whole offset, and the shapes add up independently.
// For {25, 50}, vertex 1 gets x = 1 + 0.25 * 2 = 1.5 and vertex 2 gets y = 1 + 0.5 * 3 = 2.5. The
// normal of vertex 2 becomes (0,0,-1) + 0.5 * (1,0,1) = (0.5,0,-0.5), then is brought back to unit
// length.
TEST(BlendShapes, WeightsAddTheirShareOfEachOffset) {
  const Mesh base = morphTriangle();
  struct Case {
    float wide, tall;
    glm::vec3 v1, v2, n2;
  };
  const glm::vec3 back(0, 0, -1);
  const Case cases[] = {
      {0, 0, {1, 0, 0}, {0, 1, 0}, back},
      {100, 0, {3, 0, 0}, {0, 1, 0}, back},
      {50, 0, {2, 0, 0}, {0, 1, 0}, back},
      {0, 100, {1, 0, 0}, {0, 4, 0}, {1, 0, 0}},  // (0,0,-1) + (1,0,1) = (1,0,0)
      {25, 50, {1.5f, 0, 0}, {0, 2.5f, 0}, glm::normalize(glm::vec3(0.5f, 0, -0.5f))},
      {-50, 0, {0, 0, 0}, {0, 1, 0}, back},  // below 0 extrapolates
  };
  // One output mesh serves all the cases, so a blend that added to the previous result instead of
  // starting from the base would fail from one case to the next.
  Mesh out;
  for (const Case& c : cases) {
    const float w[2] = {c.wide, c.tall};
    const uint32_t before = out.version();
    applyBlendShapes(base, w, 2, out);
    // The version must rise on every blend, even with both weights at 0, because that number is
    // how a change to the vertices is noticed.
    EXPECT_GT(out.version(), before);
    ASSERT_EQ(out.vertices.size(), 3u);
    EXPECT_EQ(out.indices, base.indices);
    expectVec(out.vertices[0].position, {0, 0, 0}, "the vertex no shape moves");
    expectVec(out.vertices[1].position, c.v1, "vertex 1");
    expectVec(out.vertices[2].position, c.v2, "vertex 2");
    expectVec(out.vertices[2].normal, c.n2, "vertex 2's normal");
  }
  // Fewer weights than shapes: the rest count as 0. A shape of the wrong length is skipped.
  const float onlyWide[1] = {100};
  applyBlendShapes(base, onlyWide, 1, out);
  expectVec(out.vertices[2].position, {0, 1, 0}, "no weight for the tall shape");
  Mesh broken = base;
  broken.blendShapes[0].deltaPositions.pop_back();
  // The output still has vertex 1 at x = 3 from the call before. Reading 1 shows that the
  // positions were written afresh from the base and that the short shape was skipped whole,
  // although its offset for vertex 1 is still there: only the last one was removed.
  applyBlendShapes(broken, onlyWide, 1, out);
  expectVec(out.vertices[1].position, {1, 0, 0}, "a shape with too few offsets");
}

TEST(BlendShapes, TheMeshFileCarriesNamedShapesAndRefusesBadOnes) {
  const char* good = R"({"format": "hearthward.mesh", "version": 1, "name": "banner",
    "positions": [0,0,0, 1,0,0, 0,1,0], "triangles": [0,2,1],
    "blendShapes": [{"name": "wide", "positions": [0,0,0, 2,0,0, 0,0,0]},
                    {"name": "tall", "positions": [0,0,0, 0,0,0, 0,3,0], "normals": [0,0,0, 0,0,0, 1,0,1]}]})";
  Mesh m;
  ASSERT_TRUE(parseMeshJson(good, m).ok());
  ASSERT_EQ(m.blendShapes.size(), 2u);
  EXPECT_EQ(m.blendShapes[1].name, "tall");
  expectVec(m.blendShapes[0].deltaPositions[1], {2, 0, 0}, "wide offset");
  expectVec(m.blendShapes[1].deltaNormals[2], {1, 0, 1}, "tall normal offset");
  // Normals are optional in the file, and leaving them out gives an empty list, not one filled
  // with zeros.
  EXPECT_TRUE(m.blendShapes[0].deltaNormals.empty());

  // In order, the faults are: two offsets for three vertices, a shape without a name, a key the
  // format does not know ("weight"), and an object where the list of shapes belongs.
  const char* bad[] = {
      R"({"format": "hearthward.mesh", "version": 1, "positions": [0,0,0, 1,0,0, 0,1,0], "triangles": [0,2,1],
          "blendShapes": [{"name": "short", "positions": [0,0,0, 2,0,0]}]})",
      R"({"format": "hearthward.mesh", "version": 1, "positions": [0,0,0, 1,0,0, 0,1,0], "triangles": [0,2,1],
          "blendShapes": [{"positions": [0,0,0, 2,0,0, 0,0,0]}]})",
      R"({"format": "hearthward.mesh", "version": 1, "positions": [0,0,0, 1,0,0, 0,1,0], "triangles": [0,2,1],
          "blendShapes": [{"name": "x", "positions": [0,0,0, 2,0,0, 0,0,0], "weight": 3}]})",
      R"({"format": "hearthward.mesh", "version": 1, "positions": [0,0,0, 1,0,0, 0,1,0], "triangles": [0,2,1],
          "blendShapes": {"name": "x"}})",
  };
  for (const char* text : bad) {
    Mesh keep;
    // The name marks the mesh before the call, so a parser that wrote into its output before
    // finding the fault would be caught.
    keep.name = "kept";
    const LoadResult r = parseMeshJson(text, keep);
    EXPECT_EQ(r.status, LoadStatus::InvalidData) << r.message;
    EXPECT_EQ(keep.name, "kept") << "a refused file leaves the mesh as it was";
  }
}

TEST(SkinnedMeshRenderer, DrawsItsOwnBlendedCopyAndLeavesTheSharedMeshAlone) {
  World world;
  auto shared = std::make_shared<Mesh>(morphTriangle());
  // The object is created inactive so that the mesh is set before the renderer wakes. Once active,
  // the renderer holds its own copy in mesh and keeps the original as sharedMesh().
  GameObject* go = world.createObject("morph", nullptr, false);
  auto* r = go->addComponent<SkinnedMeshRenderer>();
  r->mesh = shared;
  go->setActive(true);
  ASSERT_EQ(r->sharedMesh(), shared);
  ASSERT_NE(r->mesh, shared);
  EXPECT_EQ(r->blendShapeCount(), 2);
  EXPECT_EQ(r->blendShapeIndex("tall"), 1);
  EXPECT_EQ(r->blendShapeIndex("round"), -1);
  r->setBlendShapeWeight(0, 50);
  // Setting the second weight keeps the first: vertex 1 is at 1 + 0.5 * 2 = 2 and vertex 2 at 1 +
  // 1 * 3 = 4.
  r->setBlendShapeWeight(1, 100);
  expectVec(r->mesh->vertices[1].position, {2, 0, 0}, "drawn vertex 1");
  expectVec(r->mesh->vertices[2].position, {0, 4, 0}, "drawn vertex 2");
  expectVec(shared->vertices[1].position, {1, 0, 0}, "the shared mesh");
  const uint32_t v = r->mesh->version();
  r->setBlendShapeWeight(5, 100);  // no such shape: logged, nothing changes
  r->setBlendShapeWeight(1, 100);  // the same weight: not blended again
  EXPECT_EQ(r->mesh->version(), v);
  EXPECT_FLOAT_EQ(r->getBlendShapeWeight(0), 50);
  // Reading a weight past the last shape gives 0 rather than failing.
  EXPECT_FLOAT_EQ(r->getBlendShapeWeight(7), 0);
}

TEST(SpriteRenderer, ItsQuadIsThePicturesPixelSizeOverPixelsPerUnitCentredOnTheObject) {
  World world;
  auto tex = std::make_shared<Texture>();
  tex->image.width = 200;
  tex->image.height = 100;
  tex->image.rgba.assign(200 * 100 * 4, 255);
  auto* s = world.createObject("sprite")->addComponent<SpriteRenderer>();
  EXPECT_EQ(s->size(), glm::vec2(1, 1)) << "no picture: one unit square";
  s->setTexture(tex);
  // 200 x 100 pixels make 2 x 1 units, so the default is 100 pixels per unit.
  EXPECT_EQ(s->size(), glm::vec2(2, 1));
  s->pixelsPerUnit = 50;
  EXPECT_EQ(s->size(), glm::vec2(4, 2));
  s->uvRect = {0.5f, 0, 0.5f, 1};  // the right half of the picture
  // Only the part of the picture inside uvRect counts: 200 * 0.5 = 100 pixels across, over 50 per
  // unit, is 2 units.
  EXPECT_EQ(s->size(), glm::vec2(2, 2));
  s->color = {1, 0.5f, 0.25f, 0.5f};
  const std::shared_ptr<Mesh>& q = s->quad();
  ASSERT_EQ(q->vertices.size(), 4u);
  expectVec(q->vertices[0].position, {-1, -1, 0}, "bottom-left");
  expectVec(q->vertices[2].position, {1, 1, 0}, "top-right");
  EXPECT_EQ(q->vertices[0].uv, glm::vec2(0.5f, 0));
  // The top-right corner takes the rectangle's offset plus its size: 0.5 + 0.5 = 1 and 0 + 1 = 1.
  EXPECT_EQ(q->vertices[2].uv, glm::vec2(1, 1));
  EXPECT_EQ(q->vertices[3].color, s->color);
  const uint32_t v = q->version();
  (void)s->quad();
  EXPECT_EQ(q->version(), v) << "nothing changed: the quad is not made again";
  s->color.a = 0.2f;
  // color is a plain field, so writing it rebuilds nothing by itself; the change is picked up when
  // quad() is next called.
  EXPECT_GT(s->quad()->version(), v);
  EXPECT_FLOAT_EQ(s->quad()->vertices[1].color.a, 0.2f);
  ASSERT_TRUE(s->sharedMaterial());
  EXPECT_EQ(s->sharedMaterial()->shaderName(), "Sprites/Default");
  EXPECT_EQ(s->sharedMaterial()->getTexture("_MainTex"), tex);
}

// From the camera at z = -10 the far sprite is 30 away, the box 15 and the near sprite 10. The box
// lies between the sprites, so the expected order holds only if meshes and sprites are sorted
// together.
TEST(SpriteRenderer, JoinsTheTransparentItemsSortedFarToNearAndIsCulled) {
  World world;
  NullRenderDevice device;
  SceneRenderer renderer{world, device};
  GameObject* cam = world.createObject("cam");
  cam->tag = "MainCamera";
  Camera* camera = cam->addComponent<Camera>();
  cam->transform().setPosition({0, 0, -10});
  auto fade = std::make_shared<Material>("Hearthward/Transparent");
  auto box = std::make_shared<Mesh>(primitives::box());
  GameObject* b = world.createObject("box");
  b->transform().setPosition({0, 0, 5});
  auto* mr = b->addComponent<MeshRenderer>();
  mr->mesh = box;
  mr->setSharedMaterial(fade);
  GameObject* near = world.createObject("near sprite");
  near->transform().setPosition({0, 0, 0});
  auto* nearSprite = near->addComponent<SpriteRenderer>();
  GameObject* far = world.createObject("far sprite");
  far->transform().setPosition({0, 0, 20});
  auto* farSprite = far->addComponent<SpriteRenderer>();
  GameObject* behind = world.createObject("behind the camera");
  behind->transform().setPosition({0, 0, -30});
  behind->addComponent<SpriteRenderer>();
  CameraPass p;
  renderer.buildPass(*camera, p);
  EXPECT_TRUE(p.opaque.empty());
  ASSERT_EQ(p.transparent.size(), 3u) << "the sprite behind the camera is culled";
  EXPECT_EQ(p.transparent[0].mesh, farSprite->quad());
  EXPECT_EQ(p.transparent[1].mesh, box);
  EXPECT_EQ(p.transparent[2].mesh, nearSprite->quad());
  EXPECT_TRUE(p.transparent[2].doubleSided);
  nearSprite->setEnabled(false);
  // The same pass is filled a second time, so a count of 2 also shows that buildPass replaces the
  // old items instead of adding to them.
  renderer.buildPass(*camera, p);
  EXPECT_EQ(p.transparent.size(), 2u);
}

}  // namespace
}  // namespace engine
