#include "game/scenes/flow/UiBuild.h"

#include "engine/core/world.h"

namespace hw::ui_build {

using engine::Color;
using engine::GameObject;
using engine::ui::RectTransform;

RectTransform* rect(engine::World& w, const char* name, GameObject* parent, glm::vec2 anchor, glm::vec2 pos,
                    glm::vec2 size) {
  auto* rt = w.createObject(name, parent)->addComponent<RectTransform>();
  rt->setAnchors(anchor, anchor);
  rt->setSizeDelta(size);
  rt->setAnchoredPosition(pos);
  return rt;
}

RectTransform* stretch(engine::World& w, const char* name, GameObject* parent, bool active) {
  auto* rt = w.createObject(name, parent, active)->addComponent<RectTransform>();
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
                       glm::vec2 size, int fontSize, Color c, const std::string& content) {
  RectTransform* rt = rect(w, name, parent, anchor, pos, size);
  auto* t = rt->gameObject().addComponent<engine::ui::Text>();
  t->fontSize = fontSize;
  t->color = c;
  t->alignment = engine::ui::TextAnchor::MiddleCenter;
  t->raycastTarget = false;
  t->setText(content);
  return t;
}

}  // namespace hw::ui_build
