/*
 * Copies two animated numbers into a scroll view through the core update list, from its creation
 * until it is destroyed.
 */
#include "game/presentation/ui/Animatable_ScrollRectDriver.h"

#include "engine/core/fields.h"
#include "game/foundation/Core.h"

namespace hw {

void Animatable_ScrollRectDriver::onCreated() {
  Core::registerForUpdate(Callback0(this, &Animatable_ScrollRectDriver::Step));
}
void Animatable_ScrollRectDriver::onDestroyed() {
  // Must name the same object and method as onCreated does, so that the core stops calling this
  // component once it is gone.
  Core::unregisterForUpdate(Callback0(this, &Animatable_ScrollRectDriver::Step));
}

void Animatable_ScrollRectDriver::Step() {
  if (engine::ui::ScrollRect* sr = _scrollRect.get())
    sr->setNormalizedPosition({_horizNormalizedPos, _vertNormalizedPos});
}

void Animatable_ScrollRectDriver::describeFields(engine::FieldVisitor& v) {
  Component::describeFields(v);
  engine::field(v, "_horizNormalizedPos", _horizNormalizedPos);
  engine::field(v, "_vertNormalizedPos", _vertNormalizedPos);
  engine::field(v, "_scrollRect", _scrollRect);
}

}  // namespace hw
