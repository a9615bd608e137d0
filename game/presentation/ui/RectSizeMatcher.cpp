/*
 * Copies a size onto its own rectangle whenever a layout pass asks for it, taking it from another
 * rectangle or, failing that, from an aspect calculation. When its own dimensions change it marks
 * itself and its parent for another layout, so the surrounding arrangement follows.
 */
#include "game/presentation/ui/RectSizeMatcher.h"

#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "game/foundation/MiscFunctions.h"

namespace hw {

using engine::ui::RectTransform;

void RectSizeMatcher::onStart() {
  _rectTransform = engine::Handle<RectTransform>(gameObject().getComponent<RectTransform>());
}

void RectSizeMatcher::Resize() {
  // Looked up here too, so a layout pass that comes before onStart still finds the rectangle.
  if (!_rectTransform) _rectTransform = engine::Handle<RectTransform>(gameObject().getComponent<RectTransform>());
  RectTransform* me = _rectTransform.get();
  if (!me || MiscFunctions::isTransform_NaN(me->transform())) return;
  if (engine::GameObject* p = me->gameObject().parent(); p && MiscFunctions::isTransform_NaN(p->transform())) return;
  // The match rectangle wins when both sources are set, and the coefficient is not applied to it.
  // With neither source the size stays as it is.
  if (RectTransform* m = _matchRectTransform.get()) {
    me->setSizeDelta(m->size());
    return;
  }
  if (AspectMorpher* am = _matchAspectMorpher.get())
    me->setSizeDelta(am->computeCurrent_WidthHeight() * width_heightCoeff);
}

void RectSizeMatcher::onRectTransformDimensionsChange() {
  RectTransform* me = gameObject().getComponent<RectTransform>();
  if (!me) return;
  engine::ui::markLayoutForRebuild(*me);
  if (RectTransform* p = me->parentRect()) engine::ui::markLayoutForRebuild(*p);
}

void RectSizeMatcher::describeFields(engine::FieldVisitor& v) {
  Component::describeFields(v);
  engine::field(v, "_matchRectTransform", _matchRectTransform);
  engine::field(v, "_matchAspectMorpher", _matchAspectMorpher);
  engine::field(v, "width_heightCoeff", width_heightCoeff);
}

}  // namespace hw
