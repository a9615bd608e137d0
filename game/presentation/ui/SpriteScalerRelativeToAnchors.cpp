/*
 * Fits a sprite to its parent's rectangle by writing a scale, a centred position and a matching
 * size in one routine. Layout passes, size changes, creation and the per-frame step all lead to
 * that routine, which recomputes everything from the parent's current size. References are fetched
 * on first use, so the routine needs no earlier setup call.
 */
#include "game/presentation/ui/SpriteScalerRelativeToAnchors.h"

#include <algorithm>
#include <cmath>

#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/layers.h"
#include "game/foundation/Core.h"

namespace hw {

using engine::ui::RectTransform;

void SpriteScalerRelativeToAnchors::InitComponentReferences() {
  engine::GameObject* parent = gameObject().parent();
  _parentRectTransf = engine::Handle<RectTransform>(parent ? parent->getComponent<RectTransform>() : nullptr);
  _mySpriteRenderer = engine::Handle<engine::SpriteRenderer>(gameObject().getComponent<engine::SpriteRenderer>());
  _myRectTransform = engine::Handle<RectTransform>(gameObject().getComponent<RectTransform>());
}

void SpriteScalerRelativeToAnchors::keepScaleRelativeToParent() {
  // One empty handle is enough to fetch all three again, so an object without a sprite repeats the
  // lookup on each call and goes on with a sprite size of 1 by 1.
  if (!_mySpriteRenderer || !_parentRectTransf || !_myRectTransform) InitComponentReferences();
  RectTransform* parent = _parentRectTransf.get();
  RectTransform* me = _myRectTransform.get();
  if (!parent || !me) return;
  const glm::vec2 p = parent->size();
  // A NaN would otherwise spread into the scale and the size written below.
  if (std::isnan(p.x) || std::isnan(p.y)) return;
  glm::vec2 s(1, 1);
  if (engine::SpriteRenderer* sr = _mySpriteRenderer.get()) s = sr->size();
  // The floor of 0.1 keeps a sprite of zero size from causing a division by zero.
  s = glm::max(s, glm::vec2(0.1f));
  // Being static, the layer number is looked up once for the whole process; a negative result
  // leaves the object's layer alone.
  static const int uiLayer = engine::Layers::project().nameToLayer("UI");
  if (uiLayer >= 0) gameObject().setLayer(uiLayer);
  const glm::vec3 scale(p.x / s.x, p.y / s.y, 1);
  me->transform().setLocalScale(scale);
  me->setAnchoredPosition3D({0, 0, me->anchoredPosition3D().z});
  me->setAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
  // With both anchors at one point the size delta is the size itself. A parent 200 wide and a
  // sprite 4 wide give scale 50 and width 200 / 50 = 4, which scaled covers 200 again.
  me->setSizeDelta({std::max(0.0001f, p.x / std::max(0.0001f, scale.x)),
                    std::max(0.0001f, p.y / std::max(0.0001f, scale.y))});
}

void SpriteScalerRelativeToAnchors::onRectTransformDimensionsChange() {
  if (RectTransform* me = gameObject().getComponent<RectTransform>()) engine::ui::markLayoutForRebuild(*me);
  keepScaleRelativeToParent();
}

void SpriteScalerRelativeToAnchors::onCreated() {
  if (_optimize_parentNeverResizes) {
    keepScaleRelativeToParent();
    return;
  }
  Core::registerForUpdate(Callback0(this, &SpriteScalerRelativeToAnchors::Step));
  registered_ = true;
}

void SpriteScalerRelativeToAnchors::onDestroyed() {
  // The flag records what was done at creation, so a later change of _optimize_parentNeverResizes
  // cannot leave a callback registered for a destroyed object.
  if (registered_) Core::unregisterForUpdate(Callback0(this, &SpriteScalerRelativeToAnchors::Step));
}

void SpriteScalerRelativeToAnchors::describeFields(engine::FieldVisitor& v) {
  Component::describeFields(v);
  engine::field(v, "_myRectTransform", _myRectTransform);
  engine::field(v, "_parentRectTransf", _parentRectTransf);
  engine::field(v, "_mySpriteRenderer", _mySpriteRenderer);
  engine::field(v, "_optimize_parentNeverResizes", _optimize_parentNeverResizes);
}

}  // namespace hw
