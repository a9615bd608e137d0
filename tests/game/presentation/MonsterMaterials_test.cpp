// A character's materials as its content makes it: its renderers (children of the object that
// holds its Dissolver) resolve their materials after the Dissolver was made, and the Dissolver
// gives them private copies at its start, so one character's rim blink shows on it only.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/content/object_tree.h"
#include "engine/core/game_object.h"
#include "engine/render/renderer.h"
#include "game/monsters/register_monsters.h"
#include "game/monsters/spawning/register_spawning.h"
#include "game/presentation/Dissolver.h"
#include "game/presentation/register_presentation.h"
#include "tests/game/monsters/KindsWorld.h"

namespace hw::test {
namespace {

struct Monster {
  Character* character = nullptr;
  Dissolver* dissolver = nullptr;
  std::vector<engine::Renderer*> renderers;  // those the Dissolver lists
};

Monster make(KindsWorld& w, const char* templateName, glm::vec3 at) {
  Monster m;
  const engine::content::Template* t = engine::content::Template::find(templateName);
  EXPECT_NE(t, nullptr) << templateName;
  if (!t) return m;
  engine::GameObject* go = t->instantiate(w.world, nullptr);
  go->transform().setPosition(at);
  m.character = go->getComponent<Character>();
  m.dissolver = go->getComponentInChildren<Dissolver>(true);
  if (m.dissolver)
    for (const auto& h : m.dissolver->_renderers_withDissolve)
      if (engine::Renderer* r = h.get()) m.renderers.push_back(r);
  return m;
}

std::vector<std::shared_ptr<engine::Material>> materialsOf(const Monster& m) {
  std::vector<std::shared_ptr<engine::Material>> out;
  for (engine::Renderer* r : m.renderers)
    for (const auto& mat : r->sharedMaterials())
      if (mat) out.push_back(mat);
  return out;
}

TEST(MonsterMaterials, OneCharactersBlinkLeavesTheOthersAndTheSharedMaterialsUntouched) {
  // The content's monster that dissolves (ten renderers sharing its materials with every other).
  {
    const char* kind = "Test Monster";
    KindsWorld w;
    registerPresentationTypes();
    registerMonstersTypes();
    registerSpawningTypes();
    Monster a = make(w, kind, {3, 0, 0});
    Monster b = make(w, kind, {-3, 0, 0});
    ASSERT_TRUE(a.character && a.dissolver && b.character && b.dissolver);
    // Before the first frame the renderers still hold the materials of the content.
    const std::vector<std::shared_ptr<engine::Material>> shared = materialsOf(a);
    ASSERT_FALSE(shared.empty());
    EXPECT_EQ(materialsOf(b), shared) << "both made from the same content";
    std::vector<glm::vec4> sharedRim;
    std::vector<float> sharedStrength;  // as authored
    for (const auto& m : shared) {
      sharedRim.push_back(m->getColor("_RimColor"));
      sharedStrength.push_back(m->getFloat("_RimStrength"));
    }
    w.run(2);
    const std::vector<std::shared_ptr<engine::Material>> ofA = materialsOf(a), ofB = materialsOf(b);
    ASSERT_EQ(ofA.size(), shared.size());
    ASSERT_EQ(ofB.size(), shared.size());
    for (size_t i = 0; i < shared.size(); ++i) {
      EXPECT_NE(ofA[i], shared[i]) << i;
      EXPECT_NE(ofB[i], shared[i]) << i;
      EXPECT_NE(ofA[i], ofB[i]) << i;
      EXPECT_EQ(ofA[i]->name, Dissolver::kCopyName) << i;
    }
    const glm::vec4 red(1, 0, 0, 1);
    a.character->BlinkMaterialWithColor(red, 0.2f, 0.65f);
    w.run(6);  // into the blink's rise
    bool aBlinks = false;
    for (size_t i = 0; i < shared.size(); ++i)
      aBlinks = aBlinks || (ofA[i]->getColor("_RimColor") == red && ofA[i]->getFloat("_RimStrength") != sharedStrength[i]);
    EXPECT_TRUE(aBlinks) << "the hit one blinks";
    for (size_t i = 0; i < shared.size(); ++i) {
      EXPECT_EQ(ofB[i]->getFloat("_RimStrength"), sharedStrength[i]) << i;
      EXPECT_EQ(ofB[i]->getColor("_RimColor"), sharedRim[i]) << i;
      EXPECT_EQ(shared[i]->getFloat("_RimStrength"), sharedStrength[i]) << i;
      EXPECT_EQ(shared[i]->getColor("_RimColor"), sharedRim[i]) << i;
    }
  }
}

}  // namespace
}  // namespace hw::test
