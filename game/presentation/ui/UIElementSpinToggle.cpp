/*
 * Tweens a rectangle's rotation and anchored position between a recorded rest pose and a turned,
 * shifted one. The start call records the rest pose and must come before the first toggle. One
 * flag tells whether the element is out, and so which way the next toggle goes. Both directions
 * stop the rectangle's running tweens before they add new ones, so two tweens never pull at the
 * same value.
 */
#include "game/presentation/ui/UIElementSpinToggle.h"

#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/tween/tween.h"

namespace hw {

void UIElementSpinToggle::onStart() {
  if (!_rectTransf)
    _rectTransf = engine::Handle<engine::ui::RectTransform>(gameObject().getComponent<engine::ui::RectTransform>());
  _startLocalPos = transform().localPosition();
  _startLocalRot = transform().localRotation();
}

void UIElementSpinToggle::Toggle() {
  // The flag is true from the moment the outward move begins, so a toggle in the middle of that
  // move already turns back.
  if (_isReturning) {
    Return_toInitialState();
    return;
  }
  engine::ui::RectTransform* rt = _rectTransf.get();
  if (!rt) return;
  _isReturning = true;
  auto& tw = engine::tween::TweenRunner::ensure(world());
  tw.killAll(rt);
  int bits = static_cast<int>(_axis);
  // The axis value is read as bits: 1 (y) puts the angle on the second Euler component, 2 (z) on
  // the third.
  float a = (bits & 1) ? _degrees : 0.0f, b = (bits & 2) ? _degrees : 0.0f;
  glm::quat rot = glm::quat(glm::radians(glm::vec3(0, a, b)));
  tw.toRotation(
      rt, [rt] { return rt->transform().localRotation(); }, [rt](glm::quat q) { rt->transform().setLocalRotation(q); },
      rot, _rotateDuration);
  glm::vec2 sz = rt->size();
  // Shares of the rectangle's own size; depth has no size of its own and uses the width. With the
  // default 0.3 in z, a rectangle 100 wide moves 30 along z.
  glm::vec3 shift{sz.x * _movement_percent_relRect.x, sz.y * _movement_percent_relRect.y,
                  sz.x * _movement_percent_relRect.z};
  tw.to<glm::vec3>(
      rt, [rt] { return rt->anchoredPosition3D(); }, [rt](glm::vec3 p) { rt->setAnchoredPosition3D(p); },
      rt->anchoredPosition3D() + shift, _moveDuration);
}

// Can also be called directly; the flag is cleared, so the next toggle goes outward. Local and
// anchored positions differ by a fixed offset while anchors and parent stay the same, so the
// remaining local distance can be added to the anchored position: anchored 40, local 130 and rest
// 100 give a target of 10.
void UIElementSpinToggle::Return_toInitialState() {
  engine::ui::RectTransform* rt = _rectTransf.get();
  if (!rt) return;
  auto& tw = engine::tween::TweenRunner::ensure(world());
  tw.killAll(rt);
  _isReturning = false;
  tw.toRotation(
      rt, [rt] { return rt->transform().localRotation(); }, [rt](glm::quat q) { rt->transform().setLocalRotation(q); },
      _startLocalRot, _rotateDuration);
  // The rest pose is the local position before the first frame, given as an anchored position.
  glm::vec3 restAnchored = rt->anchoredPosition3D() + (_startLocalPos - rt->transform().localPosition());
  tw.to<glm::vec3>(
      rt, [rt] { return rt->anchoredPosition3D(); }, [rt](glm::vec3 p) { rt->setAnchoredPosition3D(p); }, restAnchored,
      _moveDuration);
}

void UIElementSpinToggle::describeFields(engine::FieldVisitor& v) {
  Component::describeFields(v);
  engine::field(v, "_axis", _axis);
  engine::field(v, "_degrees", _degrees);
  engine::field(v, "_movement_percent_relRect", _movement_percent_relRect);
  engine::field(v, "_rotateDuration", _rotateDuration);
  engine::field(v, "_moveDuration", _moveDuration);
  engine::field(v, "_rectTransf", _rectTransf);
}

}  // namespace hw
