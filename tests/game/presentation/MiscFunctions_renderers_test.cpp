// The renderer routines of MiscFunctions: collecting renderers depth-first, one private shared
// material per shader for an object tree, and a sprite over a texture's corner.
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/render/renderer.h"
#include "engine/ui/graphic.h"
#include "game/foundation/MiscFunctions.h"

namespace hw {
namespace {

struct Renderers : ::testing::Test {
  engine::World world;
  // The fixture keeps its own reference to each original, so a test can still compare against it
  // after the renderers have moved to copies.
  std::shared_ptr<engine::Material> lit = std::make_shared<engine::Material>("Hearthward/Lit");
  std::shared_ptr<engine::Material> unlit = std::make_shared<engine::Material>("Hearthward/Unlit");
  engine::MeshRenderer* add(engine::GameObject* go, std::shared_ptr<engine::Material> m) {
    auto* r = go->addComponent<engine::MeshRenderer>();
    // A null material is skipped, which leaves the renderer with none; the bare renderer below
    // relies on this.
    if (m) r->setSharedMaterial(std::move(m));
    return r;
  }
};

TEST_F(Renderers, CollectRenderersVisitsTheObjectThenEachChildsSubtreeInOrder) {
  engine::GameObject* root = world.createObject("root");
  engine::GameObject* a = world.createObject("a", root);
  engine::GameObject* a1 = world.createObject("a1", a);
  world.createObject("b (no renderer)", root);
  engine::GameObject* c = world.createObject("c", root);
  auto* rRoot = add(root, lit);
  auto* rA1 = add(a1, lit);
  auto* rC = add(c, lit);
  std::vector<engine::Renderer*> out{nullptr};  // appends, keeps what was there
  MiscFunctions::CollectRenderers(root, out);
  // The object a has no renderer, yet its child is still reached. Going level by level would put
  // rC before rA1, so this order proves the depth-first walk.
  EXPECT_EQ(out, (std::vector<engine::Renderer*>{nullptr, rRoot, rA1, rC}));
  // A null root adds nothing: the count stays at the seeded null plus three renderers.
  MiscFunctions::CollectRenderers(nullptr, out);
  EXPECT_EQ(out.size(), 4u);
}

TEST_F(Renderers, OwnSharedMaterialsAreOneCopyPerShaderAndLeaveTheOriginalsAlone) {
  engine::GameObject* root = world.createObject("root");
  auto* r1 = add(root, lit);
  auto* r2 = add(world.createObject("child", root), lit);
  auto* r3 = add(world.createObject("other", root), unlit);
  auto* bare = add(world.createObject("bare", root), nullptr);
  engine::GameObject* outside = world.createObject("outside");
  auto* rOut = add(outside, lit);

  auto got = MiscFunctions::Establish_OwnSharedMaterials(root);
  // The four renderers of the tree are counted, the one without a material included, although only
  // two copies are made.
  EXPECT_EQ(got.size(), 4u);
  EXPECT_NE(r1->sharedMaterial(), lit);
  EXPECT_EQ(r1->sharedMaterial(), r2->sharedMaterial()) << "one copy for the lit renderers";
  EXPECT_NE(r3->sharedMaterial(), unlit);
  EXPECT_NE(r3->sharedMaterial(), r1->sharedMaterial());
  EXPECT_EQ(bare->sharedMaterial(), nullptr);
  EXPECT_EQ(rOut->sharedMaterial(), lit) << "renderers outside the tree keep the asset";
  // Colours the copy red; if the copy still shared its values with the original, the original
  // would no longer read as white.
  r1->sharedMaterial()->setColor("_Color", {1, 0, 0, 1});
  EXPECT_EQ(lit->getColor("_Color"), glm::vec4(1)) << "the asset is untouched";

  // With a wanted shader each copy switches to it, still one per original shader.
  MiscFunctions::Establish_OwnSharedMaterials(root, "Hearthward/Dissolve");
  EXPECT_EQ(r1->sharedMaterial()->shaderName(), "Hearthward/Dissolve");
  EXPECT_EQ(r3->sharedMaterial()->shaderName(), "Hearthward/Dissolve");
  // Both copies now use the same shader but stay apart, because they are grouped by the shader
  // they had before the switch. Grouping by the wanted shader would merge them and lose one set of
  // values.
  EXPECT_NE(r1->sharedMaterial(), r3->sharedMaterial());
  EXPECT_EQ(r1->sharedMaterial()->getColor("_Color"), glm::vec4(1, 0, 0, 1)) << "values carry over";
}

TEST(SpriteFromTexture, CoversTheTenPixelCorner) {
  auto tex = std::make_shared<engine::Texture>();
  // The sides differ so that swapped axes would show: 10 of 40 pixels is 0.25 across and 10 of 20
  // is 0.5 down the other side.
  tex->image = engine::Image::filled(40, 20, {255, 255, 255, 255});
  auto s = MiscFunctions::spriteFromTexture2D(tex);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->texture, tex);
  EXPECT_EQ(s->uvRect, glm::vec4(0, 0, 0.25f, 0.5f));
  EXPECT_EQ(s->pixelSize(), glm::vec2(10, 10));
  // Without a texture there is no sprite, and the caller gets null.
  EXPECT_EQ(MiscFunctions::spriteFromTexture2D(nullptr), nullptr);
}

}  // namespace
}  // namespace hw
