// The UI pieces built on world sprites and blend-shape meshes: gui3DaspectMorpher's weights by
// aspect and SpriteScalerRelativeToAnchors' cover of its parent.
#include <gtest/gtest.h>

#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"
#include "game/presentation/ui/SpriteScalerRelativeToAnchors.h"
#include "game/presentation/ui/gui3DaspectMorpher.h"
#include "tests/game/presentation/ui/ui_kit_scene.h"

namespace hw {
namespace {

using engine::ui::RectTransform;

/// A quad with a "wide" shape (x doubled) and a "tall" shape (y doubled).
std::shared_ptr<engine::Mesh> wideTallQuad() {
  auto m = std::make_shared<engine::Mesh>(engine::primitives::quad(2));
  engine::BlendShape wide{"wide", {}, {}}, tall{"tall", {}, {}};
  for (const engine::Vertex& v : m->vertices) {
    wide.deltaPositions.push_back({v.position.x, 0, 0});
    tall.deltaPositions.push_back({0, v.position.y, 0});
  }
  m->blendShapes = {wide, tall};
  return m;
}

TEST(gui3DaspectMorpher, WeighsTheWideAndTallShapesByTheRectanglesAspect) {
  struct Case {
    glm::vec2 size;
    float wide, tall;  // expected weights
  };
  const Case cases[] = {
      {{300, 100}, 100, 0},   // wider than the wide aspect: all wide
      {{200, 100}, 100, 0},   // at the wide aspect
      {{150, 100}, 50, 50},   // half-way
      {{100, 100}, 0, 100},   // at the tall aspect
      {{50, 100}, 0, 100},    // taller: all tall
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size.x);
    testing::KitScene s;
    RectTransform* rt = s.rect("banner", nullptr, c.size);
    rt->gameObject().setActive(false);
    auto* smr = rt->gameObject().addComponent<engine::SkinnedMeshRenderer>();
    smr->mesh = wideTallQuad();
    rt->gameObject().addComponent<gui3DaspectMorpher>();  // takes its own rectangle and mesh
    rt->gameObject().setActive(true);
    s.driver.runFrame();
    EXPECT_NEAR(smr->getBlendShapeWeight(0), c.wide, 1e-3f);
    EXPECT_NEAR(smr->getBlendShapeWeight(1), c.tall, 1e-3f);
    // The drawn quad's corner (the primitive's is at (1, 1)) moves by the weights.
    glm::vec2 corner(0);
    for (const engine::Vertex& v : smr->mesh->vertices) corner = glm::max(corner, glm::vec2(v.position));
    EXPECT_NEAR(corner.x, 1 + c.wide / 100, 1e-4f);
    EXPECT_NEAR(corner.y, 1 + c.tall / 100, 1e-4f);
  }
}

TEST(gui3DaspectMorpher, AMeshWithoutTwoShapesIsLeftAlone) {
  testing::KitScene s;
  RectTransform* rt = s.rect("plain", nullptr, {150, 100});
  rt->gameObject().setActive(false);
  auto* smr = rt->gameObject().addComponent<engine::SkinnedMeshRenderer>();
  auto one = wideTallQuad();
  one->blendShapes.pop_back();
  smr->mesh = one;
  rt->gameObject().addComponent<gui3DaspectMorpher>();
  rt->gameObject().setActive(true);
  s.driver.runFrame();
  EXPECT_FLOAT_EQ(smr->getBlendShapeWeight(0), 0);
}

TEST(SpriteScalerRelativeToAnchors, ScalesTheSpriteToCoverItsParentCentred) {
  testing::KitScene s;
  RectTransform* parent = s.rect("frame", nullptr, {400, 100});
  RectTransform* rt = s.rect("picture", &parent->gameObject(), {10, 10});
  rt->setAnchoredPosition3D({30, -20, 5});
  rt->gameObject().setActive(false);
  auto* sprite = rt->gameObject().addComponent<engine::SpriteRenderer>();
  auto tex = std::make_shared<engine::Texture>();
  tex->image.width = 200;  // 2 x 0.5 units at 100 pixels a unit
  tex->image.height = 50;
  tex->image.rgba.assign(200 * 50 * 4, 255);
  sprite->setTexture(tex);
  auto* scaler = rt->gameObject().addComponent<SpriteScalerRelativeToAnchors>();
  scaler->_optimize_parentNeverResizes = true;  // once, when created
  rt->gameObject().setActive(true);
  EXPECT_EQ(rt->transform().localScale(), glm::vec3(200, 200, 1));
  EXPECT_EQ(rt->anchorMin(), glm::vec2(0.5f));
  EXPECT_EQ(rt->anchorMax(), glm::vec2(0.5f));
  EXPECT_EQ(rt->anchoredPosition3D(), glm::vec3(0, 0, 5)) << "centred, its depth kept";
  EXPECT_NEAR(rt->sizeDelta().x, 2, 1e-5f);
  EXPECT_NEAR(rt->sizeDelta().y, 0.5f, 1e-5f);
  // The sprite's drawn quad, scaled, spans the parent.
  const glm::vec2 quad = sprite->size() * glm::vec2(rt->transform().localScale());
  EXPECT_NEAR(quad.x, 400, 1e-3f);
  EXPECT_NEAR(quad.y, 100, 1e-3f);

  // A tiny sprite is taken as at least 0.1 units; under a parent that is no rectangle nothing happens.
  sprite->uvRect = {0, 0, 0.01f, 0.01f};  // 0.02 x 0.005 units
  scaler->keepScaleRelativeToParent();
  EXPECT_EQ(rt->transform().localScale(), glm::vec3(4000, 1000, 1));
  engine::GameObject* plain = s.world.createObject("plain parent");
  auto* loose = s.world.createObject("loose", plain)->addComponent<RectTransform>();
  loose->gameObject().addComponent<engine::SpriteRenderer>();
  auto* looseScaler = loose->gameObject().addComponent<SpriteScalerRelativeToAnchors>();
  looseScaler->keepScaleRelativeToParent();
  EXPECT_EQ(loose->transform().localScale(), glm::vec3(1, 1, 1));
}

TEST(SpriteScalerRelativeToAnchors, FollowsAResizedParentEveryFrame) {
  testing::KitScene s;
  RectTransform* parent = s.rect("frame", nullptr, {100, 100});
  RectTransform* rt = s.rect("picture", &parent->gameObject());
  rt->gameObject().addComponent<engine::SpriteRenderer>();  // no picture: 1 x 1
  rt->gameObject().addComponent<SpriteScalerRelativeToAnchors>();
  s.driver.runFrames(2);
  EXPECT_EQ(rt->transform().localScale(), glm::vec3(100, 100, 1));
  parent->setSizeDelta({300, 50});
  s.driver.runFrames(2);
  EXPECT_EQ(rt->transform().localScale(), glm::vec3(300, 50, 1));
}

}  // namespace
}  // namespace hw
