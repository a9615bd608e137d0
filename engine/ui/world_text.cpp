/*
 * Creates a separate root canvas with one label, then in each late update projects the object's
 * position through the main camera to place, scale, show or hide that label. Text and colour are
 * kept in the component and copied to the label by push(). The overlay is reached through handles
 * that are tested for null at each use.
 */
#include "engine/ui/world_text.h"

#include <cmath>

#include "engine/core/camera.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace engine::ui {

void WorldText::onCreated() {
  // The overlay lives at the root, so the text's own transform (often scaled) does not reach it.
  GameObject* go = world().createObject(std::string(gameObject().name()) + " (text overlay)", nullptr, false);
  go->addComponent<RectTransform>();
  auto* canvas = go->addComponent<Canvas>();
  canvas->sortingOrder = -10;  // under the HUD
  GameObject* label = world().createObject("Text", go);
  auto* rt = label->addComponent<RectTransform>();
  rt->setAnchors({0, 0}, {0, 0});
  rt->setPivot({0.5f, 0.5f});
  rt->setSizeDelta({600, 200});
  auto* t = label->addComponent<Text>();
  t->alignment = TextAnchor::MiddleCenter;
  t->horizontalOverflow = HorizontalWrap::Overflow;
  t->verticalOverflow = VerticalWrap::Overflow;
  t->raycastTarget = false;
  t->fontSize = fontSize;
  overlay_ = t;
  rect_ = rt;
  canvasObject_ = go;
  // A text or colour set before creation reached only the fields, because push() does nothing
  // without a label.
  push();
}

Text* WorldText::overlayText() const { return overlay_.get(); }

void WorldText::onEnable() {
  // drawn_ is false after a disable, so the overlay stays hidden until a late update has placed
  // it.
  if (GameObject* go = canvasObject_.get()) go->setActive(drawn_);
}

void WorldText::onDisable() {
  drawn_ = false;
  if (GameObject* go = canvasObject_.get()) go->setActive(false);
}

void WorldText::onDestroyed() {
  if (GameObject* go = canvasObject_.get()) world().destroy(go);
}

void WorldText::setText(const std::string& t) {
  if (t == text_) return;
  text_ = t;
  push();
}

void WorldText::setColor(Color c) {
  if (c == color_) return;
  color_ = c;
  push();
}

void WorldText::push() {
  if (Text* t = overlay_.get()) {
    t->setText(text_);
    t->color = color_;
  }
}

void WorldText::onLateUpdate() {
  Camera* cam = world().mainCamera();
  GameObject* go = canvasObject_.get();
  RectTransform* rt = rect_.get();
  if (!go || !rt) return;
  bool draw = false;
  if (cam) {
    lastScreen_ = cam->worldToScreenPoint(transform().position());
    // The limit also keeps the division by the span below away from a distance of zero.
    draw = lastScreen_.z > 0.1f;
    if (draw) {
      // Pixels of one world unit at that distance: the screen height spans 2 z tan(fov / 2).
      const float span = 2.0f * lastScreen_.z * std::tan(cam->fieldOfView * 0.5f * 3.14159265f / 180.0f);
      // At z = 10 and a 90 degree field of view the span is 20 units, so height 1 on a 1000 pixel
      // screen gives 50 pixels.
      const float pixels = height * static_cast<float>(world().screenHeight) / span;
      const float scale = pixels / static_cast<float>(fontSize > 0 ? fontSize : 1) * transform().localScale().x;
      rt->setAnchoredPosition({lastScreen_.x, lastScreen_.y});
      rt->transform().setLocalScale({scale, scale, 1});
    }
  }
  drawn_ = draw;
  if (go->activeSelf() != draw) go->setActive(draw);
}

void WorldText::describeFields(FieldVisitor& v) {
  Component::describeFields(v);
  // The visitor edits copies: setText and setColor compare with the fields, so an edit made
  // directly in a field would look unchanged and never reach the label.
  std::string t = text_;
  Color c = color_;
  field(v, "text", t);
  field(v, "color", c);
  field(v, "height", height);
  field(v, "fontSize", fontSize);
  if (t != text_) setText(t);
  if (!(c == color_)) setColor(c);
}

}  // namespace engine::ui
