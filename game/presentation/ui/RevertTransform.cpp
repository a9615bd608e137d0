/*
 * Keeps one snapshot of an object's placement in member fields and writes it back on request. A
 * new recording overwrites the previous one, and reverting does not consume it, so the same state
 * can be restored repeatedly.
 */
#include "game/presentation/ui/RevertTransform.h"

#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"

namespace hw {

void RevertTransform::Record() {
  if (engine::ui::CanvasGroup* g = _revertAlpha_ifNotNull.get()) _canvGrp_alpha = g->alpha;
  // Looked up on each recording; on an object without a rectangle the handle is empty and Revert
  // skips the rectangle values.
  _this_asRectTransf =
      engine::Handle<engine::ui::RectTransform>(gameObject().getComponent<engine::ui::RectTransform>());
  if (engine::ui::RectTransform* rt = _this_asRectTransf.get()) {
    _pivot = rt->pivot();
    _sizeDelta = glm::vec3(rt->sizeDelta(), 0);
    _anchorMin = rt->anchorMin();
    _anchorMax = rt->anchorMax();
  }
  _parent = engine::Handle<engine::GameObject>(gameObject().parent());
  _localPos = transform().localPosition();
  _localRot = transform().localRotation();
  _localScale = transform().localScale();
}

void RevertTransform::Revert() {
  if (engine::ui::CanvasGroup* g = _revertAlpha_ifNotNull.get()) g->alpha = _canvGrp_alpha;
  if (engine::ui::RectTransform* rt = _this_asRectTransf.get()) {
    rt->setPivot(_pivot);
    rt->setSizeDelta(glm::vec2(_sizeDelta));
    rt->setAnchorMin(_anchorMin);
    rt->setAnchorMax(_anchorMax);
  }
  // The parent comes before the pose because the stored position, rotation and scale are relative
  // to it. Writing the pose last also lets it override any shift caused by the rectangle setters
  // or the reparenting.
  gameObject().setParent(_parent.get(), false);
  transform().setLocalPosition(_localPos);
  transform().setLocalRotation(_localRot);
  transform().setLocalScale(_localScale);
}

void RevertTransform::describeFields(engine::FieldVisitor& v) {
  Component::describeFields(v);
  engine::field(v, "_revertAlpha_ifNotNull", _revertAlpha_ifNotNull);
}

}  // namespace hw
