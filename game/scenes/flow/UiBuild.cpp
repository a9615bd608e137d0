/*
 * Creates named objects under a parent and adds the UI components to them. The outer functions are
 * the base layer; those in `centred` call them with reordered arguments and then adjust the
 * result. Its button and animated builders start from the centred rectangle, so changes to rect()
 * reach nearly all the builders here.
 */
#include "game/scenes/flow/UiBuild.h"

#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "game/presentation/anim/AnimateEvenWhenPaused.h"

namespace hw::ui_build {

using engine::Color;
using engine::GameObject;
using engine::ui::RectTransform;

RectTransform* rect(engine::World& w, const char* name, GameObject* parent, glm::vec2 anchor, glm::vec2 pos,
                    glm::vec2 size) {
  auto* rt = w.createObject(name, parent)->addComponent<RectTransform>();
  // With both anchors on one point the rectangle does not follow the parent's size, so the size
  // delta is its full size.
  rt->setAnchors(anchor, anchor);
  rt->setSizeDelta(size);
  rt->setAnchoredPosition(pos);
  return rt;
}

RectTransform* stretch(engine::World& w, const char* name, GameObject* parent, bool active) {
  auto* rt = w.createObject(name, parent, active)->addComponent<RectTransform>();
  // Anchors on opposite corners with zero offsets tie the edges to the parent's edges, so the
  // rectangle follows when the parent is resized.
  rt->setAnchors({0, 0}, {1, 1});
  rt->setOffsetMin({0, 0});
  rt->setOffsetMax({0, 0});
  return rt;
}

engine::ui::Image* image(GameObject& go, Color c, bool catchesPointers) {
  auto* img = go.addComponent<engine::ui::Image>();
  img->color = c;
  img->raycastTarget = catchesPointers;
  return img;
}

engine::ui::Text* text(engine::World& w, const char* name, GameObject* parent, glm::vec2 anchor, glm::vec2 pos,
                       glm::vec2 size, int fontSize, Color c, std::string_view content) {
  RectTransform* rt = rect(w, name, parent, anchor, pos, size);
  auto* t = rt->gameObject().addComponent<engine::ui::Text>();
  t->fontSize = fontSize;
  t->color = c;
  t->alignment = engine::ui::TextAnchor::MiddleCenter;
  // Left off so the text does not take pointer hits from a control it lies on.
  t->raycastTarget = false;
  t->setText(content);
  return t;
}

namespace centred {

RectTransform* rect(engine::World& w, const char* name, GameObject* parent, glm::vec2 pos, glm::vec2 size,
                    glm::vec2 anchor) {
  return ui_build::rect(w, name, parent, anchor, pos, size);
}

engine::ui::Image* image(GameObject& go, Color c, const char* sprite, bool catches) {
  engine::ui::Image* img = ui_build::image(go, c, catches);
  // A null name leaves the image without a sprite, as a plain tinted rectangle.
  if (sprite) img->setSprite(engine::ui::loadSprite(sprite));
  return img;
}

engine::ui::Text* text(engine::World& w, const char* name, GameObject* parent, glm::vec2 pos, glm::vec2 size,
                       int fontSize, Color c, std::string_view content, engine::ui::TextAnchor align) {
  engine::ui::Text* t = ui_build::text(w, name, parent, {0.5f, 0.5f}, pos, size, fontSize, c, content);
  // Replaces the middle-centre alignment that ui_build::text() has just set.
  t->alignment = align;
  t->horizontalOverflow = engine::ui::HorizontalWrap::Overflow;
  return t;
}

Animated animated(engine::World& w, const char* name, GameObject* parent, glm::vec2 pos, glm::vec2 size) {
  // The anchor is left at its default, the parent's centre.
  GameObject* go = &rect(w, name, parent, pos, size)->gameObject();
  return {go, go->addComponent<engine::ui::CanvasGroup>(), go->addComponent<AnimateEvenWhenPaused>()};
}

engine::ui::Button* button(engine::World& w, const char* name, GameObject* parent, glm::vec2 pos, glm::vec2 size,
                           const char* label, Color c) {
  RectTransform* rt = rect(w, name, parent, pos, size);
  engine::ui::Image* img = image(rt->gameObject(), c, "hud_badge", true);
  auto* b = rt->gameObject().addComponent<engine::ui::Button>();
  // The button's graphic is the image made above, which takes pointers.
  b->targetGraphic = engine::Handle<engine::ui::Graphic>(img);
  // The label is a child with the button's own size and ignores pointers, so a press on the words
  // still reaches the badge image. A null label adds no child.
  if (label) text(w, "Label", &rt->gameObject(), {0, 0}, size, 26, Color(0.3f, 0.08f, 0.04f, 1), label);
  return b;
}

}  // namespace centred

}  // namespace hw::ui_build
