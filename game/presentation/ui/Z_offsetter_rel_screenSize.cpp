/*
 * Sets the object's depth from the physical size of the screen, recomputed on each step, and
 * leaves local x and y as they were.
 */
#include "game/presentation/ui/Z_offsetter_rel_screenSize.h"

#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "game/foundation/Core.h"

namespace hw {

void Z_offsetter_rel_screenSize::onStart() {
  _rectTransf = engine::Handle<engine::ui::RectTransform>(gameObject().getComponent<engine::ui::RectTransform>());
  CoreStepComponent::onStart();
}

void Z_offsetter_rel_screenSize::Step() {
  float dpi = world().input().dpi;
  // Guards the division below; z then keeps its last value.
  if (dpi <= 0) return;
  float px = static_cast<float>(_is_relativeTo_ScreenWidth ? world().screenWidth : world().screenHeight);
  glm::vec3 p = transform().localPosition();
  // Pixels over dots per inch give inches: 1920 px at 96 dpi is 20 inches, and a share of 0.5
  // makes z 10.
  p.z = px / dpi * _zOffsetPcnt_relScreenSize;
  transform().setLocalPosition(p);
}

void Z_offsetter_rel_screenSize::describeFields(engine::FieldVisitor& v) {
  Component::describeFields(v);
  engine::field(v, "_zOffsetPcnt_relScreenSize", _zOffsetPcnt_relScreenSize);
  engine::field(v, "_is_relativeTo_ScreenWidth", _is_relativeTo_ScreenWidth);
}

}  // namespace hw
