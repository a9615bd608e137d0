/*
 * Turns the length of a text into a pivot coordinate for a RectTransform. Creation finds the
 * rectangle and registers a per-frame Step, which calls ManualUpdate unless manualUpdateDuringGame
 * is set; then the owner has to call it.
 */
#include "game/presentation/ui/NumChars_toShiftPivot.h"

#include <algorithm>

#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "game/foundation/Core.h"

namespace hw {

void NumChars_toShiftPivot::onCreated() {
  // A rectangle assigned beforehand is kept; the object's own one is only the fallback.
  if (!_myRTransf)
    _myRTransf = engine::Handle<engine::ui::RectTransform>(gameObject().getComponent<engine::ui::RectTransform>());
  Core::registerForUpdate(Callback0(this, &NumChars_toShiftPivot::Step));
}
void NumChars_toShiftPivot::onDestroyed() { Core::unregisterForUpdate(Callback0(this, &NumChars_toShiftPivot::Step)); }

void NumChars_toShiftPivot::ManualUpdate() {
  engine::ui::RectTransform* rt = _myRTransf.get();
  engine::ui::Text* t = _text.get();
  if (!rt || !t || _numChar_toPivotOffset.empty()) return;
  int n = t->length();
  int last = static_cast<int>(_numChar_toPivotOffset.size()) - 1;
  // With a table of 3 entries, a length of 2 reads entry 1 and a length of 7 reads min(6, 2) = 2.
  // The empty text needs its own case because n - 1 would be -1.
  int i = n == 0 ? 0 : std::min(n - 1, last);
  glm::vec2 p = rt->pivot();
  (isHoriz ? p.x : p.y) = _numChar_toPivotOffset[static_cast<size_t>(i)];
  rt->setPivot(p);
  if (maintainZeroLocalPos) rt->transform().setLocalPosition({0, 0, 0});
}

void NumChars_toShiftPivot::describeFields(engine::FieldVisitor& v) {
  Component::describeFields(v);
  engine::field(v, "_myRTransf", _myRTransf);
  engine::field(v, "_text", _text);
  engine::field(v, "manualUpdateDuringGame", manualUpdateDuringGame);
  engine::field(v, "isHoriz", isHoriz);
  engine::field(v, "maintainZeroLocalPos", maintainZeroLocalPos);
  engine::field(v, "_numChar_toPivotOffset", _numChar_toPivotOffset);
}

}  // namespace hw
