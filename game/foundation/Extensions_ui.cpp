// The UI-rectangle helpers of Extensions.
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "game/foundation/Extensions.h"

namespace hw {

void Extensions::MatchOther(engine::ui::RectTransform& rt, const engine::ui::RectTransform& other) {
  rt.transform().setPosition(other.transform().position());
  rt.transform().setLocalScale(other.transform().localScale());
  // The size is read in the other rectangle's local units, which is why its local scale is copied
  // as well.
  engine::ui::Rect r = other.rect();
  rt.setSizeWithCurrentAnchors(engine::ui::Axis2::Horizontal, r.width);
  rt.setSizeWithCurrentAnchors(engine::ui::Axis2::Vertical, r.height);
  rt.setPivot(other.pivot());
}

glm::vec2 Extensions::RespecifyUIPos_relRectTransform(glm::vec3 worldPos,
                                                      const engine::ui::RectTransform& targTransform) {
  // The null camera here and in the conversion below must agree, so that both steps use the same
  // overlay convention.
  glm::vec2 screen = engine::ui::worldToScreenPoint(nullptr, worldPos);
  auto local = engine::ui::screenPointToLocalPointInRectangle(targTransform, screen, nullptr);
  // A failed conversion looks the same to the caller as a point exactly on the local origin.
  return local ? *local : glm::vec2(0);
}

}  // namespace hw
