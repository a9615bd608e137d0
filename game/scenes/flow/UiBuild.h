// Small builders for screens made in code (the scene HUD, the load screens, the start-up road):
// a rectangle anchored at one point, a rectangle stretched over its parent, a plain image and a
// centred text that takes no pointers. Each returns the new component for the caller to keep as a
// handle.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/game_object.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace engine::ui {
class Button;
class CanvasGroup;
}  // namespace engine::ui

namespace hw {
class AnimateEvenWhenPaused;
}  // namespace hw

namespace hw::ui_build {

/// A rectangle of `size` whose anchors both sit at `anchor` (0..1 of the parent), placed at `pos`.
engine::ui::RectTransform* rect(engine::World& w, const char* name, engine::GameObject* parent, glm::vec2 anchor,
                                glm::vec2 pos, glm::vec2 size);
/// A rectangle covering its parent exactly.
engine::ui::RectTransform* stretch(engine::World& w, const char* name, engine::GameObject* parent,
                                   bool active = true);
engine::ui::Image* image(engine::GameObject& go, engine::Color c, bool catchesPointers);
/// A centred text in its own rectangle (see `rect`).
engine::ui::Text* text(engine::World& w, const char* name, engine::GameObject* parent, glm::vec2 anchor,
                       glm::vec2 pos, glm::vec2 size, int fontSize, engine::Color c, std::string_view content = {});

/// The flavour the menu pages and end panels are laid out in: a rectangle is given by its centre's
/// position and its size first, its anchor last (the parent's centre unless told), images take
/// a sprite by name and texts stay on one line.
namespace centred {

engine::ui::RectTransform* rect(engine::World& w, const char* name, engine::GameObject* parent, glm::vec2 pos,
                                glm::vec2 size, glm::vec2 anchor = {0.5f, 0.5f});
using ui_build::stretch;
/// An image tinted `c`, showing `sprite` when one is named; it takes pointers only when `catches`.
engine::ui::Image* image(engine::GameObject& go, engine::Color c, const char* sprite = nullptr, bool catches = false);
/// A text that never wraps, in its own centred rectangle, aligned as told inside it.
engine::ui::Text* text(engine::World& w, const char* name, engine::GameObject* parent, glm::vec2 pos, glm::vec2 size,
                       int fontSize, engine::Color c, std::string_view content = {},
                       engine::ui::TextAnchor align = engine::ui::TextAnchor::MiddleCenter);

/// An object with a canvas group and a paused-time animator.
struct Animated {
  engine::GameObject* go;
  engine::ui::CanvasGroup* group;
  AnimateEvenWhenPaused* anim;
};
Animated animated(engine::World& w, const char* name, engine::GameObject* parent, glm::vec2 pos, glm::vec2 size);

/// The gold badge colour buttons are drawn in unless told otherwise.
inline const engine::Color kButtonGold(1, 0.85f, 0.4f, 1);
/// A badge button tinted `c` that takes pointers, with a dark 26-point `label` when one is given.
engine::ui::Button* button(engine::World& w, const char* name, engine::GameObject* parent, glm::vec2 pos,
                           glm::vec2 size, const char* label, engine::Color c = kButtonGold);

}  // namespace centred

}  // namespace hw::ui_build
