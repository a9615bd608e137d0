// Material instancing and overrides: what one renderer writes must not leak into another.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"

namespace engine {
namespace {

struct TwoRenderers : ::testing::Test {
  World world;
  std::shared_ptr<Material> shared = std::make_shared<Material>("Hearthward/Lit");
  MeshRenderer* a = nullptr;
  MeshRenderer* b = nullptr;
  void SetUp() override {
    a = world.createObject("a")->addComponent<MeshRenderer>();
    b = world.createObject("b")->addComponent<MeshRenderer>();
    a->setSharedMaterial(shared);
    b->setSharedMaterial(shared);
  }
};

TEST_F(TwoRenderers, WritingThroughOneRenderersMaterialLeavesTheOtherAndTheAssetUntouched) {
  a->material()->setColor("_Color", {1, 0, 0, 1});
  EXPECT_EQ(a->material()->getColor("_Color"), glm::vec4(1, 0, 0, 1));
  EXPECT_EQ(b->sharedMaterial()->getColor("_Color"), glm::vec4(1));
  EXPECT_EQ(shared->getColor("_Color"), glm::vec4(1));
  EXPECT_TRUE(a->hasPrivateMaterial());
  EXPECT_FALSE(b->hasPrivateMaterial());
  EXPECT_NE(a->sharedMaterial(), shared);  // the renderer now shows its copy
  EXPECT_EQ(b->sharedMaterial(), shared);
}

TEST_F(TwoRenderers, ThePrivateCopyIsMadeOnceAndReplacedWhenANewSharedMaterialIsSet) {
  Material* first = a->material();
  EXPECT_EQ(a->material(), first);
  EXPECT_EQ(first->name, " (Instance)");
  auto other = std::make_shared<Material>("Hearthward/Unlit");
  a->setSharedMaterial(other);
  EXPECT_FALSE(a->hasPrivateMaterial());
  EXPECT_NE(a->material(), other.get());
}

TEST_F(TwoRenderers, PropertyBlockOverridesOnlyItsRendererAndNeverTheMaterial) {
  MaterialPropertyBlock block;
  block.setColor("_Color", {0, 1, 0, 1});
  block.setFloat("_RimStrength", 2);
  a->setPropertyBlock(block);
  EXPECT_EQ(shared->getColor("_Color"), glm::vec4(1));
  EXPECT_FALSE(a->hasPrivateMaterial());
  EXPECT_EQ(resolveColor(*a->sharedMaterial(), a->propertyBlock(), "_Color", {}), glm::vec4(0, 1, 0, 1));
  EXPECT_EQ(resolveColor(*b->sharedMaterial(), b->propertyBlock(), "_Color", {}), glm::vec4(1));
  EXPECT_FLOAT_EQ(resolveFloat(*a->sharedMaterial(), a->propertyBlock(), "_RimStrength", -1), 2);
  MaterialPropertyBlock read;
  a->getPropertyBlock(read);
  EXPECT_EQ(read.getColor("_Color"), glm::vec4(0, 1, 0, 1));
  a->clearPropertyBlock();
  EXPECT_EQ(a->propertyBlock(), nullptr);
}

TEST(Material, HasPropertyFollowsTheShadersDeclaredProperties) {
  struct Case {
    const char* shader;
    const char* property;
    bool has;
  };
  const Case cases[] = {
      {"Hearthward/Lit", "_Color", true},          {"Hearthward/Lit", "_TintColor", false},
      {"Hearthward/Lit", "_RimStrength", true},    {"Hearthward/Lit", "_DissolveAmount", false},
      {"Hearthward/Dissolve", "_DissolveAmount", true}, {"Particles/Additive", "_TintColor", true},
      {"Particles/Additive", "_Color", false},     {"Hearthward/Unlit", "_BrightnessAmount", true},
      {"Hearthward/Unlit", "_EffectAmount", true}, {"Hearthward/Lit", "_Tint", true},
  };
  for (const Case& c : cases) {
    Material m(c.shader);
    EXPECT_EQ(m.hasProperty(c.property), c.has) << c.shader << " " << c.property;
  }
  Material m("Particles/Additive");
  m.setColor("_Color", glm::vec4(1));  // stored, but the shader still does not have it
  EXPECT_FALSE(m.hasProperty("_Color"));
}

TEST(Material, UnknownShaderFallsBackToLitWithOneLogLine) {
  LogCapture capture;
  Material m("No/Such Shader");
  EXPECT_EQ(m.shaderName(), "Hearthward/Lit");
  EXPECT_EQ(capture.count("No/Such Shader"), 1);
}

TEST(Material, CloneCopiesValuesAndTexturesOffsetsWithoutSharingThem) {
  Material m("Hearthward/Unlit");
  m.name = "rock";
  auto tex = std::make_shared<Texture>();
  m.setTexture("_MainTex", tex);
  m.setTextureOffset("_MainTex", {0.5f, 0});
  auto copy = m.clone();
  copy->setTextureOffset("_MainTex", {0.25f, 0});
  EXPECT_EQ(copy->name, "rock (Instance)");
  EXPECT_EQ(copy->getTexture("_MainTex"), tex);
  EXPECT_EQ(m.getTextureOffset("_MainTex"), glm::vec2(0.5f, 0));
  EXPECT_EQ(copy->getTextureOffset("_MainTex"), glm::vec2(0.25f, 0));
  MaterialPropertyBlock offsetOnly;
  offsetOnly.setTextureOffset("_MainTex", {0.75f, 0});
  TextureSlot s = resolveTexture(m, &offsetOnly, "_MainTex");
  EXPECT_EQ(s.texture, tex);  // an offset-only override keeps the material's texture
  EXPECT_EQ(s.offset, glm::vec2(0.75f, 0));
}

}  // namespace
}  // namespace engine
