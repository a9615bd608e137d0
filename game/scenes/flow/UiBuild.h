// Small builders for screens made in code (the scene HUD, the load screens, the start-up road):
// a rectangle anchored at one point, a rectangle stretched over its parent, a plain image and a
// centred text that takes no pointers. Each returns the new component for the caller to keep as a
// handle.
#pragma once

#include <string>

#include "engine/core/game_object.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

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
                       glm::vec2 pos, glm::vec2 size, int fontSize, engine::Color c, const std::string& content = "");

}  // namespace hw::ui_build
