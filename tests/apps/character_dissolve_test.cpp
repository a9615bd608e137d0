// Characters dissolve with every part they are drawn with, and their blob shadows fade with them:
// the knight through its death clip (its held sword and worn shield too), villagers and monsters
// through their dissolvers. Run on the ability sample's packaged templates.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/animation/animator.h"
#include "engine/animation/property_targets.h"
#include "engine/content/object_tree.h"
#include "engine/core/game_object.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "game/player/PlayerCharacter.h"
#include "game/presentation/BlobShadow.h"
#include "game/presentation/Dissolver.h"
#include "tests/apps/ability_sample_world.h"

namespace hw::test {
namespace {

using engine::properties::DissolveAmount;
using engine::properties::TintColor;

/// The mesh renderers below `root` whose materials dissolve, in tree order.
/// The mesh renderers below `root` that show now and whose materials dissolve, in tree order (a
/// hidden copy of a worn piece is off and left out).
void dissolvingParts(engine::GameObject& root, std::vector<engine::MeshRenderer*>& out) {
  if (!root.activeInHierarchy()) return;
  if (auto* r = root.getComponent<engine::MeshRenderer>(); r && r->sharedMaterial() &&
                                                          r->sharedMaterial()->hasProperty(DissolveAmount))
    out.push_back(r);
  for (engine::GameObject* c : root.children())
    if (c) dissolvingParts(*c, out);
}

float dissolveOf(const engine::Renderer& r) {
  return engine::resolveFloat(*r.sharedMaterial(), r.propertyBlock(), DissolveAmount, 0);
}

/// The character's blob shadow (a child of its root).
BlobShadow* shadowOf(engine::GameObject& root) {
  for (engine::GameObject* c : root.children())
    if (auto* s = c ? c->getComponent<BlobShadow>() : nullptr) return s;
  return nullptr;
}

float shadowAlpha(BlobShadow& s) {
  auto* r = s.gameObject().getComponent<engine::Renderer>();
  return engine::resolveColor(*r->sharedMaterial(), r->propertyBlock(), TintColor, glm::vec4(0)).a;
}

TEST(CharacterDissolve, TheKnightsDeathDissolvesEveryPartItDrawsWithAndFadesItsShadow) {
  AbilitySampleWorld w("AnnihilateAllEvil");
  PlayerCharacter* knight = w.sample->knight();
  ASSERT_NE(knight, nullptr);
  w.run(5);  // the starting sword and shield are equipped in the first frame
  engine::GameObject& root = knight->gameObject();
  std::vector<engine::MeshRenderer*> parts;
  dissolvingParts(root, parts);
  ASSERT_GE(parts.size(), 10u) << "tabard, helm, visor, crest, pauldrons, sleeves, legs, sword, shield";
  BlobShadow* shadow = shadowOf(root);
  ASSERT_NE(shadow, nullptr);
  const float alpha = shadowAlpha(*shadow);
  EXPECT_GT(alpha, 0.1f);
  for (auto* p : parts) EXPECT_FLOAT_EQ(dissolveOf(*p), 0) << p->gameObject().name();

  auto* animator = root.getComponent<engine::animation::Animator>();
  ASSERT_NE(animator, nullptr);
  animator->setBool("is dead", true);
  w.run(30);  // half a second: fallen, not yet dissolving
  for (auto* p : parts) EXPECT_FLOAT_EQ(dissolveOf(*p), 0) << p->gameObject().name();
  w.run(150);
  for (auto* p : parts) EXPECT_FLOAT_EQ(dissolveOf(*p), 1) << p->gameObject().name() << " still shows";
  EXPECT_FLOAT_EQ(shadow->appliedAmount(), 1);
  EXPECT_FLOAT_EQ(shadowAlpha(*shadow), 0) << "the shadow went with the knight";
}

TEST(CharacterDissolve, VillagersAndEveryMonsterKindTakeTheirShadowsWithThemWhenTheyDissolve) {
  AbilitySampleWorld w("AnnihilateAllEvil");
  std::vector<Character*> chars;
  float x = -12;
  for (const char* kind :
       {"Villager", "Skeleton", "Spear Orc", "Archer Orc", "Enchanter", "Tree Stump", "Beetle", "Toad"}) {
    const engine::content::Template* t = engine::content::Template::find(kind);
    ASSERT_NE(t, nullptr) << kind;
    engine::GameObject* go = t->instantiate(w.world, {x += 3, 0, 12}, glm::quat(1, 0, 0, 0));
    ASSERT_NE(go, nullptr) << kind;
    auto* c = go->getComponent<Character>();
    ASSERT_NE(c, nullptr) << kind;
    chars.push_back(c);
  }
  w.run(5);
  for (Character* c : chars) {
    SCOPED_TRACE(c->gameObject().name());
    BlobShadow* shadow = shadowOf(c->gameObject());
    ASSERT_NE(shadow, nullptr);
    EXPECT_GT(shadowAlpha(*shadow), 0.1f);
    auto* dissolver = dynamic_cast<Dissolver*>(c->dissolveScript());
    ASSERT_NE(dissolver, nullptr);
    dissolver->Hide(0.6f, false);
  }
  w.run(20);  // about half way: the shadows are fading, not gone
  for (Character* c : chars) {
    BlobShadow* shadow = shadowOf(c->gameObject());
    EXPECT_GT(shadow->appliedAmount(), 0.2f) << c->gameObject().name();
    EXPECT_LT(shadow->appliedAmount(), 0.8f) << c->gameObject().name();
  }
  w.run(40);
  for (Character* c : chars) {
    SCOPED_TRACE(c->gameObject().name());
    std::vector<engine::MeshRenderer*> parts;
    dissolvingParts(c->gameObject(), parts);
    for (auto* p : parts) EXPECT_FLOAT_EQ(dissolveOf(*p), 1) << p->gameObject().name() << " still shows";
    EXPECT_FLOAT_EQ(shadowAlpha(*shadowOf(c->gameObject())), 0);
  }
}

TEST(CharacterDissolve, AShadowNoCameraMaySeeSkipsItsFadeAndCatchesUpInTheFrameItMayShow) {
  engine::animation::CameraDraws drawsNothing{-1, true};
  AbilitySampleWorld w("AnnihilateAllEvil");
  const engine::content::Template* t = engine::content::Template::find("Skeleton");
  ASSERT_NE(t, nullptr);
  engine::GameObject* go = t->instantiate(w.world, {0, 0, 12}, glm::quat(1, 0, 0, 0));
  ASSERT_NE(go, nullptr);
  w.run(5);
  BlobShadow* shadow = shadowOf(*go);
  ASSERT_NE(shadow, nullptr);
  const float shown = shadowAlpha(*shadow);
  w.world.attachService<engine::animation::CameraDraws>(&drawsNothing);
  auto* dissolver = dynamic_cast<Dissolver*>(go->getComponent<Character>()->dissolveScript());
  ASSERT_NE(dissolver, nullptr);
  dissolver->Hide(0.6f, false);
  w.run(20);
  EXPECT_EQ(shadow->appliedAmount(), 0) << "nobody sees it: no fade";
  EXPECT_EQ(shadowAlpha(*shadow), shown);
  w.world.detachService<engine::animation::CameraDraws>(&drawsNothing);
  w.run(1);
  EXPECT_GT(shadow->appliedAmount(), 0.2f) << "caught up with the body's dissolve in one frame";
  EXPECT_LT(shadowAlpha(*shadow), shown * 0.8f);
}

}  // namespace
}  // namespace hw::test
