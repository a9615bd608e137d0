// Material instancing and overrides: what one renderer writes must not leak into another.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "engine/animation/property_targets.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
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

TEST_F(TwoRenderers, SettingOneSlotReplacesItAloneAndGrowsTheListWithEmptySlots) {
  Material* own = a->material();
  auto other = std::make_shared<Material>("Hearthward/Unlit");
  a->setSharedMaterial(2, other);
  ASSERT_EQ(a->sharedMaterials().size(), 3u);
  EXPECT_EQ(a->sharedMaterials()[0].get(), own);
  EXPECT_TRUE(a->hasPrivateMaterial());
  EXPECT_EQ(a->sharedMaterials()[1], nullptr);
  EXPECT_EQ(a->sharedMaterials()[2], other);
  std::vector<Material*> all = a->materials();  // slot 2 gets its own copy now, slot 1 stays empty
  EXPECT_EQ(all[0], own);
  EXPECT_EQ(all[1], nullptr);
  EXPECT_NE(all[2], other.get());
  EXPECT_EQ(all[2]->shaderName(), "Hearthward/Unlit");
  a->setSharedMaterial(0, shared);
  EXPECT_FALSE(a->hasPrivateMaterial());
  EXPECT_EQ(a->sharedMaterial(), shared);
  EXPECT_EQ(a->sharedMaterials()[2].get(), all[2]);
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
      {"Hearthward/Lit", "_Color", true},
      {"Hearthward/Lit", "_TintColor", false},
      {"Hearthward/Lit", "_RimStrength", true},
      {"Hearthward/Lit", "_DissolveAmount", false},
      {"Hearthward/Dissolve", "_DissolveAmount", true},
      {"Particles/Additive", "_TintColor", true},
      {"Particles/Additive", "_Color", false},
      {"Hearthward/Unlit", "_BrightnessAmount", true},
      {"Hearthward/Unlit", "_EffectAmount", true},
      {"Hearthward/Lit", "_Tint", true},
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

TEST(Material, ACopyMadeFromAReleasedOneHoldsNothingOfItAndReleasesItsTextures) {
  // Copies take the memory of released ones (except under AddressSanitizer): whatever storage a
  // copy reuses, it must read exactly as a fresh copy of its source.
  auto tex = std::make_shared<Texture>();
  std::weak_ptr<Texture> texSeen = tex;
  Material dissolve("Hearthward/Dissolve");
  dissolve.name = "a material with a name longer than the short-string room";
  dissolve.setTexture("_MainTex", tex);
  dissolve.setFloat("_DissolveAmount", 0.5f);
  dissolve.setFloat("_Unread", 3);  // a name no shader reads: the side table
  dissolve.setRenderQueue(2999);
  tex.reset();
  Material plain("Particles/Additive");
  plain.name = "p";
  for (int round = 0; round < 3; ++round) {
    std::vector<std::shared_ptr<Material>> copies;
    for (int i = 0; i < 4; ++i) copies.push_back(dissolve.clone("Dissolve copy"));
    for (const auto& c : copies) {
      EXPECT_EQ(c->name, "Dissolve copy");
      EXPECT_EQ(c->shaderName(), "Hearthward/Dissolve");
      EXPECT_EQ(c->renderQueue(), 2999);
      EXPECT_EQ(c->version(), 1u);
      EXPECT_FLOAT_EQ(c->getFloat("_DissolveAmount"), 0.5f);
      EXPECT_FLOAT_EQ(c->getFloat("_Unread"), 3);
      EXPECT_EQ(c->getTexture("_MainTex"), texSeen.lock());
      c->setFloat("_DissolveAmount", 1);  // one copy's writes stay its own
    }
    EXPECT_FLOAT_EQ(dissolve.getFloat("_DissolveAmount"), 0.5f);
    copies.clear();
    // Copies of a material with fewer values, made from the storage just released.
    for (int i = 0; i < 4; ++i) copies.push_back(plain.clone());
    for (const auto& c : copies) {
      EXPECT_EQ(c->name, "p (Instance)");
      EXPECT_EQ(c->shaderName(), "Particles/Additive");
      EXPECT_EQ(c->renderQueue(), 3000);
      EXPECT_EQ(c->version(), 1u);
      EXPECT_EQ(c->find("_DissolveAmount"), nullptr);
      EXPECT_EQ(c->find("_Unread"), nullptr);
      EXPECT_EQ(c->getTexture("_MainTex"), nullptr);
      EXPECT_EQ(c->getColor("_TintColor"), plain.getColor("_TintColor"));
    }
  }
  // Released copies keep no texture alive.
  dissolve.setTexture("_MainTex", nullptr);
  EXPECT_TRUE(texSeen.expired());
  // A copy outlives the weak pointers to it as a shared pointer's object does.
  std::weak_ptr<Material> seen;
  {
    auto c = plain.clone();
    seen = c;
    EXPECT_FALSE(seen.expired());
  }
  EXPECT_TRUE(seen.expired());
}

// A copy's name longer than a short string holds takes its storage from the object memory, as the
// copy does: the block a released name (or anything else of its size class) left, not the heap's.
TEST(Material, ACopysLongNameTakesItsStorageFromTheObjectMemory) {
  constexpr size_t kBlock = 48;  // the block of a 40-character name and its terminator
  if (!Object::pooled(kBlock)) GTEST_SKIP() << "the object memory hands out heap blocks in this build";
  Material m("Hearthward/Lit");
  m.name = std::string(29, 'm');
  const std::string instanceName = std::string(29, 'm') + " (Instance)";  // 40 characters
  const std::string givenName(40, 'g');
  // Each way of copying, twice: from a block freed just before, then from the released copy's name.
  for (int way = 0; way < 2; ++way) {
    void* freed = Object::operator new(kBlock);
    Object::operator delete(freed, kBlock);
    auto copy = way == 0 ? m.clone() : m.clone(givenName);
    EXPECT_EQ(static_cast<const void*>(copy->name.data()), freed) << way;
    EXPECT_EQ(std::string_view(copy->name), way == 0 ? instanceName : givenName);
    const void* nameBlock = copy->name.data();
    copy.reset();
    auto next = way == 0 ? m.clone() : m.clone(givenName);
    EXPECT_EQ(static_cast<const void*>(next->name.data()), nameBlock) << way;
    EXPECT_EQ(std::string_view(next->name), way == 0 ? instanceName : givenName);
  }
  // Names are set and read as text: a copy of a copy, and one renamed from a std::string.
  auto copy = m.clone();
  auto copyOfCopy = copy->clone();
  EXPECT_EQ(std::string_view(copyOfCopy->name), instanceName + " (Instance)");
  copyOfCopy->name = std::string("renamed ") + std::string(copy->name);
  EXPECT_EQ(std::string(copyOfCopy->name), "renamed " + instanceName);
  EXPECT_EQ(std::string_view(copy->name), instanceName);
}

TEST(MaterialProperties, EveryInternedNameRoundTripsAndOtherNamesHaveNoId) {
  for (uint8_t i = 0; i < properties::kCount; ++i) {
    const PropertyId id{i};
    const std::string_view name = propertyName(id);
    ASSERT_FALSE(name.empty()) << int(i);
    ASSERT_TRUE(propertyId(name).has_value()) << name;
    EXPECT_EQ(propertyId(name)->index, i) << name;
  }
  EXPECT_EQ(propertyId("_Color"), properties::Color);
  EXPECT_EQ(propertyId("_TintColor"), properties::TintColor);
  EXPECT_FALSE(propertyId("_Saturation").has_value());
  EXPECT_FALSE(propertyId("").has_value());
  // Every property a built-in shader declares is interned.
  for (const char* shader : {"Hearthward/Lit", "Hearthward/Unlit", "Hearthward/Dissolve", "Hearthward/Transparent",
                             "Particles/Additive", "Particles/Alpha Blended"})
    for (const auto& [id, value] : findShader(shader)->properties) EXPECT_LT(id.index, properties::kCount) << shader;
}

TEST(MaterialProperties, NameAndIdFormsReadAndWriteTheSameValue) {
  Material m("Hearthward/Dissolve");
  const uint32_t v0 = m.version();
  m.setFloat(properties::DissolveAmount, 0.25f);
  EXPECT_FLOAT_EQ(m.getFloat("_DissolveAmount"), 0.25f);
  m.setColor("_RimColor", {1, 0, 0, 1});
  EXPECT_EQ(m.getColor(properties::RimColor), glm::vec4(1, 0, 0, 1));
  EXPECT_GT(m.version(), v0);
  EXPECT_TRUE(m.hasProperty(properties::NoiseScale));
  EXPECT_FALSE(m.hasProperty(properties::TintColor));
  // Declared defaults are there by id before anything is set.
  EXPECT_FLOAT_EQ(m.getFloat(properties::NoiseScale), 4);
  MaterialPropertyBlock block;
  block.setFloat(properties::DissolveAmount, 0.75f);
  EXPECT_FLOAT_EQ(resolveFloat(m, &block, "_DissolveAmount", -1), 0.75f);
  EXPECT_FLOAT_EQ(resolveFloat(m, nullptr, properties::DissolveAmount, -1), 0.25f);
  EXPECT_FLOAT_EQ(resolveFloat(m, &block, properties::DissolveEdgeWidth, -1), 0.05f);
}

TEST(MaterialProperties, NamesNoShaderReadsAreKeptInTheSideTable) {
  Material m("Hearthward/Unlit");
  m.setFloat("_Saturation", 0.5f);
  EXPECT_FLOAT_EQ(m.getFloat("_Saturation"), 0.5f);
  EXPECT_FALSE(m.hasProperty("_Saturation"));
  EXPECT_EQ(m.find("_Nothing"), nullptr);
  EXPECT_EQ(m.find(properties::TintColor), nullptr);  // interned, but not declared or set here
  MaterialPropertyBlock block;
  EXPECT_TRUE(block.empty());
  block.setFloat("_Shift", 2);
  EXPECT_FALSE(block.empty());
  EXPECT_EQ(block.getFloat("_Shift"), 2.0f);
  block.clear();
  EXPECT_TRUE(block.empty());
  EXPECT_EQ(block.getFloat("_Shift"), std::nullopt);
}

TEST(RendererClipFloats, ARendererTakesTheFloatsItsMaterialsDeclareIntoItsBlockOnly) {
  World world;
  auto dissolving = std::make_shared<Material>("Hearthward/Dissolve");
  auto lit = std::make_shared<Material>("Hearthward/Lit");
  auto* body = world.createObject("body")->addComponent<MeshRenderer>();
  auto* other = world.createObject("other")->addComponent<MeshRenderer>();
  auto* plain = world.createObject("plain")->addComponent<MeshRenderer>();
  auto* bare = world.createObject("bare")->addComponent<MeshRenderer>();
  body->setSharedMaterial(dissolving);
  other->setSharedMaterial(dissolving);
  plain->setSharedMaterial(lit);
  // A table of names: built-in floats the shader declares bind; a colour, an undeclared float and
  // a name no shader reads do not.
  struct Case {
    const char* name;
    MeshRenderer* renderer;
    bool binds;
  } cases[] = {{"_DissolveAmount", body, true}, {"_RimStrength", body, true}, {"_DissolveEdgeColor", body, false},
               {"_DissolveAmount", plain, false}, {"_Glow", body, false},      {"_DissolveAmount", bare, false}};
  for (const Case& c : cases)
    EXPECT_EQ(c.renderer->animatedMaterialFloatSlot(c.name) >= 0, c.binds)
        << c.name << " on " << c.renderer->gameObject().name();

  const int slot = body->animatedMaterialFloatSlot("_DissolveAmount");
  body->setAnimatedMaterialFloatSlot(slot, 0.75f);
  EXPECT_FLOAT_EQ(resolveFloat(*body->sharedMaterial(), body->propertyBlock(), properties::DissolveAmount, 0), 0.75f);
  EXPECT_FLOAT_EQ(resolveFloat(*other->sharedMaterial(), other->propertyBlock(), properties::DissolveAmount, 0), 0);
  EXPECT_FLOAT_EQ(dissolving->getFloat("_DissolveAmount"), 0) << "the shared material is not written";
  EXPECT_FALSE(body->hasPrivateMaterial()) << "no copy is made";
  body->setAnimatedMaterialFloat("_DissolveAmount", 0.25f);  // the by-name form lands in the same place
  EXPECT_FLOAT_EQ(resolveFloat(*body->sharedMaterial(), body->propertyBlock(), properties::DissolveAmount, 0), 0.25f);
  plain->setAnimatedMaterialFloat("_DissolveAmount", 1);  // a material without it: nothing happens
  EXPECT_EQ(plain->propertyBlock(), nullptr);
}

}  // namespace
}  // namespace engine
